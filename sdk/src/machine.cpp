/*
 * Simulates the boards behind the library. Machine holds each board's state, the open channels and
 * the frames handed out, all under m_mutex, plus an EventThread for timed activity. Most calls go
 * through OnBoard or OnChannel: first they apply any scripted delay outside the lock, then, under
 * the lock, they look up the board or channel, apply any scripted fault and run the call's body.
 * Frames are owned by m_frames and keyed by the raw pointer the caller holds, so a pointer is
 * accepted only while it is still in that map. Start launches the timers BuildTimers makes, and
 * Stop joins that thread before writing callback counts.
 */
#include "machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "outside_file.h"
#include "video_standards.h"

namespace tvlo {
namespace {

using Seconds = std::chrono::duration<double>;

// Handles are unique for the life of the process, so that a handle of a
// closed machine never names a channel of a later one.
std::atomic<tvlo_chan_handle_t> g_nextHandle{1};
// Frame ids likewise count up across machines from 1, so 0 can stand for an unknown frame.
std::atomic<uint64_t> g_nextFrameId{1};

tvlo_chan_handle_t NewHandle()
{
    tvlo_chan_handle_t h;
    // Zero is skipped if the counter wraps, so a handle given out is never 0.
    do
        h = g_nextHandle.fetch_add(1);
    while (h == 0);
    return h;
}

uint32_t LowestBit(uint32_t mask)
{
    // ~mask + 1 is the two's complement negation, and mask & -mask keeps only the lowest set bit:
    // 0x6 gives 0x2, and 0 gives 0.
    return mask & (~mask + 1);
}

// A firmware file is a regular file that can be read, as a driver requires.
// Opened without blocking, so a FIFO is refused at once instead of waiting
// for a writer, and a device is refused instead of being read without end.
bool OpenableFile(const char* path)
{
    struct stat info;
    const int fd = OpenOutsideFile(path, info);
    if (fd < 0)
        return false;
    unsigned char header[16];
    // S_ISREG tests the mode OpenOutsideFile filled in. A read of 0 bytes from an empty file still
    // counts as readable; only a failing read is refused.
    const bool readable = S_ISREG(info.st_mode) && ::read(fd, header, sizeof header) >= 0;
    ::close(fd);
    return readable;
}

// Detection register of an input: bits 4-6 give 3 with video, 0 without.
constexpr uint16_t REGISTER_VIDEO = 0x0035;
constexpr uint16_t REGISTER_NO_VIDEO = 0x0005;

} // namespace

// m_hasDelays is initialised from m_globalDelays. This relies on m_globalDelays being declared
// before it, since members are initialised in declaration order.
Machine::Machine(MachineSetup setup)
    : m_globalFaults(std::move(setup.globalFaults)),
      m_globalDelays(std::move(setup.globalDelays)),
      m_hasDelays(!m_globalDelays.empty()),
      m_boardCount(setup.boardCount),
      m_lively(setup.livelyActivity)
{
    for (BoardSetup& b : setup.boards) {
        // m_hasDelays stays false only when neither the global rules nor any board has a delay;
        // DelayCall then returns without taking the lock.
        m_hasDelays = m_hasDelays || !b.delays.empty();
        BoardState state;
        state.setup = std::move(b);
        const BoardProfile& p = state.setup.profile;
        // A profile with no standards gives 0 here.
        state.currentStandard = LowestBit(p.standards); // what the board powers up with
        // These live copies start from the profile and are what later calls read and change; the
        // profile itself stays as scripted.
        state.videoPresent = p.videoPresent;
        state.sensorMapA = p.sensorMapA;
        state.sensorMapB = p.sensorMapB;
        state.sensorStates = p.sensorStates;
        m_boards.push_back(std::move(state));
    }
    m_settings.other[0] = 1; // the library's own settings, handed back as they are
}

Machine::~Machine()
{
    // This also runs after an explicit Stop; EventThread::Stop then finds no joinable thread.
    Stop();
}

void Machine::Start()
{
    m_events.Start(BuildTimers());
}

void Machine::Stop()
{
    // Joining first means no timed action runs while WriteCallbackCounts runs.
    m_events.Stop();
    WriteCallbackCounts();
}

// ---- Lookups and faults ------------------------------------------------

Machine::BoardState* Machine::FindBoard(uint32_t board)
{
    // Board indexes are unsigned, so only the upper bound needs a check.
    return board < m_boards.size() ? &m_boards[board] : nullptr;
}

Machine::Channel* Machine::FindChannel(tvlo_chan_handle_t handle)
{
    auto it = m_channels.find(handle);
    // The pointer refers into the map node and stays valid until that channel is erased, as
    // Disconnect does.
    return it == m_channels.end() ? nullptr : &it->second;
}

Machine::BoardState* Machine::BoardOfChannel(tvlo_chan_handle_t handle)
{
    const Channel* c = FindChannel(handle);
    return c ? FindBoard(c->board) : nullptr;
}

Machine::BoardState* Machine::BoardOfFrame(const tvlo_frame_t* frame)
{
    // Membership is checked before frame->board is read, so a released or foreign pointer is never
    // dereferenced.
    return m_frames.count(frame) ? FindBoard(frame->board) : nullptr;
}

// A board's own rules come first; rules outside any board apply to every
// board as well.
tvlo_err_t Machine::BoardFault(BoardState& board, const char* call)
{
    FaultAction action = TakeFault(board.setup.faults, call);
    // Global rules are consulted only when the board has no rule left for this call. A board's
    // Fail rule with a zero code therefore hides a global rule for that call.
    if (action.kind == FaultAction::None)
        action = TakeFault(m_globalFaults, call);
    // The exception passes up through the caller's lock_guard, which releases m_mutex.
    if (action.kind == FaultAction::Throw)
        throw InjectedException(call);
    return action.code;
}

// The board's own rules come first, then those outside any board, as for
// faults; a call on an unknown board meets only the latter. The lock is
// held only to take the rule: while one call sleeps, the machine's thread
// and the other calls go on, as with a board that takes its time.
template <typename BoardLookup>
void Machine::DelayCall(const char* call, BoardLookup&& findBoard)
{
    // With no delay rules anywhere, this returns without taking the lock.
    if (!m_hasDelays)
        return;
    std::optional<double> seconds;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lookup runs under the lock, so findBoard may read m_channels and m_frames.
        if (BoardState* b = findBoard())
            seconds = TakeDelay(b->setup.delays, call);
        if (!seconds)
            seconds = TakeDelay(m_globalDelays, call);
    }
    SleepFor(seconds);
}

