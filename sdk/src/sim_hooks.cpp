// Inspection hooks for tests (tvlo_sim.h).
#include "tvlo_sim.h"

#include "machine.h"

using tvlo::CurrentMachine;
using tvlo::Machine;

int64_t tvlo_sim_frames_obtained(void) { return tvlo::g_framesObtained.load(); }

int64_t tvlo_sim_frames_released(void) { return tvlo::g_framesReleased.load(); }

int64_t tvlo_sim_frames_outstanding(void) {
    return tvlo::g_framesObtained.load() - tvlo::g_framesReleased.load();
}

int64_t tvlo_sim_relay_states(uint32_t board) {
    std::shared_ptr<Machine> machine = CurrentMachine();
    return machine ? machine->RelayStates(board) : -1;
}

int tvlo_sim_board_connected(uint32_t board) {
    std::shared_ptr<Machine> machine = CurrentMachine();
    return machine ? machine->BoardConnected(board) : -1;
}

int tvlo_sim_channel_count(uint32_t board) {
    std::shared_ptr<Machine> machine = CurrentMachine();
    return machine ? machine->ChannelCount(board) : -1;
}

int tvlo_sim_channel_streaming(tvlo_chan_handle_t handle) {
    std::shared_ptr<Machine> machine = CurrentMachine();
    return machine ? machine->ChannelStreaming(handle) : -1;
}
