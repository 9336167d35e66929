/*
 * Looks up library call names and hands out scripted fault and delay rules. CALLS lists each
 * function by name, with whether it returns a tvlo_err_t; IsLibraryCall and ReturnsErrorCode
 * search it. TakeFault and TakeDelay share TakeRule, which picks the first matching rule in vector
 * order and counts down its uses. They then turn that rule into a fault action or a number of
 * seconds.
 */
#include "fault_rules.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace tvlo {
namespace {

struct CallName {
    const char* name;
    bool returnsErrorCode;
};

const CallName CALLS[] = {
    {"tvlo_get_error_text", false},
    {"tvlo_sdk_init", true},
    {"tvlo_sdk_close", true},
    {"tvlo_get_board_count", false},
    {"tvlo_get_sdk_settings", true},
    {"tvlo_set_sdk_settings", true},
    {"tvlo_get_pci_attrib", true},
    {"tvlo_upgrade_firmware", true},
    {"tvlo_get_supported_vstd", true},
    {"tvlo_board_connect_ex", true},
    {"tvlo_get_board_attributes", true},
    {"tvlo_get_board_config", true},
    {"tvlo_get_firmware_version", true},
    {"tvlo_set_date_time", true},
    {"tvlo_enable_temperature_signal", true},
    {"tvlo_board_disconnect", true},
    {"tvlo_get_video_width", false},
    {"tvlo_get_video_height", false},
    {"tvlo_get_vstd_stream_param", false},
    {"tvlo_create_chan_ex", true},
    {"tvlo_read_register", true},
    {"tvlo_stream_raw_video", true},
    {"tvlo_stop_chan", true},
    {"tvlo_get_chan_board_index", false},
    {"tvlo_get_chan_num", false},
    {"tvlo_get_frame", true},
    {"tvlo_get_yuv_planes", true},
    {"tvlo_release_frame", true},
    {"tvlo_get_sensors", true},
    {"tvlo_config_sensors", true},
    {"tvlo_get_sensor_states", true},
    {"tvlo_trigger_relay", true},
    {"tvlo_set_sensor_callback", false},
    {"tvlo_set_video_alarm_callback", false},
    {"tvlo_set_signals_callback", false},
};

const CallName* Find(const std::string& name)
{
    // Linear search comparing the text of each name; null for a name not in CALLS.
    for (const CallName& c : CALLS)
        if (name == c.name)
            return &c;
    return nullptr;
}

// The first rule for `call` that still has uses left, with one use taken;
// null when none applies.
template <typename Rule>
const Rule* TakeRule(std::vector<Rule>& rules, const char* call)
{
    for (Rule& rule : rules) {
        // A rule at zero uses is spent. A negative count is never lowered, so such a rule matches
        // on every call.
        if (rule.remaining == 0 || rule.call != call)
            continue;
        if (rule.remaining > 0)
            --rule.remaining;
        return &rule;
    }
    return nullptr;
}

} // namespace

bool IsLibraryCall(const std::string& name)
{
    return Find(name) != nullptr;
}

bool ReturnsErrorCode(const std::string& name)
{
    const CallName* c = Find(name);
    return c && c->returnsErrorCode;
}

FaultAction TakeFault(std::vector<FaultRule>& rules, const char* call)
{
    FaultAction action;
    if (const FaultRule* rule = TakeRule(rules, call)) {
        // A rule that does not throw gives Fail with its code. If that code is TVLO_ERR_NONE the
        // caller sees success, though a use was still taken.
        action.kind = rule->throws ? FaultAction::Throw : FaultAction::Fail;
        action.code = rule->code;
    }
    return action;
}

std::optional<double> TakeDelay(std::vector<DelayRule>& rules, const char* call)
{
    if (const DelayRule* rule = TakeRule(rules, call))
        return rule->seconds;
    return std::nullopt;
}

void SleepFor(std::optional<double> seconds)
{
    // The fractional seconds go straight to sleep_for; 0.25, for example, sleeps a quarter of a
    // second.
    if (seconds)
        std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
}

// The message names the call, for example "simulated exception in tvlo_get_frame".
InjectedException::InjectedException(const char* call)
    : std::runtime_error(std::string("simulated exception in ") + call)
{}

} // namespace tvlo
