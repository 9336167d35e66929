// about_dlg.h - the modal About box of the Help menu.
#ifndef TVLO_APP_ABOUT_DLG_H
#define TVLO_APP_ABOUT_DLG_H

#include <wx/dialog.h>

// The About box: Init clears the control pointers, Create builds the dialog, lays out three
// centred text lines and an OK button, then fits and centres it; OnOkClick closes it without
// forcing.
class wxButton;
class wxStaticText;

class About : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(About);
    wxDECLARE_EVENT_TABLE();

public:
    About();
    About(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
          const wxSize& size, long style);

    void Init();
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    void OnOkClick(wxCommandEvent& event);

private:
    friend struct AboutTestAccess;

    // These point at controls the window tree owns; they are null until CreateControls runs.
    wxStaticText* m_versionText;
    wxStaticText* m_companyText;
    wxStaticText* m_rightsText;
    wxButton* m_okButton;
};

#endif // TVLO_APP_ABOUT_DLG_H
