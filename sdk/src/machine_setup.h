// What a simulated machine is built from: the default machine or a scenario
// file both produce a MachineSetup; the running Machine never reads XML.
#ifndef TVLO_SDK_MACHINE_SETUP_H
#define TVLO_SDK_MACHINE_SETUP_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tvlo_sdk.h"

namespace tvlo {

// A scripted failure: the next `remaining` calls of `call` fail with `code`
// (or throw); remaining < 0 means every call.
struct FaultRule {
    std::string call;
    bool throws = false;
    tvlo_err_t code = TVLO_ERR_FAILED;
    int64_t remaining = -1;
};

// A scripted delay: the next `remaining` calls of `call` sleep `seconds`
// before they do their work; remaining < 0 means every call.
struct DelayRule {
    std::string call;
    double seconds = 0;
    int64_t remaining = -1;
};

enum class EventKind { Signal, VideoLost, VideoDetected, Sensors };

// A scripted notification, `at` seconds after init, repeated every `every`
// seconds when every > 0.
struct ScenarioEvent {
    double at = 0;
    double every = 0;
    EventKind kind = EventKind::Signal;
    tvlo_signal_info_t signal{}; // kind Signal
    bool withRecord = true;      // kind Signal: false hands the callback NULL
    uint32_t dataStep = 0;       // kind Signal: added to signal_data at each firing
    uint32_t channel = 0;        // kinds VideoLost, VideoDetected: input number
    uint32_t sensorMap = 0;      // kind Sensors: the new states
    uint32_t sensorToggle = 0;   // kind Sensors: when not 0, XORed into the states instead
};

// Everything fixed about one board.
struct BoardProfile {
    uint32_t slot = 3;
    uint16_t vendorId = 0x1D5A;
    uint16_t deviceId = 0x0202;
    uint16_t subVendorId = 0x1D5A;
    uint16_t subId = 0x0001;
    uint32_t boardType = 0x18A20002;
    std::string serial = "SN0001";
    uint32_t revision = 2;
    int32_t videoInputs = 16;
    int32_t audioInputs = 16;
    int32_t audioOutPorts = 1;
    int32_t sensors = 8;
    int32_t relays = 4;
    int32_t decoders = 0;
    int32_t encoders = 16;
    int32_t spotMonitors = 1;
    uint32_t standards = 0x00C3;
    std::optional<uint32_t> reportedStandard; // config reports this instead of the connected one
    tvlo_firmware_ver_t firmware{5, 2, 1, 0, 4180, 2026, 3, 7, 1, 4, {0, 0}};
    uint64_t videoPresent = 0xFFF; // bit i: input i has video at start
    uint32_t sensorMapA = 0;       // what tvlo_get_sensors reports
    uint32_t sensorMapB = 0;
    uint32_t sensorStates = 0;
    // The temperature signal sent every few seconds once enabled; absent on
    // scenario boards without coreTemp.
    std::optional<uint32_t> coreTemp = 60;
    uint32_t coreTempDecimals = 0;
    uint8_t boardTemp = 45;
    uint32_t fanStatus = 0x00010001;
};

struct BoardSetup {
    BoardProfile profile;
    std::vector<FaultRule> faults;
    std::vector<DelayRule> delays;
    std::vector<ScenarioEvent> events;
};

struct MachineSetup {
    tvlo_err_t initError = TVLO_ERR_NONE;
    std::optional<int32_t> boardCount; // overrides the number of boards
    std::vector<BoardSetup> boards;
    std::vector<FaultRule> globalFaults;
    std::vector<DelayRule> globalDelays;
    // Codes whose text differs from the library's usual one.
    std::map<tvlo_err_t, std::string> errorTexts;
    // The default machine keeps itself busy: temperatures wander, sensors
    // change and one input per board loses and regains video. Scenario
    // machines do only what the file says.
    bool livelyActivity = false;
};

// The three-board machine used when no scenario file is named.
MachineSetup DefaultMachine();

} // namespace tvlo

#endif
