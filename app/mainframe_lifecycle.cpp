// mainframe_lifecycle.cpp - starting, pausing and resuming the previews,
// board and view switching, and the window's show, move, size and paint
// handlers.
//
// The previews start only once the event loop runs: showing the window arms
// a short timer, and its handler (the deferred start) installs our SDK
// callbacks, creates every board's channels and starts streaming. A board or
// view change pauses the previews and resumes them within one handler, so no
// preview pass ever runs in between.
#include "mainframe.h"

#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "imgkit.h"
#include "log_files.h"
#include "progress_dlg.h"
#include "sdk_call.h"
#include "sdk_callbacks.h"
#include "talvero_board.h"

namespace {

constexpr int START_DELAY_MS = 100;
// The view radio box: item 0 puts inputs 1-16 in the large slots, item 1
// inputs 17-32.
constexpr int VIEW_INPUTS_1_16 = 0;

} // namespace

TalveroBoard* Mainframe::CurrentBoard() const
{
    if (m_currentBoard < 0 || m_currentBoard >= static_cast<int>(m_boards.size()))
        return nullptr;
    return m_boards[m_currentBoard].get();
}

void Mainframe::OnShow(wxShowEvent& event)
{
    WriteLog(_("Showing Main Video View Dialog..."), false, DEBUG_LOG_FILE_NAME);
    if (!m_previewsRunning)
        m_startTimer.Start(START_DELAY_MS, wxTIMER_CONTINUOUS);
    event.Skip();
}

void Mainframe::OnStartTimer(wxTimerEvent& /*event*/)
{
    m_startTimer.Stop();
    // After the exit sequence the boards are gone; once the previews run,
    // a second start would save our own callbacks as the ones to restore.
    TalveroBoard* board = CurrentBoard();
    if (m_exiting || m_previewsRunning || board == nullptr)
        return;

    wxBusyCursor busy;
    for (size_t slot = 0; slot < m_videoPanels.size(); ++slot)
        ShowNoVideo(static_cast<int>(slot), true);
    imgkit_init();

    m_prevSensorCallback = SdkCall([] { return tvlo_set_sensor_callback(OnSdkSensors); }, nullptr);
    m_prevVideoAlarmCallback =
        SdkCall([] { return tvlo_set_video_alarm_callback(OnSdkVideoAlarm); }, nullptr);
    m_prevSignalsCallback = SdkCall([] { return tvlo_set_signals_callback(OnSdkSignal); }, nullptr);

    for (const auto& each : m_boards)
        each->CreateVideoChannels();
    // Every input of the board shown streams, whatever the slots show.
    for (int channel = 0; channel < board->GetNumChannelRecords(); ++channel)
        board->StreamRawVideo(channel, true);

    if (m_boardCount > 1)
        m_boardCombo->Enable();
    m_previewTimer.Start(PREVIEW_INTERVAL_MS, wxTIMER_CONTINUOUS);
    if (m_progressDlg != nullptr)
        m_progressDlg->Hide();
    m_previewsRunning = true;
}

void Mainframe::StopPreviews()
{
    m_boardTemperatureValue->SetLabel(_("Checking..."));
    m_coreTemperatureValue->SetLabel(_("Checking..."));
    m_boardCombo->Disable();
    m_viewInputsRadio->Enable(0, false);
    m_viewInputsRadio->Enable(1, false);

    RestoreSdkCallbacks();
    m_previewTimer.Stop();
    RefreshPanels();

    TalveroBoard* board = CurrentBoard();
    if (board != nullptr && board->AreChannelsCreated()) {
        for (int channel = 0; channel < board->GetNumChannelRecords(); ++channel)
            board->StreamRawVideo(channel, false);
    }
}

void Mainframe::RestartPreviews()
{
    RegisterSdkCallbacks();

    TalveroBoard* board = CurrentBoard();
    if (board != nullptr && board->AreChannelsCreated()) {
        for (size_t each = 0; each < m_videoPanels.size(); ++each) {
            const int slot = static_cast<int>(each);
            if (!IsPanelShown(slot))
                continue;
            const int channel = GetPanelChannel(slot);
            const BoardChannel* record = ChannelRecord(board, channel);
            if (record == nullptr) {
                ShowNoVideo(slot, true);
                continue;
            }
            // A channel whose stream the library refuses shows no video
            // until the library reports video on it.
            const bool streaming = board->StreamRawVideo(channel, true) == TVLO_ERR_NONE;
            // SetVideoDetected also shows or hides the slot's overlay.
            SetVideoDetected(slot, streaming && record->video_connected);
        }
    }

    m_previewTimer.Start(PREVIEW_INTERVAL_MS, wxTIMER_CONTINUOUS);
    if (m_boardCount > 1)
        m_boardCombo->Enable();
    m_viewInputsRadio->Enable(0, true);
    m_viewInputsRadio->Enable(1, true);
    m_mainPanel->Refresh(true);
}

void Mainframe::OnViewInputs(wxCommandEvent& event)
{
    event.Skip();
    if (!m_previewsRunning || m_exiting) {
        // Before the deferred start nothing streams and no callbacks were
        // saved: keep the radio box on the view the slots show.
        if (!m_exiting && !m_videoPanels.empty())
            m_viewInputsRadio->SetSelection(GetPanelChannel(0) >= LARGE_SLOT_COUNT ? 1 : 0);
        return;
    }

    wxBusyCursor busy;
    StopPreviews();
    const bool firstInputsLarge = m_viewInputsRadio->GetSelection() == VIEW_INPUTS_1_16;
    for (size_t each = 0; each < m_videoPanels.size(); ++each) {
        const int slot = static_cast<int>(each);
        int channel = slot;
        if (!firstInputsLarge)
            channel = slot < LARGE_SLOT_COUNT ? slot + LARGE_SLOT_COUNT : slot - LARGE_SLOT_COUNT;
        SetPanelChannel(slot, channel);
    }
    RestartPreviews();
}

int FindComboValue(const wxComboBox* combo)
{
    const wxString value = combo->GetValue();
    for (unsigned int item = 0; item < combo->GetCount(); ++item) {
        if (combo->GetString(item) == value)
            return static_cast<int>(item);
    }
    return -1;
}

void Mainframe::OnBoardSelected(wxCommandEvent& event)
{
    event.Skip();
    // The combo box is enabled by the deferred start; a position outside the
    // board list names no board.
    const int position = FindComboValue(m_boardCombo);
    if (!m_previewsRunning || m_exiting || position == m_currentBoard || position < 0 ||
        position >= static_cast<int>(m_boards.size()))
        return;

    wxBusyCursor busy;
    StopPreviews();
    for (size_t slot = 0; slot < m_videoPanels.size(); ++slot)
        SetPanelChannel(static_cast<int>(slot), NO_CHANNEL);
    m_currentBoard = position;
    ShowBoardInfo();
    if (CurrentBoard()->GetNumVideoInputs() == MAX_VIDEO_INPUTS)
        m_viewInputsRadio->SetSelection(VIEW_INPUTS_1_16);
    RestartPreviews();
}

// A move or size wipes every slot's picture; the next preview pass draws it
// again. RefreshPanels touches nothing during the discovery (m_uiReady not
// yet set) nor after the exit sequence (the slot records are gone).
void Mainframe::OnMove(wxMoveEvent& /*event*/)
{
    RefreshPanels();
}

void Mainframe::OnSize(wxSizeEvent& event)
{
    RefreshPanels();
    event.Skip();
}

// The slots are painted only by the preview passes.
void Mainframe::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
}
