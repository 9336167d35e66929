// Inspection hooks for tests (tvlo_sim.h).
#include "tvlo_sim.h"

#include "machine.h"

using tvlo::CurrentMachine;
using tvlo::Machine;

namespace {

// What the running machine answers, or -1 when none runs.
template <typename Result, typename Key>
Result AskMachine(Result (Machine::*query)(Key), Key key)
{
    // Holding this shared_ptr keeps the machine alive until the query returns.
    std::shared_ptr<Machine> machine = CurrentMachine();
    // The -1 converts to Result, so both the int and the int64_t hooks report "no machine" as -1.
    return machine ? ((*machine).*query)(key) : -1;
}

} // namespace

int64_t tvlo_sim_frames_obtained(void)
{
    return tvlo::g_framesObtained.load();
}

int64_t tvlo_sim_frames_released(void)
{
    return tvlo::g_framesReleased.load();
}

int64_t tvlo_sim_frames_outstanding(void)
{
    // The two counters are loaded one after the other, not as one snapshot, so a frame obtained or
    // released between the loads can shift the result by one.
    return tvlo::g_framesObtained.load() - tvlo::g_framesReleased.load();
}

int64_t tvlo_sim_relay_states(uint32_t board)
{
    return AskMachine(&Machine::RelayStates, board);
}

int tvlo_sim_board_connected(uint32_t board)
{
    return AskMachine(&Machine::BoardConnected, board);
}

int tvlo_sim_channel_count(uint32_t board)
{
    return AskMachine(&Machine::ChannelCount, board);
}

int tvlo_sim_channel_streaming(tvlo_chan_handle_t handle)
{
    return AskMachine(&Machine::ChannelStreaming, handle);
}
