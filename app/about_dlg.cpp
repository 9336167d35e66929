// about_dlg.cpp - the About box and the main window's Help, About command.
#include "about_dlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app_font.h"
#include "app_icon.h"
#include "mainframe.h"
#include "window_ids.h"

wxIMPLEMENT_DYNAMIC_CLASS(About, wxDialog);

wxBEGIN_EVENT_TABLE(About, wxDialog)
    EVT_BUTTON(ID_ABOUT_OK, About::OnOkClick)
wxEND_EVENT_TABLE()

About::About()
{
    Init();
}

About::About(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
             const wxSize& size, long style)
{
    Init();
    Create(parent, id, title, pos, size, style);
}

void About::Init()
{
    m_versionText = nullptr;
    m_companyText = nullptr;
    m_rightsText = nullptr;
    m_okButton = nullptr;
}

// The size given is only a start: the box is fitted to its sizer.
bool About::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style, "dialog");
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    SetIcon(AppIcon());
    return true;
}

namespace {

// One centred line of the box: a 260-pixel text that keeps its width
// whatever its label.
wxStaticText* AddCentredLine(wxDialog* dialog, wxSizer* sizer, const wxString& text,
                             const wxPoint& pos)
{
    wxStaticText* line = new wxStaticText(dialog, wxID_STATIC, text, pos, wxSize(260, -1),
                                          wxALIGN_CENTRE | wxST_NO_AUTORESIZE, "staticText");
    sizer->Add(line, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    return line;
}

} // namespace

void About::CreateControls()
{
    const wxColour white(255, 255, 255);
    SetBackgroundColour(white);
    // The lines are 260 pixels wide, measured for the 8-point face of the
    // program's windows; a larger desktop font would wrap them out of sight.
    SetFont(AppFont());

    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    m_versionText =
        AddCentredLine(this, sizer, _("TalveroDVR Control Center v1.0.0.31931"), wxPoint(5, 85));
    m_companyText = AddCentredLine(this, sizer, _("Talvero Video Systems"), wxPoint(5, 105));
    m_rightsText =
        AddCentredLine(this, sizer, _("(c) 2026. All rights reserved."), wxPoint(5, 120));

    m_okButton = new wxButton(this, ID_ABOUT_OK, _("OK"), wxPoint(100, 140), wxSize(75, -1), 0,
                              wxDefaultValidator, "button");
    m_okButton->SetDefault();
    m_okButton->SetBackgroundColour(white);
    sizer->Add(m_okButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// Not forced: the dialog's own close handling ends the modal run with
// wxID_CANCEL, exactly as the title bar's close box does.
void About::OnOkClick(wxCommandEvent&)
{
    Close(false);
}

void Mainframe::OnAboutMenu(wxCommandEvent&)
{
    About about(this, ID_ABOUT_DIALOG, _("About tVLO Control Center"), wxDefaultPosition,
                wxSize(275, 200), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    about.ShowModal();
}
