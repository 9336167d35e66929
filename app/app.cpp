// app.cpp - the application object: registers the image handlers and
// creates the main window.
#include "app.h"

#include <wx/image.h>
#include <wx/intl.h>

#include "exit_requests.h"
#include "mainframe.h"

wxIMPLEMENT_CLASS(TalveroControlCenterApp, wxApp);

wxBEGIN_EVENT_TABLE(TalveroControlCenterApp, wxApp)
wxEND_EVENT_TABLE()

// wxApp::OnInit is not called: the program takes no command-line option.
bool TalveroControlCenterApp::OnInit()
{
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);

    // wxDEFAULT_FRAME_STYLE without wxCLIP_CHILDREN.
    const long style =
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxCLOSE_BOX;
    m_mainFrame = new Mainframe(nullptr, ID_MAINFRAME, _("tVLO Control Center"), wxDefaultPosition,
                                wxSize(1024, 768), style);
    // Showing it schedules the deferred start of the previews.
    m_mainFrame->Show(true);
    // From the event loop on, an exit signal closes it as File, Exit does;
    // one that came during the discovery does so once the loop runs.
    CloseOnExitRequest(m_mainFrame);
    return true;
}

int TalveroControlCenterApp::OnExit()
{
    return wxApp::OnExit();
}
