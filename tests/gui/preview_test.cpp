// The preview slots and the preview pass: slot geometry and channel labels,
// what the pass asks of the board library and gives back, and the picture
// it really draws.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "board_window_fixture.h"
#include "gui_test.h"
#include "imgkit.h"
#include "talvero_board.h"
#include "tvlo_sim.h"

using Access = MainframeTestAccess;

// ---------------------------------------------------------------------------
// A spy in front of the library's tvlo_get_yuv_planes: keeps a copy of the
// planes it hands out, and can report another frame size than the real one.

namespace {

struct CapturedFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> y, u, v;
};

struct PlanesSpy {
    std::vector<CapturedFrame> frames;
    std::optional<uint64_t> reportedWidth; // replaces width and stride
    std::optional<uint64_t> reportedHeight;
};

PlanesSpy g_spy;

} // namespace

extern "C" tvlo_err_t tvlo_get_yuv_planes(tvlo_frame_t* frame, uint8_t** y, uint8_t** u,
                                          uint8_t** v, uint64_t* width, uint64_t* height,
                                          uint64_t* stride)
{
    using Real = tvlo_err_t (*)(tvlo_frame_t*, uint8_t**, uint8_t**, uint8_t**, uint64_t*,
                                uint64_t*, uint64_t*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tvlo_get_yuv_planes"));
    const tvlo_err_t result = real(frame, y, u, v, width, height, stride);
    if (result != TVLO_ERR_NONE)
        return result;
    CapturedFrame copy;
    copy.width = int(*width);
    copy.height = int(*height);
    const size_t luma = size_t(*width) * *height;
    copy.y.assign(*y, *y + luma);
    copy.u.assign(*u, *u + luma / 4);
    copy.v.assign(*v, *v + luma / 4);
    g_spy.frames.push_back(std::move(copy));
    if (g_spy.reportedWidth)
        *width = *stride = *g_spy.reportedWidth;
    if (g_spy.reportedHeight)
        *height = *g_spy.reportedHeight;
    return result;
}

namespace {

// What the image kit makes of a frame for a display rectangle.
std::vector<uint8_t> KitPicture(const CapturedFrame& frame, const wxSize& size)
{
    std::vector<uint8_t> rgb(size_t(frame.width) * frame.height * 3);
    EXPECT_EQ(imgkit_yuv420_to_rgb(frame.y.data(), frame.u.data(), frame.v.data(), rgb.data(),
                                   frame.width, frame.height),
              IMGKIT_OK);
    int scratchBytes = 0;
    imgkit_resize_buffer_size(frame.width, frame.height, size.x, size.y, &scratchBytes);
    std::vector<uint8_t> scratch(std::max(scratchBytes, 1));
    std::vector<uint8_t> picture(size_t(size.x) * size.y * 3);
    imgkit_resize_linear_rgb(rgb.data(), frame.width, frame.height, frame.width * 3, picture.data(),
                             size.x, size.y, size.x * 3, scratch.data());
    return picture;
}

wxColour PixelOnScreen(wxWindow* window, int x, int y)
{
    wxClientDC dc(window);
    wxColour colour;
    dc.GetPixel(x, y, &colour);
    return colour;
}

// ---------------------------------------------------------------------------
// Slots of a window without boards.

class SlotTest : public testing::Test {
protected:
    void SetUp() override { m_frame = Access::CreateWithoutDiscovery(); }
    void TearDown() override { Access::Destroy(m_frame); }

    Mainframe* m_frame = nullptr;
};

struct RectCase {
    wxSize client;
    wxRect expected;
};

TEST_F(SlotTest, DisplayRectIsTheWidest4To3BoxAtTheTopCentre)
{
    const RectCase cases[] = {
        {{640, 360}, {80, 0, 480, 360}}, {{640, 480}, {0, 0, 640, 480}},
        {{400, 400}, {0, 0, 400, 300}},  {{401, 300}, {0, 0, 401, 300}},
        {{300, 100}, {84, 0, 132, 100}}, {{0, 0}, {0, 0, 0, 0}},
        {{3, 2}, {0, 0, 3, 0}},
    };
    wxPanel* panel = Access::m_videoPanels(*m_frame)[0].drawingPanel;
    for (const RectCase& c : cases) {
        panel->SetClientSize(c.client);
        ASSERT_EQ(panel->GetClientSize(), c.client);
        EXPECT_EQ(m_frame->DisplayRect(0), c.expected) << c.client.x << " x " << c.client.y;
    }
}

TEST_F(SlotTest, ChannelLabelHoldsTheChannelPlusOne)
{
    m_frame->SetPanelChannel(7, 16);
    EXPECT_EQ(Access::m_videoPanels(*m_frame)[7].channelLabel->GetLabel(), "17");
    EXPECT_EQ(m_frame->GetPanelChannel(7), 16);
    m_frame->SetPanelChannel(7, -2);
    EXPECT_EQ(Access::m_videoPanels(*m_frame)[7].channelLabel->GetLabel(), "-1");

    // The label reads as a decimal number: leading blanks, a sign and the
    // digits count, the rest is ignored, no digits read as 0.
    const std::map<wxString, int> labels = {{"-1", -2}, {"32", 31},  {"  5x", 4},
                                            {"+3", 2},  {"abc", -1}, {"", -1}};
    for (const auto& [label, channel] : labels) {
        Access::m_videoPanels(*m_frame)[20].channelLabel->SetLabel(label);
        EXPECT_EQ(m_frame->GetPanelChannel(20), channel) << "label \"" << label << "\"";
    }
}

TEST_F(SlotTest, SlotNumbersOutsideTheRecordsAreNoSlot)
{
    for (int slot : {-1, PREVIEW_SLOT_COUNT}) {
        EXPECT_LT(m_frame->GetPanelChannel(slot), 0);
        EXPECT_FALSE(m_frame->IsPanelShown(slot));
        EXPECT_EQ(m_frame->DisplayRect(slot), wxRect());
        m_frame->SetPanelChannel(slot, 1);
        m_frame->ShowPanel(slot, true);
        m_frame->SetVideoDetected(slot, true);
    }
}

// ---------------------------------------------------------------------------
// Slots and passes of a discovered board.

class PreviewTest : public BoardWindowTest {
protected:
    void SetUp() override
    {
        BoardWindowTest::SetUp();
        g_spy = PlanesSpy();
    }

    tvlo_chan_handle_t HandleOf(int channel) { return Board().GetChannels()[channel].GetHandle(); }

    // Frame ids obtained and released in the journal since the mark.
    std::multiset<std::string> FramesObtained() const
    {
        std::multiset<std::string> ids;
        for (const std::string& line : CallsSinceMark("tvlo_get_frame"))
            if (JournalResult(line) == "0")
                ids.insert(JournalValue(line, "frame"));
        return ids;
    }
    std::multiset<std::string> FramesReleased() const
    {
        std::multiset<std::string> ids;
        for (const std::string& line : CallsSinceMark("tvlo_release_frame"))
            ids.insert(JournalValue(line, "frame"));
        return ids;
    }

    // The kit's picture of the frame in the slot's display rectangle, read
    // back from the screen at every seventh pixel of every seventh row.
    testing::AssertionResult DrawsKitPicture(int slot, const CapturedFrame& captured) const
    {
        const wxRect rect = m_frame->DisplayRect(slot);
        if (rect.width < 40 || rect.height < 30)
            return testing::AssertionFailure()
                   << "slot " << slot << " is only " << rect.width << " x " << rect.height;
        wxPanel* panel = Access::m_videoPanels(*m_frame)[slot].drawingPanel;
        const wxStaticText* label = Access::m_videoPanels(*m_frame)[slot].channelLabel;
        const std::vector<uint8_t> expected = KitPicture(captured, rect.GetSize());
        for (int y = 0; y < rect.height; y += 7)
            for (int x = 0; x < rect.width; x += 7) {
                // A small slot's channel label stays in view over the picture.
                if (label->GetParent() == panel &&
                    label->GetRect().Contains(rect.x + x, rect.y + y))
                    continue;
                const uint8_t* rgb = &expected[(size_t(y) * rect.width + x) * 3];
                const wxColour drawn = PixelOnScreen(panel, rect.x + x, rect.y + y);
                if (drawn != wxColour(rgb[0], rgb[1], rgb[2]))
                    return testing::AssertionFailure()
                           << "slot " << slot << " at " << x << ", " << y << " shows "
                           << drawn.GetAsString(wxC2S_CSS_SYNTAX) << ", the kit's picture "
                           << wxColour(rgb[0], rgb[1], rgb[2]).GetAsString(wxC2S_CSS_SYNTAX);
            }
        return testing::AssertionSuccess();
    }

    // Only this slot keeps a channel.
    void KeepOnlySlot(int keep)
    {
        for (int slot = 0; slot < PREVIEW_SLOT_COUNT; ++slot)
            if (slot != keep)
                m_frame->SetPanelChannel(slot, -2);
    }
};

TEST_F(PreviewTest, AssignChannelsWithMoreBoardsLeavesHintAndComboAlone)
{
    Mainframe& frame = Discover(ScenarioBoard("") + ScenarioBoard(R"(slot="4")"));
    EXPECT_TRUE(Access::m_multiBoardHint(frame)->IsShown());

    Access::m_boardCount(frame) = 1;
    frame.AssignChannels();
    EXPECT_FALSE(Access::m_multiBoardHint(frame)->IsShown());
    EXPECT_FALSE(Access::m_boardCombo(frame)->IsEnabled());
    Access::m_boardCount(frame) = 2;
}

TEST_F(PreviewTest, VideoDetectedSetsTheChannelsLabelAndTheSlotsOverlay)
{
    Mainframe& frame = Discover(ScenarioBoard(""));
    // Slot 2 shows channel 5: the label is the channel's, not the slot's.
    frame.SetPanelChannel(2, 5);
    wxStaticText* label = Access::m_videoDetectedLabels(frame)[5];
    wxStaticText* overlay = Access::m_videoPanels(frame)[2].overlay;

    frame.SetVideoDetected(2, true);
    EXPECT_TRUE(Board().GetChannels()[5].IsVideoConnected());
    EXPECT_EQ(label->GetLabel(), "Yes");
    EXPECT_EQ(label->GetForegroundColour(), wxColour(0, 255, 0));
    EXPECT_FALSE(overlay->IsShown());

    frame.SetVideoDetected(2, false);
    EXPECT_FALSE(Board().GetChannels()[5].IsVideoConnected());
    EXPECT_EQ(label->GetLabel(), "No");
    EXPECT_EQ(label->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_TRUE(overlay->IsShown());

    // A slot without a channel, or one past the board's inputs, marks nothing.
    frame.SetPanelChannel(3, 40);
    frame.SetVideoDetected(3, true);
    frame.SetPanelChannel(3, -2);
    frame.SetVideoDetected(3, true);
    for (wxStaticText* other : Access::m_videoDetectedLabels(frame))
        EXPECT_EQ(other->GetLabel(), "No");
}

TEST_F(PreviewTest, PassSkipsSlotsWithoutChannelHiddenSlotsAndChannelsWithoutHandle)
{
    // The first channel creation fails: channel 0 has no library handle.
    Mainframe& frame =
        Discover(ScenarioBoard("", R"(<Fail call="tvlo_create_chan_ex" times="1"/>)"));
    StartPreviews();
    ASSERT_FALSE(Board().GetChannels()[0].HasHandle());
    frame.SetPanelChannel(3, -2); // slot 3: no channel
    frame.ShowPanel(5, false);    // slot 5: hidden, still showing channel 5
    frame.SetPanelChannel(6, 99); // slot 6: not an input of the board

    MarkJournal();
    RunPass();
    std::set<std::string> asked;
    for (const std::string& line : CallsSinceMark("tvlo_get_frame"))
        asked.insert(JournalValue(line, "handle"));
    std::set<std::string> expected;
    for (int channel : {1, 2, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        expected.insert(std::to_string(HandleOf(channel)));
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(CallsSinceMark("tvlo_get_frame").size(), expected.size());
}

TEST_F(PreviewTest, EveryObtainedFrameIsReleasedOnceAndNothingElse)
{
    // Inputs 12 to 15 have no video (no frame, nothing to release); every
    // frame obtained fails to give its planes.
    Discover(ScenarioBoard(R"(videoPresent="0x0FFF")",
                           R"(<Fail call="tvlo_get_yuv_planes" code="1"/>)"));
    StartPreviews();
    MarkJournal();
    RunPass();

    const auto frames = CallsSinceMark("tvlo_get_frame");
    ASSERT_EQ(frames.size(), 16u);
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](const std::string& l) { return JournalResult(l) != "0"; }),
              4);
    EXPECT_EQ(FramesObtained().size(), 12u);
    EXPECT_EQ(CallsSinceMark("tvlo_get_yuv_planes").size(), 12u);
    EXPECT_EQ(FramesReleased(), FramesObtained());
    EXPECT_EQ(tvlo_sim_frames_outstanding(), 0);
}

// Each pass draws the kit's picture of its frame, also when the pass's
// buffers, kept from the pass before, met a smaller frame or another size of
// the slot there.
TEST_F(PreviewTest, PassDrawsTheKitsPictureOfEachFrameInTheDisplayRect)
{
    // Inputs 1-16 of a 32-input board stream larger frames than 17-32.
    Mainframe& frame =
        Discover(ScenarioBoard(R"(videoInputs="32" deviceId="0x0250" type="0x18A20020")"));
    StartPreviews();
    KeepOnlySlot(16);
    // The inputs have video: no overlay stands in the pictures' way.
    frame.ShowNoVideo(0, false);
    frame.ShowNoVideo(16, false);
    wxPanel* large = Access::m_videoPanels(frame)[0].drawingPanel;
    const wxSize largeSize = large->GetClientSize();

    struct PassCase {
        const char* what;
        std::vector<int> slots;
        wxSize largeClient;
    };
    const PassCase passes[] = {
        {"a small frame alone", {16}, largeSize},
        {"a larger frame before it", {0, 16}, largeSize},
        {"the large slot shrunk", {0, 16}, largeSize / 2},
        {"the large slot grown again", {0, 16}, largeSize},
    };
    for (const PassCase& pass : passes) {
        SCOPED_TRACE(pass.what);
        frame.SetPanelChannel(0, pass.slots.front() == 0 ? 0 : -2);
        large->SetClientSize(pass.largeClient);
        g_spy.frames.clear();
        RunPass();
        ASSERT_EQ(g_spy.frames.size(), pass.slots.size());
        for (size_t i = 0; i < pass.slots.size(); ++i)
            EXPECT_TRUE(DrawsKitPicture(pass.slots[i], g_spy.frames[i]));
    }
    EXPECT_GT(g_spy.frames[0].width * g_spy.frames[0].height,
              g_spy.frames[1].width * g_spy.frames[1].height);
    EXPECT_EQ(tvlo_sim_frames_outstanding(), 0);
}

// A small slot's channel label sits inside the drawing panel, at its top
// left corner, and so does the overlay while it shows: the picture is drawn
// around them.
TEST_F(PreviewTest, PicturesLeaveTheTextsInsideTheirSlotInView)
{
    Mainframe& frame = Discover(ScenarioBoard(R"(videoInputs="32" videoPresent="0xFFFFFFFF")"));
    StartPreviews();
    const int slot = 16;
    ASSERT_TRUE(frame.IsPanelShown(slot));
    KeepOnlySlot(slot);
    const VideoPanel& panel = Access::m_videoPanels(frame)[slot];
    panel.overlay->Show(true); // as when the input has just lost its video
    panel.innerSizer->Layout();
    gui_test::PumpEvents();
    const wxRect rect = frame.DisplayRect(slot);
    for (const wxStaticText* text : {panel.channelLabel, panel.overlay})
        ASSERT_TRUE(rect.Intersects(text->GetRect())) << text->GetLabel();
    const wxImage before = gui_test::ClientPixels(panel.drawingPanel);

    g_spy = PlanesSpy();
    RunPass();
    ASSERT_EQ(g_spy.frames.size(), 1u);
    const wxImage after = gui_test::ClientPixels(panel.drawingPanel);
    const std::vector<uint8_t> picture = KitPicture(g_spy.frames[0], rect.GetSize());
    int textPixels = 0;
    int picturePixels = 0;
    for (int y = rect.y; y < rect.GetBottom(); ++y) {
        for (int x = rect.x; x < rect.GetRight(); ++x) {
            const wxColour shown(after.GetRed(x, y), after.GetGreen(x, y), after.GetBlue(x, y));
            if (panel.channelLabel->GetRect().Contains(x, y) ||
                panel.overlay->GetRect().Contains(x, y)) {
                // The texts as they were painted before the pass.
                ASSERT_EQ(shown, wxColour(before.GetRed(x, y), before.GetGreen(x, y),
                                          before.GetBlue(x, y)))
                    << "at " << x << ", " << y;
                ++textPixels;
            }
            else if ((x + y) % 5 == 0) {
                const uint8_t* rgb = &picture[(size_t(y - rect.y) * rect.width + x - rect.x) * 3];
                ASSERT_EQ(shown, wxColour(rgb[0], rgb[1], rgb[2])) << "at " << x << ", " << y;
                ++picturePixels;
            }
        }
    }
    EXPECT_GT(textPixels, 100);
    EXPECT_GT(picturePixels, 100);
}

// A frame whose size the pass cannot take is released and never drawn: an
// odd size (the kit converts only the even part) or a size other than the
// channel's (the planes would be read past their end).
TEST_F(PreviewTest, FramesOfAnUnusableSizeAreReleasedAndNotDrawn)
{
    Mainframe& frame = Discover(ScenarioBoard(""));
    StartPreviews();
    KeepOnlySlot(0);
    wxPanel* panel = Access::m_videoPanels(frame)[0].drawingPanel;
    BoardChannel& channel = Board().GetChannels()[0];
    const uint32_t width = channel.width;
    const uint32_t height = channel.height;

    struct SizeCase {
        const char* what;
        uint32_t recordWidth, recordHeight;
        std::optional<uint64_t> reportedWidth, reportedHeight;
    };
    const SizeCase cases[] = {
        {"odd width", width - 1, height, width - 1, std::nullopt},
        {"odd height", width, height - 1, std::nullopt, height - 1},
        {"frame wider than the channel", width / 2, height / 2, std::nullopt, std::nullopt},
        {"frame larger than reported", width, height, width / 2, height / 2},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        channel.width = c.recordWidth;
        channel.height = c.recordHeight;
        g_spy.reportedWidth = c.reportedWidth;
        g_spy.reportedHeight = c.reportedHeight;
        panel->Refresh();
        panel->Update();
        const wxRect rect = frame.DisplayRect(0);
        const wxColour background = PixelOnScreen(panel, rect.x + rect.width / 2, rect.height / 2);

        MarkJournal();
        RunPass();
        EXPECT_EQ(FramesObtained().size(), 1u);
        EXPECT_EQ(FramesReleased(), FramesObtained());
        for (int y = 0; y < rect.height; y += rect.height / 5)
            EXPECT_EQ(PixelOnScreen(panel, rect.x + rect.width / 2, y), background);
    }
    channel.width = width;
    channel.height = height;
}

TEST_F(PreviewTest, ASlotTooSmallForAPictureReleasesItsFrame)
{
    Mainframe& frame = Discover(ScenarioBoard(""));
    StartPreviews();
    KeepOnlySlot(0);
    Access::m_videoPanels(frame)[0].drawingPanel->SetClientSize(3, 2);
    ASSERT_TRUE(frame.DisplayRect(0).IsEmpty());

    MarkJournal();
    g_spy.frames.clear(); // a pass may have run while the previews started
    RunPass();
    EXPECT_EQ(FramesObtained().size(), 1u);
    EXPECT_EQ(FramesReleased(), FramesObtained());
    EXPECT_TRUE(g_spy.frames.empty());
}

TEST_F(PreviewTest, PassRearmsItselfUntilTheWindowExits)
{
    Mainframe& frame = Discover(ScenarioBoard(""));
    StartPreviews();
    wxTimer& timer = Access::m_previewTimer(frame);

    wxTimerEvent tick(timer);
    frame.OnPreviewTimer(tick);
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetInterval(), 5);
    EXPECT_FALSE(timer.IsOneShot());

    Access::m_exiting(frame) = true;
    MarkJournal();
    frame.OnPreviewTimer(tick);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(JournalSinceMark().empty());
    Access::m_exiting(frame) = false;
}

} // namespace
