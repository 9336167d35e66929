// sdk_callbacks.h - the notification callbacks the program hands the board
// library, and the temperature text helpers they use.
//
// The library calls the three callbacks on threads of its own. They touch no
// window and no board object: each formats what it needs and posts it on the
// message bus, and the main window handles it on the GUI thread
// (Mainframe::OnBoardEvent).
#ifndef TVLO_APP_SDK_CALLBACKS_H
#define TVLO_APP_SDK_CALLBACKS_H

#include <cstdint>

#include <wx/string.h>

#include "tvlo_sdk.h"

// A core temperature of this many degrees Celsius or more puts "WARNING: "
// in front of both temperature texts of a signal.
constexpr uint32_t TEMPERATURE_WARNING_C = 85;

// The library calls them from its C code, which no exception may unwind
// through: a notification that cannot be formatted or posted (no memory left)
// is dropped.

// Signals: errors, PCI congestion and temperatures. `info` may be NULL.
void OnSdkSignal(uint32_t board_index, const tvlo_signal_info_t* info) noexcept;

// Video alarms: video detected or lost on a channel; other kinds are ignored.
void OnSdkVideoAlarm(tvlo_chan_handle_t handle, uint32_t alarm_kind, uint32_t alarm_data) noexcept;

// Sensor (input trigger) states of a board: bit i is sensor i.
void OnSdkSensors(uint32_t board_index, uint32_t sensor_state_map) noexcept;

// Waits until no call of the three callbacks above is running, for at most
// a second. Once the library has been handed other callbacks, a call that
// began before may still post; after the wait, nothing more comes.
void WaitForRunningSdkCallbacks();

// The core temperature text of a temperature signal: "63.5°C / 146.3°F" for
// 63 degrees and 5 decimals, with "WARNING: " in front from the warning level
// on.
wxString CoreTemperatureText(uint32_t degrees, uint32_t decimals);

// The Fahrenheit text ("146.3°F") of the number at the start of a Celsius
// text ("63.5°C"); a text without a number reads as 0. The number is read and
// written in the C locale whatever the process locale is.
wxString FahrenheitText(const wxString& celsius);

#endif // TVLO_APP_SDK_CALLBACKS_H
