#include "fault_rules.h"

#include <cstring>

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
    for (const CallName& c : CALLS)
        if (name == c.name)
            return &c;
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
    for (FaultRule& rule : rules) {
        if (rule.remaining == 0 || rule.call != call)
            continue;
        if (rule.remaining > 0)
            --rule.remaining;
        FaultAction action;
        action.kind = rule.throws ? FaultAction::Throw : FaultAction::Fail;
        action.code = rule.code;
        return action;
    }
    return FaultAction{};
}

InjectedException::InjectedException(const char* call)
    : std::runtime_error(std::string("simulated exception in ") + call)
{}

} // namespace tvlo
