// The library's C entry points. Each one journals itself, checks that the
// library is running, hands the work to the current Machine and turns stray
// C++ exceptions into TVLO_ERR_FAILED; only a scripted <Throw> leaves.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "error_texts.h"
#include "fault_rules.h"
#include "journal.h"
#include "machine.h"
#include "scenario_loader.h"
#include "tvlo_sdk.h"
#include "video_standards.h"

namespace tvlo {
namespace {

// The running machine, or null before init and after close. Calls take a
// reference of their own, so a close on another thread never pulls the
// machine from under a call in progress.
std::mutex g_machineMutex;
// Written only by Init and ShutDownMachine, both under g_machineMutex; every reader goes through
// CurrentMachine, which copies the pointer under the same lock.
std::shared_ptr<Machine> g_machine;

// Held by tvlo_sdk_init and tvlo_sdk_close only; no other entry point takes it, so ordinary calls
// run alongside a lifecycle change and rely on their own machine reference.
std::mutex g_lifecycleMutex; // one init or close at a time

// The Show overloads turn a call's result into journal text: integers in decimal, strings through
// JournalQuote, and callback pointers as just "set" or "null".
std::string Show(int64_t value)
{
    return std::to_string(value);
}
std::string Show(const char* text)
{
    return JournalQuote(text);
}
// Matches the function-pointer results that ExchangeCallback returns, so Run can journal them like
// any other result.
template <typename R, typename... A>
std::string Show(R (*callback)(A...))
{
    return callback ? "set" : "null";
}

// Runs `body`, journals its result and keeps every exception but a
// scripted one inside the library.
template <typename Body, typename Result = decltype(std::declval<Body>()())>
Result Run(JournalLine& line, Body&& body, Result onError)
{
    // The result is formatted only when the line is active, so an inactive journal pays nothing
    // for Show.
    try {
        Result result = body();
        if (line.Active())
            line.Finish(Show(result));
        return result;
    }
    catch (const InjectedException&) {
        line.Finish("exception");
        throw;
    }
    catch (const std::exception& e) {
        std::fprintf(stderr, "tvlo_sdk: internal error: %s\n", e.what());
        if (line.Active())
            line.Finish(Show(onError));
        return onError;
    }
}

// Runs `body` on the current machine; TVLO_ERR_NOT_INITIALIZED without one.
template <typename Body>
tvlo_err_t OnMachine(JournalLine& line, Body&& body)
{
    // The machine is fetched inside the Run body, so a throw while getting it is handled like one
    // from the call itself. Example: before init, CurrentMachine yields null and the journal
    // records TVLO_ERR_NOT_INITIALIZED.
    return Run(
        line,
        [&]() -> tvlo_err_t {
            std::shared_ptr<Machine> machine = CurrentMachine();
            return machine ? body(*machine) : TVLO_ERR_NOT_INITIALIZED;
        },
        TVLO_ERR_FAILED);
}

// A <Throw> outside any board may hit calls that need no running machine.
void GlobalThrowCheck(const char* call)
{
    // The code GlobalFault returns is dropped here; such calls are affected only by a throw from
    // it. Without a running machine nothing is checked.
    if (std::shared_ptr<Machine> machine = CurrentMachine())
        machine->GlobalFault(call);
}

void ShutDownMachine()
{
    // The pointer is swapped out under the lock but Stop runs after the lock is released, so
    // CurrentMachine callers are not blocked while the machine stops, and calls that already hold
    // a reference keep the object alive.
    std::shared_ptr<Machine> machine;
    {
        std::lock_guard<std::mutex> lock(g_machineMutex);
        machine.swap(g_machine);
    }
    if (machine)
        machine->Stop();
}

tvlo_err_t Init()
{
    // Any running machine is stopped first, so a second init starts from a fresh machine; if the
    // scenario then fails to load, no machine is left running.
    ShutDownMachine();
    MachineSetup setup;
    // An unset or empty variable selects DefaultMachine; any other value is passed to
    // LoadScenario.
    const char* scenario = std::getenv("TVLO_SIM_SCENARIO");
    if (scenario && *scenario) {
        std::string error;
        if (!LoadScenario(scenario, setup, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // On a load failure the error texts are cleared rather than kept from an earlier
            // scenario.
            SetErrorTexts({});
            return TVLO_ERR_SCENARIO;
        }
    }
    else {
        setup = DefaultMachine();
    }
    SetErrorTexts(setup.errorTexts);
    // Order matters for scenarios: the scripted delay runs first, then a scripted fault, then the
    // setup's own initError.
    SleepFor(TakeDelay(setup.globalDelays, "tvlo_sdk_init"));
    FaultAction fault = TakeFault(setup.globalFaults, "tvlo_sdk_init");
    // The exception passes through Run's InjectedException handler and reaches the caller of
    // tvlo_sdk_init.
    if (fault.kind == FaultAction::Throw)
        throw InjectedException("tvlo_sdk_init");
    if (fault.kind == FaultAction::Fail)
        return fault.code;
    if (setup.initError != TVLO_ERR_NONE)
        return setup.initError;

    // The frame counters are reset only once every fault check has passed, so after a failed init
    // they still describe the machine of the last successful one.
    g_framesObtained = 0;
    g_framesReleased = 0;
    auto machine = std::make_shared<Machine>(std::move(setup));
    // Start runs before the machine is published, so no call can reach a machine that has not
    // started.
    machine->Start();
    std::lock_guard<std::mutex> lock(g_machineMutex);
    g_machine = std::move(machine);
    return TVLO_ERR_NONE;
}

tvlo_err_t Close()
{
    // A scripted fault on close is checked before anything is stopped, so a failed close leaves
    // the machine running and the library usable.
    std::shared_ptr<Machine> machine = CurrentMachine();
    if (!machine)
        return TVLO_ERR_NONE; // nothing runs: closing is a no-op
    if (tvlo_err_t fault = machine->GlobalFault("tvlo_sdk_close"))
        return fault;
    // When no fault is scripted, ShutDownMachine is what makes later calls see no machine.
    ShutDownMachine();
    return TVLO_ERR_NONE;
}

template <typename Callback>
Callback ExchangeCallback(std::atomic<Callback>& slot, Callback callback, const char* name)
{
    // Only whether a callback was given is journaled, never its address.
    JournalLine line(name);
    line.Given("callback", callback != nullptr);
    return Run(
        line,
        [&] {
            GlobalThrowCheck(name);
            // The atomic exchange both installs the new callback and returns the old one in one
            // step, so two concurrent setters each get back a distinct previous value.
            const Callback previous = slot.exchange(callback);
            // A call of the previous callback may still run on the event
            // thread: wait for it, unless this is that call.
            if (!EventThread::IsCurrentThread()) {
                // Locking and at once releasing g_deliveryMutex blocks until its holder lets go;
                // it is skipped on the event thread because locking a std::mutex the thread
                // already holds is undefined behaviour.
                const std::lock_guard<std::mutex> waited(g_deliveryMutex);
            }
            return previous;
        },
        Callback(nullptr));
}

} // namespace

std::shared_ptr<Machine> CurrentMachine()
{
    // The returned copy is a reference of the caller's own, valid after the lock is released.
    std::lock_guard<std::mutex> lock(g_machineMutex);
    return g_machine;
}

} // namespace tvlo

using namespace tvlo;

// ---- Library -----------------------------------------------------------

const char* tvlo_get_error_text(tvlo_err_t code)
{
    JournalLine line("tvlo_get_error_text");
    line.Dec("code", code);
    // The fallback ErrorText(code) is evaluated before Run starts, so even when the body fails the
    // caller receives the text for the same code.
    return Run(
        line,
        [&] {
            GlobalThrowCheck("tvlo_get_error_text");
            return ErrorText(code);
        },
        ErrorText(code));
}

tvlo_err_t tvlo_sdk_init(void)
{
    // A callback may not restart the library under its own thread.
    if (EventThread::IsCurrentThread()) {
        // This refusal is journaled without reopening the journal and without taking the lifecycle
        // lock.
        JournalLine line("tvlo_sdk_init");
        line.Finish(Show(int64_t(TVLO_ERR_FAILED)));
        return TVLO_ERR_FAILED;
    }
    std::lock_guard<std::mutex> lock(g_lifecycleMutex);
    // The journal is reopened under the lifecycle lock, and this call's line is created only
    // afterwards.
    Journal::Instance().Reopen();
    JournalLine line("tvlo_sdk_init");
    return Run(line, Init, TVLO_ERR_FAILED);
}

tvlo_err_t tvlo_sdk_close(void)
{
    JournalLine line("tvlo_sdk_close");
    if (EventThread::IsCurrentThread()) { // it would wait for itself
        line.Finish(Show(int64_t(TVLO_ERR_FAILED)));
        return TVLO_ERR_FAILED;
    }
    // The lock is taken only after the event-thread check, so a refused close returns without
    // waiting.
    std::lock_guard<std::mutex> lock(g_lifecycleMutex);
    return Run(line, Close, TVLO_ERR_FAILED);
}

int32_t tvlo_get_board_count(void)
{
    JournalLine line("tvlo_get_board_count");
    // The result is a count, so errors come back negated. Example: before init the caller gets
    // -TVLO_ERR_NOT_INITIALIZED; an internal error gives -TVLO_ERR_FAILED.
    return Run(
        line,
        []() -> int32_t {
            std::shared_ptr<Machine> machine = CurrentMachine();
            if (!machine)
                return -int32_t(TVLO_ERR_NOT_INITIALIZED);
            // Only a throw from GlobalFault matters here; a scripted failure code cannot be
            // returned through a count.
            machine->GlobalFault("tvlo_get_board_count");
            return machine->BoardCount();
        },
        int32_t(-int32_t(TVLO_ERR_FAILED)));
}

tvlo_err_t tvlo_get_sdk_settings(tvlo_sdk_settings_t* settings)
{
    JournalLine line("tvlo_get_sdk_settings");
    line.Given("settings", settings);
    return OnMachine(line, [&](Machine& m) {
        // A scripted global fault returns its code before the machine reads or fills the settings.
        if (tvlo_err_t fault = m.GlobalFault("tvlo_get_sdk_settings"))
            return fault;
        return m.GetSdkSettings(settings);
    });
}

tvlo_err_t tvlo_set_sdk_settings(const tvlo_sdk_settings_t* settings)
{
    JournalLine line("tvlo_set_sdk_settings");
    // The fields are journaled only for a non-null pointer, so the journal never dereferences
    // null.
    if (settings)
        line.Dec("debug_flag", settings->debug_flag)
            .Text("debug_file_name", settings->debug_file_name);
    else
        line.Given("settings", false);
    return OnMachine(line, [&](Machine& m) {
        if (tvlo_err_t fault = m.GlobalFault("tvlo_set_sdk_settings"))
            return fault;
        return m.SetSdkSettings(settings);
    });
}

// ---- Boards ------------------------------------------------------------

tvlo_err_t tvlo_get_pci_attrib(uint32_t board, tvlo_pci_attrib_t* attrib)
{
    JournalLine line("tvlo_get_pci_attrib");
    line.Dec("board", board).Given("attrib", attrib);
    // Board calls hand the index and pointers straight to the Machine, which does its own checks
    // and returns the code.
    return OnMachine(line, [&](Machine& m) { return m.GetPciAttrib(board, attrib); });
}

tvlo_err_t tvlo_upgrade_firmware(uint32_t board, const char* file_path)
{
    JournalLine line("tvlo_upgrade_firmware");
    line.Dec("board", board).Text("file_path", file_path);
    return OnMachine(line, [&](Machine& m) { return m.UpgradeFirmware(board, file_path); });
}

tvlo_err_t tvlo_get_supported_vstd(uint32_t board, uint32_t* mask)
{
    JournalLine line("tvlo_get_supported_vstd");
    line.Dec("board", board).Given("mask", mask);
    return OnMachine(line, [&](Machine& m) {
        tvlo_err_t r = m.GetSupportedStandards(board, mask);
        // The output is dereferenced and journaled only on success, when the machine has filled
        // it.
        if (r == TVLO_ERR_NONE)
            line.OutHex("mask", *mask);
        return r;
    });
}

tvlo_err_t tvlo_board_connect_ex(uint32_t board, tvlo_connect_settings_t* settings)
{
    JournalLine line("tvlo_board_connect_ex");
    line.Dec("board", board);
    // A null settings pointer is journaled as absent and still passed to Connect, which decides
    // the result.
    if (settings)
        line.Hex("video_std", settings->video_std);
    else
        line.Given("settings", false);
    return OnMachine(line, [&](Machine& m) { return m.Connect(board, settings); });
}

tvlo_err_t tvlo_get_board_attributes(uint32_t board, tvlo_board_attrib_t* attrib)
{
    JournalLine line("tvlo_get_board_attributes");
    line.Dec("board", board).Given("attrib", attrib);
    return OnMachine(line, [&](Machine& m) { return m.GetBoardAttributes(board, attrib); });
}

tvlo_err_t tvlo_get_board_config(uint32_t board, tvlo_board_config_t* config)
{
    JournalLine line("tvlo_get_board_config");
    line.Dec("board", board).Given("config", config);
    return OnMachine(line, [&](Machine& m) {
        tvlo_err_t r = m.GetBoardConfig(board, config);
        // Both outputs are journaled only after the machine filled the config successfully.
        if (r == TVLO_ERR_NONE)
            line.OutDec("video_inputs", config->num_video_inputs)
                .OutHex("video_std", config->video_std);
        return r;
    });
}

tvlo_err_t tvlo_get_firmware_version(uint32_t board, tvlo_firmware_ver_t* version)
{
    JournalLine line("tvlo_get_firmware_version");
    line.Dec("board", board).Given("version", version);
    return OnMachine(line, [&](Machine& m) { return m.GetFirmwareVersion(board, version); });
}

tvlo_err_t tvlo_set_date_time(uint32_t board, int64_t seconds_since_1970)
{
    JournalLine line("tvlo_set_date_time");
    line.Dec("board", board).Dec("seconds", seconds_since_1970);
    return OnMachine(line, [&](Machine& m) { return m.SetDateTime(board, seconds_since_1970); });
}

tvlo_err_t tvlo_enable_temperature_signal(uint8_t board, uint8_t first, uint8_t second)
{
    JournalLine line("tvlo_enable_temperature_signal");
    line.Dec("board", board).Dec("first", first).Dec("second", second);
    return OnMachine(line, [&](Machine& m) { return m.EnableTemperatureSignal(board); });
}

tvlo_err_t tvlo_board_disconnect(uint32_t board)
{
    JournalLine line("tvlo_board_disconnect");
    line.Dec("board", board);
    // Disconnect frees the board's channels, as tvlo_sim_channel_count reflects.
    return OnMachine(line, [&](Machine& m) { return m.Disconnect(board); });
}

// ---- Video standards (pure: no machine needed) ---------------------------

uint32_t tvlo_get_video_width(uint32_t video_std, uint32_t decimation)
{
    JournalLine line("tvlo_get_video_width");
    line.Hex("video_std", video_std).Dec("decimation", decimation);
    // These calls need no running machine; 0 is returned when computing the value fails.
    return Run(
        line,
        [&] {
            // A global Throw rule still applies when a machine is running.
            GlobalThrowCheck("tvlo_get_video_width");
            return FrameWidth(video_std, decimation);
        },
        0u);
}

uint32_t tvlo_get_video_height(uint32_t video_std, uint32_t decimation, uint32_t one)
{
    JournalLine line("tvlo_get_video_height");
    line.Hex("video_std", video_std).Dec("decimation", decimation).Dec("one", one);
    return Run(
        line,
        [&] {
            GlobalThrowCheck("tvlo_get_video_height");
            return FrameHeight(video_std, decimation);
        },
        0u);
}

uint32_t tvlo_get_vstd_stream_param(uint32_t video_std)
{
    JournalLine line("tvlo_get_vstd_stream_param");
    line.Hex("video_std", video_std);
    return Run(
        line,
        [&] {
            GlobalThrowCheck("tvlo_get_vstd_stream_param");
            return FrameRate(video_std);
        },
        0u);
}

// ---- Channels ----------------------------------------------------------

tvlo_err_t tvlo_create_chan_ex(const tvlo_chan_def_t* def, const tvlo_video_params_t* params,
                               tvlo_chan_handle_t* handle)
{
    JournalLine line("tvlo_create_chan_ex");
    if (def)
        line.Dec("board", def->board_index).Dec("chan_num", def->chan_num);
    else
        line.Given("def", false);
    line.Given("params", params).Given("handle", handle);
    return OnMachine(line, [&](Machine& m) {
        // On success the machine has written the new handle, which the journal then records.
        tvlo_err_t r = m.CreateChannel(def, params, handle);
        if (r == TVLO_ERR_NONE)
            line.OutDec("handle", *handle);
        return r;
    });
}

tvlo_err_t tvlo_read_register(tvlo_chan_handle_t handle, uint8_t unit, uint8_t address,
                              uint16_t* value)
{
    JournalLine line("tvlo_read_register");
    // The register address and the value read are journaled in hex, the unit in decimal.
    line.Dec("handle", handle).Dec("unit", unit).Hex("address", address).Given("value", value);
    return OnMachine(line, [&](Machine& m) {
        tvlo_err_t r = m.ReadRegister(handle, unit, address, value);
        if (r == TVLO_ERR_NONE)
            line.OutHex("value", *value);
        return r;
    });
}

tvlo_err_t tvlo_stream_raw_video(tvlo_chan_handle_t handle, uint32_t decimation,
                                 uint8_t stream_param, uint32_t on)
{
    JournalLine line("tvlo_stream_raw_video");
    line.Dec("handle", handle)
        .Dec("decimation", decimation)
        .Dec("stream_param", stream_param)
        .Dec("on", on);
    // The decimation, stream parameter and on flag reach the machine unchanged; it validates them.
    return OnMachine(
        line, [&](Machine& m) { return m.StreamRawVideo(handle, decimation, stream_param, on); });
}

tvlo_err_t tvlo_stop_chan(tvlo_chan_handle_t handle)
{
    JournalLine line("tvlo_stop_chan");
    line.Dec("handle", handle);
    return OnMachine(line, [&](Machine& m) { return m.StopChannel(handle); });
}

// Both channel queries share this path; 0xFF is returned with no machine and on an internal error,
// and the member pointer picks which Machine query answers.
static uint8_t ChannelQuery(const char* name, tvlo_chan_handle_t handle,
                            uint8_t (Machine::*query)(tvlo_chan_handle_t))
{
    JournalLine line(name);
    line.Dec("handle", handle);
    return Run(
        line,
        [&]() -> uint8_t {
            std::shared_ptr<Machine> machine = CurrentMachine();
            if (!machine)
                return 0xFF;
            // As with the board count, only a throw from GlobalFault matters; its code is dropped.
            machine->GlobalFault(name);
            return ((*machine).*query)(handle);
        },
        uint8_t(0xFF));
}

uint8_t tvlo_get_chan_board_index(tvlo_chan_handle_t handle)
{
    return ChannelQuery("tvlo_get_chan_board_index", handle, &Machine::ChannelBoard);
}

uint8_t tvlo_get_chan_num(tvlo_chan_handle_t handle)
{
    return ChannelQuery("tvlo_get_chan_num", handle, &Machine::ChannelInput);
}

// ---- Frames ------------------------------------------------------------

// The journal names frames by their ids; a pointer that is no frame of
// ours reads "unknown".
static void JournalFrame(JournalLine& line, const tvlo_frame_t* frame)
{
    // An inactive line skips the machine lookup entirely.
    if (!line.Active())
        return;
    std::shared_ptr<Machine> machine = CurrentMachine();
    // FrameId yields 0 for a pointer the machine does not know, and the id is also 0 with no
    // machine. Example: a non-null frame after close journals as "unknown".
    const uint64_t id = machine && frame ? machine->FrameId(frame) : 0;
    if (!frame)
        line.Given("frame", false);
    else if (id)
        line.Dec("frame", int64_t(id));
    else
        line.Word("frame", "unknown");
}

tvlo_err_t tvlo_get_frame(tvlo_chan_handle_t handle, uint8_t frame_kind, uint32_t stream_id,
                          tvlo_frame_t** frame)
{
    JournalLine line("tvlo_get_frame");
    line.Dec("handle", handle)
        .Hex("kind", frame_kind)
        .Dec("stream_id", stream_id)
        .Given("frame", frame);
    return OnMachine(line, [&](Machine& m) {
        tvlo_err_t r = m.GetFrame(handle, frame_kind, stream_id, frame);
        // The frame id is read only on success and only when the line records it.
        if (r == TVLO_ERR_NONE && line.Active())
            line.OutDec("frame", int64_t((*frame)->id));
        return r;
    });
}

tvlo_err_t tvlo_get_yuv_planes(tvlo_frame_t* frame, uint8_t** y, uint8_t** u, uint8_t** v,
                               uint64_t* width, uint64_t* height, uint64_t* stride)
{
    JournalLine line("tvlo_get_yuv_planes");
    JournalFrame(line, frame);
    return OnMachine(line, [&](Machine& m) {
        tvlo_err_t r = m.GetYuvPlanes(frame, y, u, v, width, height, stride);
        // Width and height are journaled from the outputs only after the machine filled them.
        if (r == TVLO_ERR_NONE)
            line.OutDec("width", int64_t(*width)).OutDec("height", int64_t(*height));
        return r;
    });
}

tvlo_err_t tvlo_release_frame(tvlo_frame_t* frame)
{
    JournalLine line("tvlo_release_frame");
    // The frame is journaled before ReleaseFrame runs, while the machine still knows the frame and
    // can name its id.
    JournalFrame(line, frame);
    return OnMachine(line, [&](Machine& m) { return m.ReleaseFrame(frame); });
}

// ---- Sensors and relays ------------------------------------------------

tvlo_err_t tvlo_get_sensors(uint32_t board, uint32_t* sensor_map_a, uint32_t* sensor_map_b)
{
    JournalLine line("tvlo_get_sensors");
    line.Dec("board", board)
        .Given("sensor_map_a", sensor_map_a)
        .Given("sensor_map_b", sensor_map_b);
    return OnMachine(line, [&](Machine& m) {
        tvlo_err_t r = m.GetSensors(board, sensor_map_a, sensor_map_b);
        // Both maps are read back and journaled in hex only after a successful call.
        if (r == TVLO_ERR_NONE)
            line.OutHex("sensor_map_a", *sensor_map_a).OutHex("sensor_map_b", *sensor_map_b);
        return r;
    });
}

tvlo_err_t tvlo_config_sensors(uint32_t board, uint32_t sensor_map_a, uint32_t sensor_map_b)
{
    JournalLine line("tvlo_config_sensors");
    line.Dec("board", board).Hex("sensor_map_a", sensor_map_a).Hex("sensor_map_b", sensor_map_b);
    return OnMachine(
        line, [&](Machine& m) { return m.ConfigSensors(board, sensor_map_a, sensor_map_b); });
}

tvlo_err_t tvlo_get_sensor_states(uint32_t board, uint32_t* sensor_state_map)
{
    JournalLine line("tvlo_get_sensor_states");
    line.Dec("board", board).Given("sensor_state_map", sensor_state_map);
    return OnMachine(line, [&](Machine& m) {
        tvlo_err_t r = m.GetSensorStates(board, sensor_state_map);
        if (r == TVLO_ERR_NONE)
            line.OutHex("sensor_state_map", *sensor_state_map);
        return r;
    });
}

tvlo_err_t tvlo_trigger_relay(uint32_t board, uint32_t relay, uint32_t on)
{
    JournalLine line("tvlo_trigger_relay");
    line.Dec("board", board).Dec("relay", relay).Dec("on", on);
    // The relay index and on flag are checked by the machine; tvlo_sim_relay_states shows the
    // outcome as bits.
    return OnMachine(line, [&](Machine& m) { return m.TriggerRelay(board, relay, on); });
}

// ---- Callbacks ---------------------------------------------------------

tvlo_sensor_callback_t tvlo_set_sensor_callback(tvlo_sensor_callback_t callback)
{
    // Each callback kind has its own atomic slot; the setter returns whatever was installed
    // before, or null on an internal error.
    return ExchangeCallback(g_sensorCallback, callback, "tvlo_set_sensor_callback");
}

tvlo_video_alarm_callback_t tvlo_set_video_alarm_callback(tvlo_video_alarm_callback_t callback)
{
    return ExchangeCallback(g_videoAlarmCallback, callback, "tvlo_set_video_alarm_callback");
}

tvlo_signals_callback_t tvlo_set_signals_callback(tvlo_signals_callback_t callback)
{
    return ExchangeCallback(g_signalsCallback, callback, "tvlo_set_signals_callback");
}
