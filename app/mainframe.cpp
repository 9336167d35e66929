// mainframe.cpp - the main window's construction, state and event table.
#include "mainframe.h"

#include <wx/intl.h>

#include "app_icon.h"
#include "exit_requests.h"
#include "message_bus.h"
#include "native_window.h"
#include "progress_dlg.h"
#include "talvero_board.h"
#include "window_frame.h"

wxIMPLEMENT_CLASS(Mainframe, wxFrame);

// Every handler named here is defined in the file of its concern (see
// mainframe.h). Bus messages on TOPIC_SIGNAL_OTHER and TOPIC_FRAME_READY
// reach the window but have no row, so they are dropped.
wxBEGIN_EVENT_TABLE(Mainframe, wxFrame)
    EVT_CLOSE(Mainframe::OnCloseWindow)
    EVT_SIZE(Mainframe::OnSize)
    EVT_PAINT(Mainframe::OnPaint)
    EVT_MENU(ID_MENU_EXIT, Mainframe::OnExitMenu)
    EVT_MENU(ID_MENU_ABOUT, Mainframe::OnAboutMenu)
    EVT_COMBOBOX(ID_BOARD_COMBO, Mainframe::OnBoardSelected)
    EVT_RADIOBOX(ID_VIEW_INPUTS_RADIO, Mainframe::OnViewInputs)
    EVT_TIMER(ID_START_TIMER, Mainframe::OnStartTimer)
    EVT_TIMER(ID_PREVIEW_TIMER, Mainframe::OnPreviewTimer)
    EVT_COMMAND_RANGE(ID_RELAY_CHECKBOX_FIRST, ID_RELAY_CHECKBOX_LAST, wxEVT_CHECKBOX,
                      Mainframe::OnRelayClicked)
    EVT_MOVE(Mainframe::OnMove)
    EVT_SHOW(Mainframe::OnShow)
    EVT_COMMAND(TOPIC_VIDEO_DETECTED, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(TOPIC_VIDEO_LOST, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(TOPIC_RUNTIME_ERROR, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(TOPIC_FATAL_ERROR, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(TOPIC_PCI_CONGESTION, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(TOPIC_BOARD_TEMPERATURE, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(TOPIC_CORE_TEMPERATURE, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(TOPIC_SENSORS, EVT_BUS_MESSAGE, Mainframe::OnBoardEvent)
    EVT_COMMAND(wxID_ANY, EVT_BUS_BATCH_END, Mainframe::OnBoardEventsHandled)
wxEND_EVENT_TABLE()

Mainframe::Mainframe()
    : m_startTimer(this, ID_START_TIMER),
      m_previewTimer(this, ID_PREVIEW_TIMER),
      m_successText(_("Success")),
      m_yesText(_("Yes")),
      m_noText(_("No")),
      m_warningText(_("Warning")),
      m_okText(_("OK")),
      m_boardCount(0),
      m_currentBoard(-1),
      m_progressDlg(nullptr),
      m_uiReady(false),
      m_exiting(false),
      m_previewsRunning(false),
      m_prevVideoAlarmCallback(nullptr),
      m_prevSensorCallback(nullptr),
      m_prevSignalsCallback(nullptr)
{
    Init();
}

Mainframe::Mainframe(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
    : Mainframe()
{
    Create(parent, id, caption, pos, size, style);
}

// The exit sequence has already deleted the boards and the progress window;
// boards left over (a window destroyed without it, as in tests) go with the
// list. Unsubscribing keeps the bus from queueing messages for a dead window;
// a lost display no longer reaches it either.
Mainframe::~Mainframe()
{
    ForgetOnDisplayLoss(this);
    MessageBus::Get().Unsubscribe(this);
}

void Mainframe::Init()
{
    m_mainPanel = nullptr;
    m_leftColumnSizer = nullptr;
    m_multiBoardHint = nullptr;
    m_boardCombo = nullptr;
    m_infoRowsSizer = nullptr;
    m_boardTemperatureRow = nullptr;
    m_fan1Row = nullptr;
    m_fan2Row = nullptr;
    m_videoStandardValue = nullptr;
    m_coreTemperatureValue = nullptr;
    m_boardTemperatureValue = nullptr;
    m_fan1Value = nullptr;
    m_fan2Value = nullptr;
    m_romableFirmwareValue = nullptr;
    m_pciSlotValue = nullptr;
    m_serialNumberValue = nullptr;
    m_firmwareVersionValue = nullptr;
    m_buildDateValue = nullptr;
    m_bootloaderVersionValue = nullptr;
    m_boardRevisionValue = nullptr;
    m_videoInputsValue = nullptr;
    m_audioInputsValue = nullptr;
    m_spotMonitorsValue = nullptr;
    m_encodersValue = nullptr;
    m_decodersValue = nullptr;
    m_audioOutPortsValue = nullptr;
    m_ioSizer = nullptr;
    m_triggersLine = nullptr;
    m_triggerCountValue = nullptr;
    m_triggerGrid = nullptr;
    m_relaysLine = nullptr;
    m_relayCountValue = nullptr;
    m_relayGrid = nullptr;
    m_viewInputsRadio = nullptr;
    m_videoAreaSizer = nullptr;
    m_largeRowSizer1 = nullptr;
    m_largeRowSizer2 = nullptr;
    m_largeRowSizer3 = nullptr;
    m_largeRowSizer4 = nullptr;
    m_largeRowLine1 = nullptr;
    m_largeRowLine2 = nullptr;
    m_largeRowLine3 = nullptr;
    m_largeRowLine4 = nullptr;
    m_smallAreaSizer = nullptr;
    m_smallRowSizer1 = nullptr;
    m_smallRowSizer2 = nullptr;
    m_smallRowLine = nullptr;
    m_videoStatusGrid = nullptr;
}

void Mainframe::CreateFrameAndControls(wxWindow* parent, wxWindowID id, const wxString& caption,
                                       const wxPoint& pos, const wxSize& size, long style)
{
    wxFrame::Create(parent, id, caption, pos, size, style, "frame");
#ifdef __WXGTK__
    // Under a window manager, the GUI library (3.2.2) would hold the first
    // show back until the manager has told the size of its frame, and then
    // lay the window out once at its placeholder size of 2 x 1 pixels: the
    // menu bar would get less than its minimum width, and GTK complains on
    // stderr. The window is shown at once instead; SetSizeWithFrame has
    // learnt the frame by then.
    m_deferShow = false;
#endif
    CreateControls();
    // size is the whole window's, frame included, and so is the minimum size
    // below; the whole size stays what it was centred with.
    Centre(wxBOTH);
    SetSizeWithFrame(this, size);
    SetIcon(AppIcon());
    SetMinSize(size);
}

// The discovery and the exit sequence block the GUI thread, so the progress
// window is painted at once after each line; otherwise nothing would show
// until they end. Update() is not enough on GTK: it paints nothing on a
// window that the event loop has not yet seen mapped and exposed.
void Mainframe::UpdateProgress(const wxString& text, bool sameLine)
{
    if (m_progressDlg == nullptr)
        return;
    m_progressDlg->AddTask(text, sameLine);
    PaintNow(m_progressDlg);
}
