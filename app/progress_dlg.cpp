// progress_dlg.cpp - the progress window: a caption and a read-only task
// list at fixed positions, filled by the main window and by TOPIC_PROGRESS.
#include "progress_dlg.h"

#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app_icon.h"
#include "message_bus.h"
#include "native_window.h"
#include "window_frame.h"
#include "window_ids.h"

wxIMPLEMENT_DYNAMIC_CLASS(TalveroBoardProgressDlg, wxDialog);

wxBEGIN_EVENT_TABLE(TalveroBoardProgressDlg, wxDialog)
    EVT_COMMAND(TOPIC_PROGRESS, EVT_BUS_MESSAGE, TalveroBoardProgressDlg::OnProgressEvent)
wxEND_EVENT_TABLE()

TalveroBoardProgressDlg::TalveroBoardProgressDlg()
{
    Init();
}

// The bus would otherwise keep queueing progress texts for a deleted window.
TalveroBoardProgressDlg::~TalveroBoardProgressDlg()
{
    MessageBus::Get().Unsubscribe(this);
}

void TalveroBoardProgressDlg::Init()
{
    m_taskLabel = nullptr;
    m_taskList = nullptr;
    m_lineOpen = false;
    m_holdingBusLines = false;
    m_heldBusLines.clear();
}

bool TalveroBoardProgressDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, title, pos, size, style, "dialog");
#ifdef __WXGTK__
    // A first show held back until the window manager has told the size of
    // its frame (the GUI library's way, in 3.2.2) maps the window at the
    // screen's top-left corner, not where it was centred. SetSizeWithFrame
    // learns the frame beforehand instead.
    m_deferShow = false;
#endif
    CreateControls();
    // Centred over the parent, and (a dialog with a parent) marked as its
    // transient, which the window system learns as the parent was realised
    // before (SetSizeWithFrame in the main window's creation).
    Centre(wxBOTH);
    SetSizeWithFrame(this, size);
    SetIcon(AppIcon());
    return true;
}

void TalveroBoardProgressDlg::CreateControls()
{
    // The panel is the window's only child, so it fills the client area.
    wxPanel* panel = new wxPanel(this, ID_PROGRESS_PANEL, wxDefaultPosition, wxSize(310, 155),
                                 wxNO_BORDER, "panel");
    m_taskLabel = new wxStaticText(panel, wxID_STATIC, _("Task list:"), wxPoint(5, 5),
                                   wxDefaultSize, 0, "staticText");
    m_taskList = new wxTextCtrl(panel, ID_PROGRESS_TASK_LIST, wxEmptyString, wxPoint(5, 25),
                                wxSize(300, 100), wxTE_MULTILINE | wxTE_READONLY | wxNO_BORDER,
                                wxDefaultValidator, "text");
    MessageBus::Get().Subscribe(this, TOPIC_PROGRESS);
}

// No separator but the line break is ever inserted: a producer that wants a
// blank before an outcome puts it into its text.
void TalveroBoardProgressDlg::AddTask(wxString text, bool sameLine)
{
    HideTextCaret(m_taskList);
    if (!sameLine && m_lineOpen)
        m_taskList->AppendText("\n");
    m_taskList->AppendText(text);
    m_taskList->Refresh(true);
    m_lineOpen = true;
}

void TalveroBoardProgressDlg::ClearTasks()
{
    m_lineOpen = false;
    m_taskList->Clear();
}

void TalveroBoardProgressDlg::HoldBusLines()
{
    m_holdingBusLines = true;
}

void TalveroBoardProgressDlg::ReleaseBusLines()
{
    m_holdingBusLines = false;
    for (const auto& [text, sameLine] : m_heldBusLines)
        AddTask(text, sameLine);
    m_heldBusLines.clear();
}

void TalveroBoardProgressDlg::OnProgressEvent(wxCommandEvent& event)
{
    const bool sameLine = event.GetInt() == PROGRESS_SAME_LINE;
    if (m_holdingBusLines)
        m_heldBusLines.emplace_back(event.GetString(), sameLine);
    else
        AddTask(event.GetString(), sameLine);
}

wxString TalveroBoardProgressDlg::GetTasksText() const
{
    return m_taskList->GetValue();
}
