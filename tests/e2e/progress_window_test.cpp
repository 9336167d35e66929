// The progress window while the board library keeps the program waiting (a
// firmware load or a disconnect takes up to a minute on real boards), on a
// desktop with a window manager: read from the screen during each wait, the
// window holds every line written so far, in its order.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace {

using Image = ProgramRun::Image;

// The task list's place in the window: a caption above it at (5, 5).
constexpr int LIST_X = 5;
constexpr int LIST_Y = 25;
constexpr int LIST_WIDTH = 300;
constexpr int LIST_HEIGHT = 100;

int Luminance(const Image& image, int x, int y)
{
    const unsigned char* rgb = image.At(x, y);
    return (rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000;
}

// Rows [top, bottom) of one line of text.
struct TextRow {
    int top;
    int bottom;
};

// The lines of text the task list shows: runs of pixel rows that hold dark
// (text) pixels.
std::vector<TextRow> ListTextRows(const Image& image)
{
    std::vector<TextRow> rows;
    bool inText = false;
    for (int y = LIST_Y; y < LIST_Y + LIST_HEIGHT; ++y) {
        bool dark = false;
        for (int x = LIST_X; x < LIST_X + LIST_WIDTH && !dark; ++x)
            dark = Luminance(image, x, y) < 128;
        if (dark && !inText)
            rows.push_back({y, y + 1});
        if (dark)
            rows.back().bottom = y + 1;
        inText = dark;
    }
    return rows;
}

// The list's ground is painted (light), not left black under the title.
bool ListIsPainted(const Image& image)
{
    return Luminance(image, LIST_X + LIST_WIDTH - 3, LIST_Y + LIST_HEIGHT - 3) > 200;
}

// Whether two images show the same pixels in rows [top, bottom) of the list.
bool SameRows(const Image& a, const Image& b, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        for (int x = LIST_X; x < LIST_X + LIST_WIDTH; ++x)
            for (int c = 0; c < 3; ++c)
                if (a.At(x, y)[c] != b.At(x, y)[c])
                    return false;
    return true;
}

// Reads the window while the library call that the journal line `before`
// precedes is still sleeping.
Image DuringTheWait(const ProgramRun& run, const std::string& window, const std::string& before)
{
    EXPECT_TRUE(run.WaitForJournal(before)) << "no " << before;
    // The call sleeps 3 s; the lines have long been written after one.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Image image = run.WindowImage(window);
    EXPECT_FALSE(image.Empty());
    EXPECT_GE(image.width, LIST_X + LIST_WIDTH);
    EXPECT_GE(image.height, LIST_Y + LIST_HEIGHT);
    return image;
}

TEST(ProgressWindowTest, HoldsItsLinesWhileTheLibraryKeepsTheProgramWaiting)
{
    ProgramRun run;
    ASSERT_TRUE(run.StartWindowManager()) << "openbox is needed (scripts/setup installs it)";
    run.SetScenario(R"(<Scenario>
      <Board slot="2" deviceId="0x0202" type="0x18A20002" videoInputs="4">
        <Delay call="tvlo_upgrade_firmware" seconds="3" times="1"/>
        <Delay call="tvlo_board_disconnect" seconds="3"/>
      </Board>
      <Board slot="7" deviceId="0x0310" type="0x58511974" videoInputs="4">
        <Delay call="tvlo_board_disconnect" seconds="3"/>
      </Board>
    </Scenario>)");
    run.Start();

    // Board 0's firmware load: "Searching for Talvero boards...  2 board(s)"
    // and "Board 0: Querying board info...".
    const std::string search = run.WaitForWindow("Talvero Board Search Progress");
    ASSERT_FALSE(search.empty());
    const Image loading = DuringTheWait(run, search, "tvlo_set_sdk_settings");
    ASSERT_FALSE(loading.Empty());
    EXPECT_TRUE(ListIsPainted(loading));
    EXPECT_EQ(ListTextRows(loading).size(), 2u);

    const std::string window = run.WaitForWindow("tVLO Control Center");
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(run.WaitForJournal("tvlo_stream_raw_video")) << "the previews did not start";
    const std::string exit = run.OpenExitProgress(window);
    ASSERT_FALSE(exit.empty());

    // Board 0's disconnect: "Initiating exit sequence..." and "Disconnecting
    // from board 0 - process may take a minute, please wait...", which wraps
    // onto a second row.
    const Image first = DuringTheWait(run, exit, "tvlo_stop_chan");
    ASSERT_FALSE(first.Empty());
    EXPECT_TRUE(ListIsPainted(first));
    const std::vector<TextRow> firstRows = ListTextRows(first);
    EXPECT_EQ(firstRows.size(), 3u);

    // Board 1's disconnect: board 0's line has its " Success", and board 1's
    // line follows below; the lines above stay where they were.
    const Image second = DuringTheWait(run, exit, "tvlo_board_disconnect board=0");
    ASSERT_FALSE(second.Empty());
    EXPECT_TRUE(ListIsPainted(second));
    const std::vector<TextRow> secondRows = ListTextRows(second);
    EXPECT_GT(secondRows.size(), firstRows.size());
    ASSERT_FALSE(firstRows.empty());
    EXPECT_TRUE(SameRows(first, second, firstRows[0].top, firstRows[0].bottom));

    EXPECT_EQ(run.WaitForExit(), 0);
    EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});
}

} // namespace
