// The running simulated machine: boards, channels, frames and the event
// thread. One Machine lives from a successful tvlo_sdk_init to tvlo_sdk_close.
// Every public member is thread-safe; none calls a callback while holding
// the machine's lock.
#ifndef TVLO_SDK_MACHINE_H
#define TVLO_SDK_MACHINE_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "event_thread.h"
#include "fault_rules.h"
#include "machine_setup.h"
#include "test_picture.h"
#include "tvlo_sdk.h"

// A frame handed to the program (opaque in the public header).
struct tvlo_frame {
    uint64_t id;
    uint32_t board;
    tvlo_chan_handle_t channel;
    std::shared_ptr<tvlo::FrameBuffer> buffer;
};

namespace tvlo {

// The installed callbacks; the setters swap them atomically.
inline std::atomic<tvlo_signals_callback_t> g_signalsCallback{nullptr};
inline std::atomic<tvlo_video_alarm_callback_t> g_videoAlarmCallback{nullptr};
inline std::atomic<tvlo_sensor_callback_t> g_sensorCallback{nullptr};
// Held by the event thread while it runs a callback; a setter called from
// another thread takes it once after the swap, so that it returns only when
// no call of the callback it replaced is still running.
inline std::mutex g_deliveryMutex;

// Frame bookkeeping of the current (or last) machine, kept after close so
// that tests can still look for frames that were never released.
inline std::atomic<int64_t> g_framesObtained{0};
inline std::atomic<int64_t> g_framesReleased{0};

// Frames one channel may have obtained and not yet released.
constexpr int MAX_OUTSTANDING_FRAMES_PER_CHANNEL = 8;

class Machine {
public:
    explicit Machine(MachineSetup setup);
    ~Machine();

    void Start(); // starts the event thread
    void Stop();  // stops and joins it: no callback runs afterwards

    // The fault of a call that names no board: its code, or 0; throws for a
    // <Throw> rule.
    tvlo_err_t GlobalFault(const char* call);

    int32_t BoardCount() const;
    tvlo_err_t GetSdkSettings(tvlo_sdk_settings_t* settings);
    tvlo_err_t SetSdkSettings(const tvlo_sdk_settings_t* settings);

    tvlo_err_t GetPciAttrib(uint32_t board, tvlo_pci_attrib_t* attrib);
    tvlo_err_t UpgradeFirmware(uint32_t board, const char* path);
    tvlo_err_t GetSupportedStandards(uint32_t board, uint32_t* mask);
    tvlo_err_t Connect(uint32_t board, const tvlo_connect_settings_t* settings);
    tvlo_err_t GetBoardAttributes(uint32_t board, tvlo_board_attrib_t* attrib);
    tvlo_err_t GetBoardConfig(uint32_t board, tvlo_board_config_t* config);
    tvlo_err_t GetFirmwareVersion(uint32_t board, tvlo_firmware_ver_t* version);
    tvlo_err_t SetDateTime(uint32_t board, int64_t seconds);
    tvlo_err_t EnableTemperatureSignal(uint32_t board);
    tvlo_err_t Disconnect(uint32_t board);

    tvlo_err_t CreateChannel(const tvlo_chan_def_t* def, const tvlo_video_params_t* params,
                             tvlo_chan_handle_t* handle);
    tvlo_err_t ReadRegister(tvlo_chan_handle_t handle, uint8_t unit, uint8_t address,
                            uint16_t* value);
    tvlo_err_t StreamRawVideo(tvlo_chan_handle_t handle, uint32_t decimation, uint8_t streamParam,
                              uint32_t on);
    tvlo_err_t StopChannel(tvlo_chan_handle_t handle);
    uint8_t ChannelBoard(tvlo_chan_handle_t handle); // 0xFF: unknown handle
    uint8_t ChannelInput(tvlo_chan_handle_t handle);

    tvlo_err_t GetFrame(tvlo_chan_handle_t handle, uint8_t kind, uint32_t streamId,
                        tvlo_frame_t** frame);
    tvlo_err_t GetYuvPlanes(tvlo_frame_t* frame, uint8_t** y, uint8_t** u, uint8_t** v,
                            uint64_t* width, uint64_t* height, uint64_t* stride);
    tvlo_err_t ReleaseFrame(tvlo_frame_t* frame);
    uint64_t FrameId(const tvlo_frame_t* frame); // 0: not a frame of ours

    tvlo_err_t GetSensors(uint32_t board, uint32_t* mapA, uint32_t* mapB);
    tvlo_err_t ConfigSensors(uint32_t board, uint32_t mapA, uint32_t mapB);
    tvlo_err_t GetSensorStates(uint32_t board, uint32_t* states);
    tvlo_err_t TriggerRelay(uint32_t board, uint32_t relay, uint32_t on);