// Most calls name a board, or a channel and so its board: under the lock,
// an unknown one is refused and the call's scripted fault comes first.
template <typename Body>
tvlo_err_t Machine::OnBoard(uint32_t board, const char* call, Body&& body)
{
    // The board is looked up again after the delay, under the lock.
    DelayCall(call, [&] { return FindBoard(board); });
    std::lock_guard<std::mutex> lock(m_mutex);
    BoardState* b = FindBoard(board);
    if (!b)
        return TVLO_ERR_INVALID_BOARD;
    // The fault check comes before the body, so a scripted fault wins over the body's own checks,
    // such as a NULL pointer.
    if (tvlo_err_t fault = BoardFault(*b, call))
        return fault;
    return body(*b);
}

template <typename Body>
tvlo_err_t Machine::OnChannel(tvlo_chan_handle_t handle, const char* call, Body&& body)
{
    // The channel is looked up again after the delay, so a channel removed by a Disconnect during
    // the sleep gives TVLO_ERR_INVALID_HANDLE.
    DelayCall(call, [&] { return BoardOfChannel(handle); });
    std::lock_guard<std::mutex> lock(m_mutex);
    Channel* c = FindChannel(handle);
    if (!c)
        return TVLO_ERR_INVALID_HANDLE;
    // The board index was checked when the channel was created, and boards are never removed, so
    // m_boards is indexed directly.
    BoardState& b = m_boards[c->board];
    if (tvlo_err_t fault = BoardFault(b, call))
        return fault;
    return body(*c, b);
}

