// Raw frames: rate, size, pictures, and the obtain/release bookkeeping.
#include <cstring>

#include "sdk_test_support.h"

namespace sdktest {
namespace {

// Outputs of tvlo_get_yuv_planes. They start at null and zero, so a failed lookup leaves values
// that the size checks cannot mistake for a real frame.
struct Planes {
    uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    uint64_t width = 0, height = 0, stride = 0;
};

class FramesTest : public SdkTest {
protected:
    // Board 0 connected with `standard`, one channel on `input` streaming.
    tvlo_chan_handle_t StreamingChannel(uint32_t standard, uint32_t input = 0,
                                        uint32_t decimation = 1)
    {
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
        EXPECT_EQ(TVLO_ERR_NONE, Connect(0, standard));
        const tvlo_chan_handle_t handle = CreateChannel(0, input);
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(handle, decimation, 25, 1));
        return handle;
    }

    // Waits for the channel's next frame.
    static tvlo_frame_t* NextFrame(tvlo_chan_handle_t handle)
    {
        // Polls until tvlo_get_frame succeeds. If the wait gives up, frame is still null, which
        // callers check with ASSERT_NE.
        tvlo_frame_t* frame = nullptr;
        WaitFor([&] {
            return tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, &frame) == TVLO_ERR_NONE;
        });
        return frame;
    }

    // A failed lookup is recorded and returns the zeroed Planes, so later comparisons fail instead
    // of reading through null pointers.
    static Planes PlanesOf(tvlo_frame_t* frame)
    {
        Planes p;
        EXPECT_EQ(TVLO_ERR_NONE,
                  tvlo_get_yuv_planes(frame, &p.y, &p.u, &p.v, &p.width, &p.height, &p.stride));
        return p;
    }
};

TEST_F(FramesTest, NewFramesComeAtTheStandardsRate)
{
    struct Case {
        uint32_t standard;
        double rate;
    };
    // PAL is expected at 25 frames per second and NTSC at 30. The channel is opened afresh for
    // each standard.
    for (const Case& c : {Case{TVLO_VSTD_D1_PAL, 25}, Case{TVLO_VSTD_D1_NTSC, 30}}) {
        SCOPED_TRACE(c.standard);
        const tvlo_chan_handle_t handle = StreamingChannel(c.standard);
        int frames = 0;
        // In a 500 ms window the ideal counts are 12.5 frames for PAL and 15 for NTSC.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) {
            tvlo_frame_t* frame = nullptr;
            const tvlo_err_t r = tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, &frame);
            if (r == TVLO_ERR_NONE) {
                ++frames;
                // Each frame is released at once so the count of held frames never builds up.
                // FramesHeldTooLongStopTheChannel shows that eight held frames stop delivery.
                EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(frame));
            }
            else {
                // Between frame times the only accepted failure is NO_FRAME, and it must also
                // clear the out pointer.
                EXPECT_EQ(TVLO_ERR_NO_FRAME, r);
                EXPECT_EQ(nullptr, frame);
            }
            // A 1 ms poll is far shorter than a 40 ms or 33 ms frame period, so no frame is missed
            // by sleeping.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Loose bounds: the count shows the rate, not the scheduler's mood.
        EXPECT_GE(frames, int(c.rate * 0.5 * 0.5));
        // Worked bounds: for PAL, int(6.25)=6 is the minimum and int(18.75)+2=20 the maximum. For
        // NTSC, int(7.5)=7 and int(22.5)+2=24.
        EXPECT_LE(frames, int(c.rate * 0.5 * 1.5) + 2);
        // Closing ends the iteration so the next StreamingChannel call can init and connect with
        // the other standard.
        tvlo_sdk_close();
    }
}