    // Inspection for tests.
    int64_t RelayStates(uint32_t board);
    int ChannelStreaming(tvlo_chan_handle_t handle);
    int BoardConnected(uint32_t board);
    int ChannelCount(uint32_t board);

private:
    struct BoardState {
        BoardSetup setup;
        bool connected = false;
        uint32_t currentStandard = 0;
        uint64_t videoPresent = 0;
        uint32_t sensorMapA = 0, sensorMapB = 0, sensorStates = 0, relayStates = 0;
        bool temperatureOn = false;
        int64_t dateTime = 0;
        std::string firmwareFile;
    };

    // Whether the input has video; inputs from 64 on never have.
    static bool HasVideo(const BoardState& b, uint32_t input)
    {
        return input < 64 && ((b.videoPresent >> input) & 1);
    }

    struct Channel {
        tvlo_chan_handle_t handle;
        uint32_t board;
        uint32_t input;
        bool streaming = false;
        uint32_t decimation = 1;
        uint8_t streamParam = 0;
        EventThread::Clock::time_point streamStart;
        uint64_t lastFrame = 0; // number of the last frame obtained
        int outstanding = 0;
        ChannelPictures pictures;
        bool detectionReported = false; // the lively machine's first report
    };

    // What the event thread hands to a callback once the lock is released.
    struct Notification {
        enum Kind { Signal, VideoAlarm, Sensors } kind;
        uint32_t board = 0;
        tvlo_signal_info_t info{};
        bool withRecord = true;
        tvlo_chan_handle_t handle = 0;
        uint32_t alarmKind = 0;
        uint32_t value = 0; // sensor map, or the alarm's input
    };
    using Notifications = std::vector<Notification>;

    BoardState* FindBoard(uint32_t board);
    Channel* FindChannel(tvlo_chan_handle_t handle);
    BoardState* BoardOfChannel(tvlo_chan_handle_t handle); // null: unknown channel
    BoardState* BoardOfFrame(const tvlo_frame_t* frame);   // null: no frame of ours
    tvlo_err_t BoardFault(BoardState& board, const char* call);
    // Sleeps for the call's scripted delay, if any, before the call does its
    // work. findBoard gives the call's board under the lock (null: none).
    template <typename BoardLookup>
    void DelayCall(const char* call, BoardLookup&& findBoard);
    // Runs `body(board)` or `body(channel, board)` under the lock once the
    // board or channel is known and the call's scripted fault has passed.
    template <typename Body>
    tvlo_err_t OnBoard(uint32_t board, const char* call, Body&& body);
    template <typename Body>
    tvlo_err_t OnChannel(tvlo_chan_handle_t handle, const char* call, Body&& body);

    std::vector<EventThread::Timer> BuildTimers();
    void RunTimed(void (Machine::*step)(uint32_t, uint64_t, Notifications&), uint32_t board,
                  uint64_t tick);
    // firing: how often the event fired before, from 0.
    void RunScenarioEvent(uint32_t board, const ScenarioEvent& event, uint32_t firing);
    void TemperatureStep(uint32_t board, uint64_t tick, Notifications& out);
    void SensorStep(uint32_t board, uint64_t tick, Notifications& out);
    void VideoToggleStep(uint32_t board, uint64_t tick, Notifications& out);
    void DetectionReportStep(uint32_t board, uint64_t tick, Notifications& out);
    void SetVideo(uint32_t board, uint32_t input, bool present, Notifications& out);
    void Deliver(const Notifications& notifications);
    // Writes m_delivered to the file TVLO_SIM_CALLBACK_COUNTS names, once.
    void WriteCallbackCounts();

    mutable std::mutex m_mutex;
    std::vector<BoardState> m_boards;
    std::vector<FaultRule> m_globalFaults;
    std::vector<DelayRule> m_globalDelays;
    bool m_hasDelays; // some rule delays a call: the look-up is skipped otherwise
    std::optional<int32_t> m_boardCount;
    bool m_lively;
    tvlo_sdk_settings_t m_settings{};
    std::string m_debugFileName;
    std::map<tvlo_chan_handle_t, Channel> m_channels;
    std::unordered_map<const tvlo_frame*, std::unique_ptr<tvlo_frame>> m_frames;
    EventThread m_events;
    // Notifications handed to an installed callback, by kind, board and
    // signal type or alarm kind (-1: a signal without a record); written by
    // the event thread only, read once it has been joined.
    std::map<std::tuple<Notification::Kind, uint32_t, int64_t>, uint64_t> m_delivered;
    bool m_countsWritten = false;
};

// The machine that tvlo_sdk_init built, or null when none runs.
std::shared_ptr<Machine> CurrentMachine();

} // namespace tvlo

#endif
