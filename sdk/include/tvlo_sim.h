/*
 * tvlo_sim.h - inspection hooks of the simulated board library, for tests
 * and benchmarks only (the program itself never includes this file).
 * None of these calls is journaled. Counters refer to the machine of the
 * last successful tvlo_sdk_init and stay readable after tvlo_sdk_close.
 */
#ifndef TVLO_SIM_H
#define TVLO_SIM_H

#include "tvlo_sdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Frames obtained with tvlo_get_frame, released, and obtained but not yet
 * released (frames still held at tvlo_sdk_close count as not released). */
TVLO_API int64_t tvlo_sim_frames_obtained(void);
TVLO_API int64_t tvlo_sim_frames_released(void);
TVLO_API int64_t tvlo_sim_frames_outstanding(void);

/* Bit i set: relay i of the board is on. -1: no such board or not running. */
TVLO_API int64_t tvlo_sim_relay_states(uint32_t board);

/* 1: the board is connected, 0: not; -1: no such board or not running. */
TVLO_API int tvlo_sim_board_connected(uint32_t board);

/* Channels the board has now (created and not freed by a disconnect);
 * -1: no such board or not running. */
TVLO_API int tvlo_sim_channel_count(uint32_t board);

/* 1: the channel streams raw video, 0: it does not; -1: no such channel. */
TVLO_API int tvlo_sim_channel_streaming(tvlo_chan_handle_t handle);

#ifdef __cplusplus
}
#endif

#endif /* TVLO_SIM_H */
