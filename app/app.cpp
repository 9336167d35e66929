// app.cpp - the application object: registers the image handlers and
// creates the main window.
#include "app.h"

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "exit_requests.h"
#include "mainframe.h"
#include "one_copy.h"
#include "platform.h"

wxIMPLEMENT_CLASS(TalveroControlCenterApp, wxApp);

wxBEGIN_EVENT_TABLE(TalveroControlCenterApp, wxApp)
wxEND_EVENT_TABLE()

// wxApp::OnInit is not called: the program takes no command-line option.
bool TalveroControlCenterApp::OnInit()
{
    // Before the main window, whose construction truncates the logs and
    // starts the board library: a second copy leaves the running one alone.
    if (AnotherCopyRuns()) {
        wxMessageBox(_("tVLO Control Center is already running."), _("tVLO Control Center"),
                     wxOK | wxICON_INFORMATION);
        PlatformExitProcess(EXIT_CODE_ALREADY_RUNNING);
    }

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