tvlo_err_t Machine::GlobalFault(const char* call)
{
    // No board applies, so only the delay and fault rules outside any board are met.
    DelayCall(call, []() -> BoardState* { return nullptr; });
    std::lock_guard<std::mutex> lock(m_mutex);
    FaultAction action = TakeFault(m_globalFaults, call);
    if (action.kind == FaultAction::Throw)
        throw InjectedException(call);
    return action.code;
}

// ---- Library -----------------------------------------------------------

int32_t Machine::BoardCount() const
{
    // A scripted boardCount is reported as it stands, even when it differs from the number of
    // boards set up; FindBoard still refuses indexes beyond m_boards.
    return m_boardCount.value_or(int32_t(m_boards.size()));
}

tvlo_err_t Machine::GetSdkSettings(tvlo_sdk_settings_t* settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!settings)
        return TVLO_ERR_NULL_POINTER;
    *settings = m_settings;
    // The name points into m_debugFileName and stays valid until the next SetSdkSettings or the
    // machine's end. An empty name reads back as NULL.
    settings->debug_file_name = m_debugFileName.empty() ? nullptr : m_debugFileName.c_str();
    return TVLO_ERR_NONE;
}

tvlo_err_t Machine::SetSdkSettings(const tvlo_sdk_settings_t* settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!settings)
        return TVLO_ERR_NULL_POINTER;
    m_settings = *settings;
    // Copying the text means the caller's buffer need not outlive the call.
    m_debugFileName = settings->debug_file_name ? settings->debug_file_name : "";
    m_settings.debug_file_name = nullptr; // the copy above is what counts
    return TVLO_ERR_NONE;
}

// ---- Boards ------------------------------------------------------------

