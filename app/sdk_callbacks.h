// sdk_callbacks.h - the callbacks the program hands to the board library.
// They run on the library's threads, touch no window and only post on the
// message bus.
#ifndef TVLO_APP_SDK_CALLBACKS_H
#define TVLO_APP_SDK_CALLBACKS_H

#include <cstdint>

#include <wx/string.h>

#include "tvlo_sdk.h"

void OnSdkSignal(uint32_t board_index, const tvlo_signal_info_t* info);
void OnSdkVideoAlarm(tvlo_chan_handle_t handle, uint32_t alarm_kind, uint32_t alarm_data);
void OnSdkSensors(uint32_t board_index, uint32_t sensor_state_map);

// The Fahrenheit text of the number at the start of a Celsius text.
wxString FahrenheitText(const wxString& celsius);

#endif // TVLO_APP_SDK_CALLBACKS_H