TEST_F(FramesTest, PlanesHaveTheSizeTheLibraryReports)
{
    // Each decimation gets a fresh library on input 3 of a 4CIF NTSC connection.
    for (uint32_t decimation : {1u, 2u, 4u}) {
        SCOPED_TRACE(decimation);
        const tvlo_chan_handle_t handle = StreamingChannel(TVLO_VSTD_4CIF_NTSC, 3, decimation);
        tvlo_frame_t* frame = NextFrame(handle);
        ASSERT_NE(nullptr, frame);
        const Planes p = PlanesOf(frame);
        // The expected sizes come from the library's own size functions, so the test holds
        // whatever sizes those return for each decimation.
        EXPECT_EQ(tvlo_get_video_width(TVLO_VSTD_4CIF_NTSC, decimation), p.width);
        EXPECT_EQ(tvlo_get_video_height(TVLO_VSTD_4CIF_NTSC, decimation, 1), p.height);
        // Stride equal to width means rows are packed with no padding.
        EXPECT_EQ(p.width, p.stride);
        // The planes follow one another without gaps.
        EXPECT_EQ(p.y + p.width * p.height, p.u);
        EXPECT_EQ(p.u + p.width * p.height / 4, p.v);
        // Touch every byte, so that a short buffer shows under the sanitizers.
        uint64_t sum = 0;
        // Reading width*height*3/2 bytes through y covers all three planes, which is only valid
        // because the checks above proved they are contiguous.
        for (uint64_t i = 0; i < p.width * p.height * 3 / 2; ++i)
            sum += p.y[i];
        EXPECT_GT(sum, 0u);
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(frame));
        tvlo_sdk_close();
    }
}

// Inputs 0 and 1 of one board must give different pictures, and consecutive frames of one input
// nearly the same picture.
TEST_F(FramesTest, PicturesDifferPerChannelAndMoveALittle)
{
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_sdk_init());
    ASSERT_EQ(TVLO_ERR_NONE, Connect(0, TVLO_VSTD_4CIF_PAL));
    const tvlo_chan_handle_t a = CreateChannel(0, 0), b = CreateChannel(0, 1);
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(a, 1, 25, 1));
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(b, 1, 25, 1));
    // first is still held while second is drawn, so comparing them checks that a held frame's
    // pixels are not overwritten.
    tvlo_frame_t* first = NextFrame(a);
    tvlo_frame_t* second = NextFrame(a);
    tvlo_frame_t* other = NextFrame(b);
    ASSERT_TRUE(first && second && other);
    const Planes p1 = PlanesOf(first), p2 = PlanesOf(second), q = PlanesOf(other);
    // Both channels share standard and decimation, so p1's size is taken as the size of all three
    // frames.
    const size_t bytes = p1.width * p1.height * 3 / 2;
    size_t moved = 0, differs = 0;
    for (size_t i = 0; i < bytes; ++i) {
        // Each term counts one byte position whose value differs.
        moved += p1.y[i] != p2.y[i];
        differs += p1.y[i] != q.y[i];
    }
    // Something moves between two frames, but only a small part; a frame
    // still held keeps its own pixels while the next one is drawn.
    EXPECT_GT(moved, 0u);
    // Consecutive frames may differ in under a tenth of the bytes. The two inputs must differ in
    // over a quarter of them.
    EXPECT_LT(moved, bytes / 10);
    EXPECT_GT(differs, bytes / 4);
    for (tvlo_frame_t* f : {first, second, other})
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(f));
}

TEST_F(FramesTest, EveryFrameIsReleasedExactlyOnce)
{
    const tvlo_chan_handle_t handle = StreamingChannel(TVLO_VSTD_D1_PAL);
    tvlo_frame_t* frame = NextFrame(handle);
    ASSERT_NE(nullptr, frame);
    // One frame obtained and none released gives one outstanding.
    EXPECT_EQ(1, tvlo_sim_frames_outstanding());
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(frame));
    // After release the pointer is no longer a known frame, so a second release and a plane lookup
    // are both rejected. The same variables serve as several outputs because only the result is
    // checked.
    EXPECT_EQ(TVLO_ERR_INVALID_FRAME, tvlo_release_frame(frame));
    uint8_t* y;
    uint64_t size;
    EXPECT_EQ(TVLO_ERR_INVALID_FRAME, tvlo_get_yuv_planes(frame, &y, &y, &y, &size, &size, &size));
    int stranger = 0;
    // A pointer the library never handed out gets INVALID_FRAME, while null gets its own
    // NULL_POINTER code.
    EXPECT_EQ(TVLO_ERR_INVALID_FRAME,
              tvlo_release_frame(reinterpret_cast<tvlo_frame_t*>(&stranger)));
    EXPECT_EQ(TVLO_ERR_NULL_POINTER, tvlo_release_frame(nullptr));
    // Rejected releases are not counted, so the totals stay at one each.
    EXPECT_EQ(1, tvlo_sim_frames_obtained());
    EXPECT_EQ(1, tvlo_sim_frames_released());
    EXPECT_EQ(0, tvlo_sim_frames_outstanding());
}

