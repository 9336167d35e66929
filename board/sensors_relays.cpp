// sensors_relays.cpp - a board's input triggers (sensors) and alarm outputs
// (relays): the state bits it holds, and reading and configuring the sensor
// maps during bring-up.
#include "talvero_board.h"

#include <algorithm>

#include <wx/intl.h>

#include "board_step.h"
#include "debug_log.h"
#include "sdk_call.h"

namespace {

bool IsStateIndex(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}

} // namespace

void TalveroBoard::SetSensorState(int32_t index, bool state)
{
    if (IsStateIndex(index, MAX_SENSORS))
        m_sensorStates.set(static_cast<size_t>(index), state);
}

bool TalveroBoard::GetSensorState(int32_t index) const
{
    return IsStateIndex(index, MAX_SENSORS) && m_sensorStates.test(static_cast<size_t>(index));
}

void TalveroBoard::SetRelayState(int32_t index, bool state)
{
    if (IsStateIndex(index, MAX_RELAYS))
        m_relayStates.set(static_cast<size_t>(index), state);
}

bool TalveroBoard::GetRelayState(int32_t index) const
{
    return IsStateIndex(index, MAX_RELAYS) && m_relayStates.test(static_cast<size_t>(index));
}

// Sensors beyond the 16 state bits keep no state.
void TalveroBoard::ApplySensorStateMap(uint32_t map)
{
    const int32_t count = std::min<int32_t>(m_numSensors, MAX_SENSORS);
    for (int32_t i = 0; i < count; ++i)
        SetSensorState(i, (map >> i) & 1u);
}

// A map has a bit for each of the first 32 sensors.
void TalveroBoard::SetAllSensorBits(SensorMap which)
{
    uint32_t& map = which == SensorMap::A ? m_sensorMapA : m_sensorMapB;
    const int32_t count = std::min<int32_t>(m_numSensors, SENSOR_MAP_BITS);
    for (int32_t i = 0; i < count; ++i)
        map |= 1u << i;
}

void TalveroBoard::ReadSensors()
{
    const uint32_t board = static_cast<uint32_t>(m_boardIndex);
    const tvlo_err_t result =
        SdkCall([&] { return tvlo_get_sensors(board, &m_sensorMapA, &m_sensorMapB); });
    if (result == TVLO_ERR_NONE && m_sensorMapA != 0)
        return;

    // No usable map A: watch every sensor and write the maps back.
    SetAllSensorBits(SensorMap::A);
    SetAllSensorBits(SensorMap::B);
    LogNewSdkError(result, wxString::Format(_("Talvero Board %d: tvlo_get_sensors"), m_boardIndex));
    ConfigureSensors();
}

void TalveroBoard::ConfigureSensors()
{
    const uint32_t board = static_cast<uint32_t>(m_boardIndex);
    LoggedSdkCall(wxString::Format(_("Talvero Board %d: tvlo_config_sensors"), m_boardIndex),
                  [&] { return tvlo_config_sensors(board, m_sensorMapA, m_sensorMapB); });

    uint32_t states = 0;
    SdkCall([&] { return tvlo_get_sensor_states(board, &states); });
    ApplySensorStateMap(states);
}
