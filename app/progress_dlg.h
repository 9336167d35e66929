// progress_dlg.h - the modeless window that lists what the program is doing
// while it discovers the boards at start-up and shuts them down at exit.
#ifndef TVLO_APP_PROGRESS_DLG_H
#define TVLO_APP_PROGRESS_DLG_H

#include <utility>
#include <vector>

#include <wx/dialog.h>

class wxStaticText;
class wxTextCtrl;

class TalveroBoardProgressDlg : public wxDialog {
    wxDECLARE_DYNAMIC_CLASS(TalveroBoardProgressDlg);
    wxDECLARE_EVENT_TABLE();

public:
    TalveroBoardProgressDlg();
    ~TalveroBoardProgressDlg() override;

    void Init();
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                const wxSize& size, long style);
    void CreateControls();

    // Appends text to the task list: on a new line unless sameLine, except
    // that the first text after construction or ClearTasks never gets one.
    void AddTask(wxString text, bool sameLine);
    void ClearTasks();

    // While the bus lines are held, the TOPIC_PROGRESS texts that arrive are
    // kept back, in order, instead of joining the list; releasing appends
    // them and lets later ones through. The start-up discovery holds them so
    // that a nested event loop (a message box) cannot mix them into the
    // discovery's own lines.
    void HoldBusLines();
    void ReleaseBusLines();

    void OnProgressEvent(wxCommandEvent& event);

    // The task list's whole content (for tests and support).
    wxString GetTasksText() const;

private:
    wxStaticText* m_taskLabel;
    wxTextCtrl* m_taskList;
    bool m_lineOpen; // some text was appended since construction or ClearTasks
    bool m_holdingBusLines;
    std::vector<std::pair<wxString, bool>> m_heldBusLines; // text, sameLine
};

#endif // TVLO_APP_PROGRESS_DLG_H