TEST_F(FramesTest, FramesHeldTooLongStopTheChannel)
{
    const tvlo_chan_handle_t handle = StreamingChannel(TVLO_VSTD_D1_NTSC);
    std::vector<tvlo_frame_t*> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(NextFrame(handle));
    // The eight frames are all still held.
    ASSERT_EQ(8, tvlo_sim_frames_outstanding());
    // An NTSC frame period is about 33 ms, so 50 ms makes a frame due. The FAILED result therefore
    // comes from the held frames, not from timing, which would give NO_FRAME.
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a new frame is due
    tvlo_frame_t* frame = nullptr;
    EXPECT_EQ(TVLO_ERR_FAILED, tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, &frame));
    // Releasing one held frame lets the due frame be taken right away.
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(held.back()));
    held.pop_back();
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, &frame));
    held.push_back(frame);
    // Frames outlive their channel's board connection.
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_board_disconnect(0));
    for (tvlo_frame_t* f : held)
        EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(f));
    EXPECT_EQ(0, tvlo_sim_frames_outstanding());
}

TEST_F(FramesTest, GetFrameFailsFastWhenThereIsNothingToShow)
{
    const tvlo_chan_handle_t handle = StreamingChannel(TVLO_VSTD_D1_PAL);
    // Input 12 is streamed but has no video, so tvlo_get_frame reports NO_VIDEO.
    const tvlo_chan_handle_t dark = CreateChannel(0, 12); // board 0 has video on inputs 0..11
    ASSERT_EQ(TVLO_ERR_NONE, tvlo_stream_raw_video(dark, 1, 25, 1));
    // This channel is never streamed, so tvlo_get_frame reports NOT_STREAMING.
    const tvlo_chan_handle_t idle = CreateChannel(0, 1);
    // Between two frame times there is no new frame, and the call says so at
    // once. A new frame may be due right after one was taken (its picture
    // takes a while to draw): take it too, and look again.
    tvlo_frame_t* frame = NextFrame(handle);
    ASSERT_NE(nullptr, frame);
    // A non-null dummy value, so the check that none ends up null proves that NO_FRAME clears the
    // out pointer.
    tvlo_frame_t* none = reinterpret_cast<tvlo_frame_t*>(&frame);
    tvlo_err_t result = TVLO_ERR_NONE;
    // At most five tries. The loop stops at the first result other than NONE.
    for (int attempt = 0; attempt < 5 && result == TVLO_ERR_NONE; ++attempt) {
        result = tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, &none);
        if (result == TVLO_ERR_NONE) {
            // Extra frames are released right away so they do not count toward the held-frame
            // limit.
            EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(none));
        }
    }
    EXPECT_EQ(TVLO_ERR_NO_FRAME, result);
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(TVLO_ERR_NO_VIDEO, tvlo_get_frame(dark, TVLO_FRAME_RAW_VIDEO, 0, &none));
    EXPECT_EQ(TVLO_ERR_NOT_STREAMING, tvlo_get_frame(idle, TVLO_FRAME_RAW_VIDEO, 0, &none));
    // 0x12 is not an accepted frame kind, so the call reports INVALID_PARAM.
    EXPECT_EQ(TVLO_ERR_INVALID_PARAM, tvlo_get_frame(handle, 0x12, 0, &none));
    EXPECT_EQ(TVLO_ERR_NULL_POINTER, tvlo_get_frame(handle, TVLO_FRAME_RAW_VIDEO, 0, nullptr));
    EXPECT_EQ(TVLO_ERR_NONE, tvlo_release_frame(frame));
}

} // namespace
} // namespace sdktest
