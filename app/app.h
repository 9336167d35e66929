// app.h - the application object: one per process. Its start-up hook creates
// the main window, whose construction discovers the boards.
#ifndef TVLO_APP_APP_H
#define TVLO_APP_APP_H

#include <wx/app.h>

class Mainframe;

class TalveroControlCenterApp : public wxApp {
    wxDECLARE_CLASS(TalveroControlCenterApp);
    wxDECLARE_EVENT_TABLE();

public:
    // Registers the image handlers, creates the main window (which ends the
    // process when the discovery leaves nothing to show) and shows it.
    bool OnInit() override;
    // The boards are shut down when the main window closes, not here.
    int OnExit() override;

private:
    Mainframe* m_mainFrame = nullptr; // owned by the window tree
};

wxDECLARE_APP(TalveroControlCenterApp);

#endif // TVLO_APP_APP_H