tvlo_err_t Machine::GetPciAttrib(uint32_t board, tvlo_pci_attrib_t* attrib)
{
    return OnBoard(board, "tvlo_get_pci_attrib", [&](BoardState& b) {
        if (!attrib)
            return TVLO_ERR_NULL_POINTER;
        const BoardProfile& p = b.setup.profile;
        // Zeroing first fills fields that are not set and ends a serial shorter than the field
        // with NULs.
        std::memset(attrib, 0, sizeof *attrib);
        attrib->slot_num = p.slot;
        attrib->board_type = p.boardType;
        attrib->vendor_id = p.vendorId;
        attrib->device_id = p.deviceId;
        attrib->sub_vendor = p.subVendorId;
        attrib->sub_id = p.subId;
        // Sixteen characters fill the field without a terminating NUL.
        std::memcpy(attrib->serial_num, p.serial.data(),
                    std::min(p.serial.size(), sizeof attrib->serial_num));
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::UpgradeFirmware(uint32_t board, const char* path)
{
    return OnBoard(board, "tvlo_upgrade_firmware", [&](BoardState& b) {
        if (!path)
            return TVLO_ERR_NULL_POINTER;
        // Only whether the file can be opened and read is checked. On success the path is
        // recorded, and nothing else changes on the board.
        if (!OpenableFile(path))
            return TVLO_ERR_FILE_OPEN;
        b.firmwareFile = path;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::GetSupportedStandards(uint32_t board, uint32_t* mask)
{
    return OnBoard(board, "tvlo_get_supported_vstd", [&](BoardState& b) {
        if (!mask)
            return TVLO_ERR_NULL_POINTER;
        *mask = b.setup.profile.standards;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::Connect(uint32_t board, const tvlo_connect_settings_t* settings)
{
    return OnBoard(board, "tvlo_board_connect_ex", [&](BoardState& b) {
        if (!settings)
            return TVLO_ERR_NULL_POINTER;
        const uint32_t standard = settings->video_std;
        // A standard that fails IsSingleStandard, or is not among the board's standards, is
        // refused before any state changes, so a failed connect leaves an earlier connection as it
        // was.
        if (!IsSingleStandard(standard) || !(standard & b.setup.profile.standards))
            return TVLO_ERR_WRONG_VSTD;
        b.connected = true;
        // A scripted reportedStandard replaces the requested one, so GetBoardConfig and frame
        // sizes follow the scripted value. Connecting a board that is already connected succeeds
        // and sets the standard again.
        b.currentStandard = b.setup.profile.reportedStandard.value_or(standard);
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::GetBoardAttributes(uint32_t board, tvlo_board_attrib_t* attrib)
{
    return OnBoard(board, "tvlo_get_board_attributes", [&](BoardState& b) {
        if (!attrib)
            return TVLO_ERR_NULL_POINTER;
        std::memset(attrib, 0, sizeof *attrib);
        attrib->slot_num = b.setup.profile.slot;
        attrib->board_type = b.setup.profile.boardType;
        attrib->board_revision = b.setup.profile.revision;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::GetBoardConfig(uint32_t board, tvlo_board_config_t* config)
{
    return OnBoard(board, "tvlo_get_board_config", [&](BoardState& b) {
        if (!config)
            return TVLO_ERR_NULL_POINTER;
        const BoardProfile& p = b.setup.profile;
        std::memset(config, 0, sizeof *config);
        config->num_video_inputs = p.videoInputs;
        config->num_audio_inputs = p.audioInputs;
        config->num_sensors = p.sensors;
        config->num_relays = p.relays;
        // Before any connect, this is the lowest supported standard, as set in the constructor.
        config->video_std = b.currentStandard;
        config->num_decoders = p.decoders;
        config->num_spot_monitors = p.spotMonitors;
        config->num_encoders = p.encoders;
        config->num_audio_out_ports = p.audioOutPorts;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::GetFirmwareVersion(uint32_t board, tvlo_firmware_ver_t* version)
{
    return OnBoard(board, "tvlo_get_firmware_version", [&](BoardState& b) {
        if (!version)
            return TVLO_ERR_NULL_POINTER;
        *version = b.setup.profile.firmware;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::SetDateTime(uint32_t board, int64_t seconds)
{
    return OnBoard(board, "tvlo_set_date_time", [&](BoardState& b) {
        // Stored as given; no connection is needed.
        b.dateTime = seconds;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::EnableTemperatureSignal(uint32_t board)
{
    return OnBoard(board, "tvlo_enable_temperature_signal", [&](BoardState& b) {
        b.temperatureOn = true;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::Disconnect(uint32_t board)
{
    return OnBoard(board, "tvlo_board_disconnect", [&](BoardState& b) {
        // A second disconnect is refused here, after the fault check, and leaves the state
        // unchanged.
        if (!b.connected)
            return TVLO_ERR_NOT_CONNECTED;
        b.connected = false;
        b.temperatureOn = false;
        // Frames still held keep their pixels; only the channels go.
        for (auto it = m_channels.begin(); it != m_channels.end();)
            it = it->second.board == board ? m_channels.erase(it) : std::next(it);
        // ReleaseFrame still accepts frames of the erased channels; it just finds no channel to
        // count down.
        return TVLO_ERR_NONE;
    });
}

// ---- Channels ----------------------------------------------------------

tvlo_err_t Machine::CreateChannel(const tvlo_chan_def_t* def, const tvlo_video_params_t* params,
                                  tvlo_chan_handle_t* handle)
{
    // def may be NULL here, so the delay lookup guards it; the NULL is reported only after the
    // lock is taken.
    DelayCall("tvlo_create_chan_ex", [&] { return def ? FindBoard(def->board_index) : nullptr; });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!def)
        return TVLO_ERR_NULL_POINTER;
    BoardState* b = FindBoard(def->board_index);
    if (!b)
        return TVLO_ERR_INVALID_BOARD;
    // Refusals come in this order: a NULL def, an unknown board, a scripted fault, NULL outputs, a
    // board not connected, and an input beyond the board's video inputs.
    if (tvlo_err_t fault = BoardFault(*b, "tvlo_create_chan_ex"))
        return fault;
    if (!params || !handle)
        return TVLO_ERR_NULL_POINTER;
    if (!b->connected)
        return TVLO_ERR_NOT_CONNECTED;
    // On the four-input board, for example, chan_num 4 or more is refused.
    if (int32_t(def->chan_num) >= b->setup.profile.videoInputs)
        return TVLO_ERR_INVALID_PARAM;
    const tvlo_chan_handle_t h = NewHandle();
    // The map owns the channel, and *handle is written only after it is stored, so every refusal
    // leaves the caller's handle untouched.
    m_channels.emplace(h, Channel{h,
                                  def->board_index,
                                  def->chan_num,
                                  false,
                                  1,
                                  0,
                                  {},
                                  0,
                                  0,
                                  ChannelPictures(def->chan_num)});
    *handle = h;
    return TVLO_ERR_NONE;
}

tvlo_err_t Machine::ReadRegister(tvlo_chan_handle_t handle, uint8_t unit, uint8_t address,
                                 uint16_t* value)
{
    return OnChannel(handle, "tvlo_read_register", [&](Channel& c, BoardState& b) {
        if (!value)
            return TVLO_ERR_NULL_POINTER;
        // Only units 0 to 3 exist in a group of 16 inputs.
        if (unit > 3)
            return TVLO_ERR_INVALID_PARAM;
        // Each group of 16 inputs has four units of four inputs; register 0x?E
        // of a unit is the detection register of input ? of that unit.
        *value = 0;
        // The high nibble picks the input within the unit. For a channel on input 18, unit 1 with
        // address 0x2E gives input 16 + 4 + 2 = 22; address 0x4E gives inUnit 4 and reads 0.
        const uint32_t inUnit = address >> 4;
        const uint32_t input = c.input / 16 * 16 + unit * 4u + inUnit;
        // Any other address, or an input the board lacks, reads 0 with success.
        if ((address & 0x0F) == 0x0E && inUnit < 4 && int32_t(input) < b.setup.profile.videoInputs)
            *value = HasVideo(b, input) ? REGISTER_VIDEO : REGISTER_NO_VIDEO;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::StreamRawVideo(tvlo_chan_handle_t handle, uint32_t decimation,
                                   uint8_t streamParam, uint32_t on)
{
    return OnChannel(handle, "tvlo_stream_raw_video", [&](Channel& c, BoardState&) {
        // Turning a stream off needs no valid decimation and is also accepted on a channel that is
        // not streaming.
        if (!on) {
            c.streaming = false;
            return TVLO_ERR_NONE;
        }
        if (!IsSizeCode(decimation))
            return TVLO_ERR_INVALID_PARAM;
        // Only a stream that was off restarts the frame clock. Calling again while streaming keeps
        // the count going and just changes the decimation and the parameter.
        if (!c.streaming) {
            c.streamStart = EventThread::Clock::now();
            // With lastFrame at 0, frame 1 is ready as soon as the stream starts.
            c.lastFrame = 0;
        }
        c.streaming = true;
        c.decimation = decimation;
        c.streamParam = streamParam;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::StopChannel(tvlo_chan_handle_t handle)
{
    return OnChannel(handle, "tvlo_stop_chan", [&](Channel& c, BoardState&) {
        c.streaming = false;
        return TVLO_ERR_NONE;
    });
}

uint8_t Machine::ChannelBoard(tvlo_chan_handle_t handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Channel* c = FindChannel(handle);
    // The board index is truncated to 8 bits; 0xFF stands for an unknown handle.
    return c ? uint8_t(c->board) : 0xFF;
}

uint8_t Machine::ChannelInput(tvlo_chan_handle_t handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Channel* c = FindChannel(handle);
    return c ? uint8_t(c->input) : 0xFF;
}

// ---- Frames ------------------------------------------------------------

tvlo_err_t Machine::GetFrame(tvlo_chan_handle_t handle, uint8_t kind, uint32_t streamId,
                             tvlo_frame_t** frame)
{
    // Clearing the output before OnChannel means every refusal leaves *frame NULL, including an
    // unknown handle or a scripted fault.
    if (frame)
        *frame = nullptr;
    return OnChannel(handle, "tvlo_get_frame", [&](Channel& c, BoardState& b) {
        if (!frame)
            return TVLO_ERR_NULL_POINTER;
        if (kind != TVLO_FRAME_RAW_VIDEO || streamId != 0)
            return TVLO_ERR_INVALID_PARAM;
        if (!c.streaming)
            return TVLO_ERR_NOT_STREAMING;
        if (!HasVideo(b, c.input))
            return TVLO_ERR_NO_VIDEO;
        // The cap counts the frames taken from this channel and not yet released.
        if (c.outstanding >= MAX_OUTSTANDING_FRAMES_PER_CHANNEL)
            return TVLO_ERR_FAILED;
        const uint32_t width = FrameWidth(b.currentStandard, c.decimation);
        const uint32_t height = FrameHeight(b.currentStandard, c.decimation);
        // A standard and decimation with no known size are refused as a wrong standard.
        if (width == 0 || height == 0)
            return TVLO_ERR_WRONG_VSTD;
        // Frame n is ready from (n - 1) / rate seconds after the stream started.
        const double elapsed = Seconds(EventThread::Clock::now() - c.streamStart).count();
        // At a rate of 25 with 0.1 seconds elapsed, 2.5 truncates to 2 and current is 3. Asking
        // again within the same frame period gives the same number and TVLO_ERR_NO_FRAME. A slow
        // caller skips numbers, so successive frames need not have consecutive numbers.
        const uint64_t current = uint64_t(elapsed * FrameRate(b.currentStandard)) + 1;
        if (current <= c.lastFrame)
            return TVLO_ERR_NO_FRAME;
        c.lastFrame = current;

        // m_frames owns the frame. The raw pointer given out is its key and stays valid until
        // ReleaseFrame erases it.
        auto f = std::make_unique<tvlo_frame>();
        f->id = g_nextFrameId.fetch_add(1);
        f->board = c.board;
        f->channel = handle;
        f->buffer = c.pictures.NextFrame(width, height, current);
        *frame = f.get();
        m_frames.emplace(f.get(), std::move(f));
        ++c.outstanding;
        ++g_framesObtained;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::GetYuvPlanes(tvlo_frame_t* frame, uint8_t** y, uint8_t** u, uint8_t** v,
                                 uint64_t* width, uint64_t* height, uint64_t* stride)
{
    DelayCall("tvlo_get_yuv_planes", [&] { return BoardOfFrame(frame); });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!frame)
        return TVLO_ERR_NULL_POINTER;
    if (!m_frames.count(frame))
        return TVLO_ERR_INVALID_FRAME;
    // Membership was just checked, and the frame's board index came from its channel, so m_boards
    // is indexed directly.
    if (tvlo_err_t fault = BoardFault(m_boards[frame->board], "tvlo_get_yuv_planes"))
        return fault;
    // The fault is taken before the output checks, as in OnBoard.
    if (!y || !u || !v || !width || !height || !stride)
        return TVLO_ERR_NULL_POINTER;
    // The planes point into the frame's buffer. The stride given equals the width, so each row
    // follows the previous one with no padding.
    Picture& pixels = frame->buffer->Pixels();
    *y = pixels.Y();
    *u = pixels.U();
    *v = pixels.V();
    *width = pixels.width;
    *height = pixels.height;
    *stride = pixels.width;
    return TVLO_ERR_NONE;
}

tvlo_err_t Machine::ReleaseFrame(tvlo_frame_t* frame)
{
    DelayCall("tvlo_release_frame", [&] { return BoardOfFrame(frame); });
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!frame)
        return TVLO_ERR_NULL_POINTER;
    auto it = m_frames.find(frame);
    if (it == m_frames.end())
        return TVLO_ERR_INVALID_FRAME;
    // A scripted fault leaves the frame held, so the caller can release it again.
    if (tvlo_err_t fault = BoardFault(m_boards[frame->board], "tvlo_release_frame"))
        return fault;
    // The channel may be gone after a Disconnect; then there is no count to lower.
    if (Channel* c = FindChannel(frame->channel))
        --c->outstanding;
    // After this, the same pointer gives TVLO_ERR_INVALID_FRAME, so a second release is refused.
    m_frames.erase(it);
    ++g_framesReleased;
    return TVLO_ERR_NONE;
}

uint64_t Machine::FrameId(const tvlo_frame_t* frame)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_frames.find(frame);
    // 0 for a pointer that is not a held frame, since ids start at 1.
    return it == m_frames.end() ? 0 : it->second->id;
}

// ---- Sensors and relays ------------------------------------------------

tvlo_err_t Machine::GetSensors(uint32_t board, uint32_t* mapA, uint32_t* mapB)
{
    return OnBoard(board, "tvlo_get_sensors", [&](BoardState& b) {
        if (!mapA || !mapB)
            return TVLO_ERR_NULL_POINTER;
        *mapA = b.sensorMapA;
        *mapB = b.sensorMapB;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::ConfigSensors(uint32_t board, uint32_t mapA, uint32_t mapB)
{
    return OnBoard(board, "tvlo_config_sensors", [&](BoardState& b) {
        // The maps are stored as given, without checking them against the board's sensors.
        b.sensorMapA = mapA;
        b.sensorMapB = mapB;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::GetSensorStates(uint32_t board, uint32_t* states)
{
    return OnBoard(board, "tvlo_get_sensor_states", [&](BoardState& b) {
        if (!states)
            return TVLO_ERR_NULL_POINTER;
        *states = b.sensorStates;
        return TVLO_ERR_NONE;
    });
}

tvlo_err_t Machine::TriggerRelay(uint32_t board, uint32_t relay, uint32_t on)
{
    return OnBoard(board, "tvlo_trigger_relay", [&](BoardState& b) {
        // The check against 32 keeps 1u << relay within the width of the shift. Turning relay 2 on
        // sets bit 0x4, and turning it off clears that bit.
        if (relay >= 32 || int64_t(relay) >= b.setup.profile.relays)
            return TVLO_ERR_INVALID_PARAM;
        if (on)
            b.relayStates |= 1u << relay;
        else
            b.relayStates &= ~(1u << relay);
        return TVLO_ERR_NONE;
    });
}

// ---- Inspection --------------------------------------------------------

int64_t Machine::RelayStates(uint32_t board)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const BoardState* b = FindBoard(board);
    // -1 tells an unknown board apart from a board with no relay on.
    return b ? b->relayStates : -1;
}

int Machine::ChannelStreaming(tvlo_chan_handle_t handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Channel* c = FindChannel(handle);
    // 1 or 0 for a known channel, -1 for an unknown handle.
    return c ? c->streaming : -1;
}

int Machine::BoardConnected(uint32_t board)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const BoardState* b = FindBoard(board);
    return b ? b->connected : -1;
}

int Machine::ChannelCount(uint32_t board)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!FindBoard(board))
        return -1;
    // Counts the open channels of that board: a known board with none gives 0, and an unknown
    // board gives -1.
    return int(std::count_if(m_channels.begin(), m_channels.end(),
                             [board](const auto& entry) { return entry.second.board == board; }));
}

} // namespace tvlo
