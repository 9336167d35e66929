// mainframe_board_events.cpp - installing the SDK callbacks and handling the
// notifications they relay over the message bus, on the GUI thread.
//
// The bus hands the window its messages in batches. Each message is logged
// and kept in the boards' state at once; what it changes on the board shown
// is noted, and the end of the batch shows the latest of it, so that a flood
// of notifications costs one label change and one layout per batch.
//
// Numbers from the library name a board by its SDK board index, which differs
// from its position in m_boards once a board before it failed its bring-up;
// they are always matched against the boards' indexes.
#include "mainframe.h"

#include <utility>

#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/stattext.h>

#include "log_files.h"
#include "message_bus.h"
#include "sdk_call.h"
#include "sdk_callbacks.h"
#include "talvero_board.h"

void Mainframe::RegisterSdkCallbacks()
{
    // What the setters return is dropped: the callbacks to put back are the
    // ones the deferred start saved.
    SdkCall([] { return tvlo_set_video_alarm_callback(OnSdkVideoAlarm); }, nullptr);
    SdkCall([] { return tvlo_set_signals_callback(OnSdkSignal); }, nullptr);
    SdkCall([] { return tvlo_set_sensor_callback(OnSdkSensors); }, nullptr);
}

void Mainframe::RestoreSdkCallbacks()
{
    SdkCall([&] { return tvlo_set_video_alarm_callback(m_prevVideoAlarmCallback); }, nullptr);
    SdkCall([&] { return tvlo_set_signals_callback(m_prevSignalsCallback); }, nullptr);
    SdkCall([&] { return tvlo_set_sensor_callback(m_prevSensorCallback); }, nullptr);
}

int Mainframe::FindBoardPosition(uint32_t boardIndex) const
{
    for (size_t position = 0; position < m_boards.size(); ++position) {
        if (m_boards[position] &&
            static_cast<uint32_t>(m_boards[position]->GetBoardIndex()) == boardIndex)
            return static_cast<int>(position);
    }
    return -1;
}

bool Mainframe::IsBoardShown(uint32_t boardIndex) const
{
    const int position = FindBoardPosition(boardIndex);
    return !m_exiting && position >= 0 && position == m_currentBoard;
}

void Mainframe::OnBoardEvent(wxCommandEvent& event)
{
    // The bus carries unsigned library values as their 32-bit pattern.
    const uint32_t value = static_cast<uint32_t>(event.GetInt());
    const uint32_t extra = static_cast<uint32_t>(event.GetExtraLong());
    const char* signalName = nullptr;

    switch (event.GetId()) {
    case TOPIC_VIDEO_DETECTED:
        OnChannelConnection(value, true);
        break;
    case TOPIC_VIDEO_LOST:
        OnChannelConnection(value, false);
        break;
    case TOPIC_RUNTIME_ERROR:
        signalName = "TVLO_SIGNAL_RUNTIME_ERROR";
        break;
    case TOPIC_FATAL_ERROR:
        signalName = "TVLO_SIGNAL_FATAL_ERROR";
        break;
    case TOPIC_PCI_CONGESTION:
        signalName = "TVLO_SIGNAL_PCI_CONGESTION";
        break;
    case TOPIC_CORE_TEMPERATURE:
        signalName = "TVLO_SIGNAL_TEMPERATURE";
        if (IsBoardShown(value))
            m_shownBoardUpdates.coreTemperature = event.GetString();
        break;
    case TOPIC_BOARD_TEMPERATURE:
        signalName = "TVLO_SIGNAL_TEMPERATURE";
        // The rows exist only for the board types that report these values;
        // a row is shown exactly when its value label is.
        if (IsBoardShown(value)) {
            if (m_boardTemperatureValue->IsShown())
                m_shownBoardUpdates.boardTemperature = event.GetString();
            if (m_fan1Value->IsShown() || m_fan2Value->IsShown())
                m_shownBoardUpdates.fanWord = extra;
        }
        break;
    case TOPIC_SENSORS:
        ApplySensorStates(extra, value);
        break;
    default:
        break;
    }

    // Every signal with a name is logged, whichever board it came from.
    if (signalName != nullptr)
        WriteLog(wxString(signalName) + ": " + event.GetString(), false, SIGNALS_LOG_FILE_NAME);
}

void Mainframe::ApplySensorStates(uint32_t boardIndex, uint32_t map)
{
    const int position = FindBoardPosition(boardIndex);
    if (position < 0)
        return;
    // Every board keeps its latest states, so a board switched to later
    // shows them at once.
    m_boards[position]->ApplySensorStateMap(map);
    if (position == m_currentBoard && m_previewsRunning && !m_exiting)
        m_shownBoardUpdates.sensorStates = true;
}

void Mainframe::OnBoardEventsHandled(wxCommandEvent& WXUNUSED(event))
{
    const ShownBoardUpdates updates = std::exchange(m_shownBoardUpdates, ShownBoardUpdates());
    if (m_exiting)
        return;
    if (updates.coreTemperature)
        SetCoreTemperature(*updates.coreTemperature);
    if (updates.boardTemperature)
        SetBoardTemperature(*updates.boardTemperature);
    if (updates.fanWord)
        UpdateFanStatus(*updates.fanWord);
    if (updates.sensorStates)
        UpdateSensorStates();
    if (updates.videoSlots.none())
        return;
    // Each slot shows the channel's state as the batch left it.
    for (int slot = 0; slot < PREVIEW_SLOT_COUNT; ++slot) {
        if (!updates.videoSlots.test(size_t(slot)))
            continue;
        if (const BoardChannel* channel = ChannelOfSlot(slot))
            ShowVideoDetected(slot, channel->IsVideoConnected());
    }
    m_videoStatusGrid->Layout();
}

void Mainframe::OnChannelConnection(tvlo_chan_handle_t handle, bool connected)
{
    if (m_exiting)
        return;
    const int position = FindBoardPosition(
        SdkCall([&] { return tvlo_get_chan_board_index(handle); }, SDK_NO_BOARD_INDEX));
    if (position < 0)
        return;
    const int channel = SdkCall([&] { return tvlo_get_chan_num(handle); }, SDK_NO_CHANNEL);
    // Only channels the board has records for: the library reports the
    // channels the program created, but a stray number must not index past
    // the array.
    BoardChannel* record = ChannelRecord(m_boards[position].get(), channel);
    if (record == nullptr)
        return;

    record->video_connected = connected;
    if (position == m_currentBoard) {
        for (size_t slot = 0; slot < m_videoPanels.size(); ++slot) {
            if (GetPanelChannel(static_cast<int>(slot)) == channel) {
                m_shownBoardUpdates.videoSlots.set(slot);
                break;
            }
        }
    }

    const wxString format =
        connected ? _("Board %d: Channel %d Connected") : _("Board %d: Channel %d Disconnected");
    WriteLog(wxString::Format(format, position, channel), false, DEBUG_LOG_FILE_NAME);
}
