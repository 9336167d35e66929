// Where the windows stand on a desktop with a window manager (openbox, on an
// X server of the test's own), read back from the X server: the main
// window's whole size, frame included, and the progress window centred over
// the main window whenever it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "private_display.h"
#include "program_run.h"
#include "scenario_xml.h"
#include "table_test.h"

namespace {

using Rect = ProgramRun::Rect;

const std::string BOARD = R"(slot="2" deviceId="0x0202" type="0x18A20002" videoInputs="4")";
const std::string SLOW_FIRMWARE = R"(<Delay call="tvlo_upgrade_firmware" seconds="3" times="1"/>)";
const std::string SLOW_DISCONNECT = R"(<Delay call="tvlo_board_disconnect" seconds="3"/>)";
// A board that does not connect in either video standard: a start-up box.
const std::string NO_CONNECTION = R"(<Fail call="tvlo_board_connect_ex" code="2"/>)";

constexpr int MAIN_WIDTH = 1024;
constexpr int MAIN_HEIGHT = 768;

std::string Describe(const Rect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
           std::to_string(rect.width) + "x" + std::to_string(rect.height);
}

void Pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The program on a screen of the given size with a window manager.
class WindowPlacementTest : public testing::Test {
protected:
    void Start(const std::string& screen, const std::string& scenario)
    {
        display_ = std::make_unique<PrivateDisplay>(screen + "x24");
        run_.SetDisplay(display_->Name());
        ASSERT_TRUE(run_.StartWindowManager()) << "openbox is needed (scripts/setup installs it)";
        run_.SetScenario(scenario);
        run_.Start();
    }

    // Closes the program through File, Exit once the previews run; the
    // exit's progress window is then up while the boards are disconnected.
    std::string ChooseExit(const std::string& mainWindow)
    {
        EXPECT_TRUE(run_.WaitForJournal("tvlo_stream_raw_video")) << "the previews did not start";
        return run_.OpenExitProgress(mainWindow);
    }

    void ExpectCleanEnd()
    {
        EXPECT_EQ(run_.WaitForExit(), 0);
        EXPECT_EQ(GtkWarnings(run_.Output()), std::vector<std::string>{});
    }

    std::unique_ptr<PrivateDisplay> display_;
    ProgramRun run_;
};

// The main window on two screens: one larger than it, where it stands
// centred, and one of exactly its size, which it fills.
struct Screen {
    const char* name;
    const char* size;
    int x;
    int y;
};
void PrintTo(const Screen& row, std::ostream* out)
{
    *out << row.name;
}
using MainWindowTest = TableTest<WindowPlacementTest, Screen>;

TEST_P(MainWindowTest, IsWhollyItsSizeFromTheFirstShowAndNoSmaller)
{
    const Screen& screen = GetParam();
    Start(screen.size, ScenarioText(SimBoard(BOARD)));
    const std::string window = run_.WaitForWindow("tVLO Control Center");
    ASSERT_FALSE(window.empty());

    // The whole window, frame included, from the first look on, and it does
    // not move or change size after it has shown.
    const Rect expected{screen.x, screen.y, MAIN_WIDTH, MAIN_HEIGHT};
    for (int sample = 0; sample < 10; ++sample) {
        const Rect rect = run_.OuterGeometry(window);
        EXPECT_EQ(Describe(rect), Describe(expected)) << "sample " << sample;
        Pause(100);
    }

    // The minimum size is the whole size too.
    run_.ResizeWindow(window, 600, 400);
    Pause(500);
    EXPECT_EQ(Describe(run_.OuterGeometry(window)), Describe(expected));

    run_.ExitThroughFileExit(window);
    ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowTest,
                         testing::Values(Screen{"Larger", "1280x1024", 128, 128},
                                         Screen{"OfItsSize", "1024x768", 0, 0}),
                         CaseName());

// When the progress window is read: while the library sleeps in the call
// that follows the journal line `during`.
struct Moment {
    const char* name;
    std::string scenario;
    const char* box; // the caption of a start-up box answered first, or ""
    bool atExit;
    const char* title;
    const char* during;
};
void PrintTo(const Moment& row, std::ostream* out)
{
    *out << row.name;
}
using ProgressWindowTest = TableTest<WindowPlacementTest, Moment>;

TEST_P(ProgressWindowTest, StandsCentredOverTheMainWindow)
{
    const Moment& moment = GetParam();
    Start("1280x1024", moment.scenario);

    // Read while the library keeps the program waiting (3 s): the window
    // has long shown after one.
    const auto readProgress = [&](Rect& rect, std::string& parent) {
        const std::string progress = run_.WaitForWindow(moment.title);
        ASSERT_FALSE(progress.empty());
        ASSERT_TRUE(run_.WaitForJournal(moment.during)) << "no " << moment.during;
        Pause(1000);
        rect = run_.OuterGeometry(progress);
        parent = run_.TransientFor(progress);
    };

    if (*moment.box != '\0') {
        ASSERT_TRUE(run_.AnswerMessageBox(moment.box));
    }
    Rect progress;
    std::string parent;
    if (!moment.atExit)
        readProgress(progress, parent);
    const std::string mainWindow = run_.WaitForWindow("tVLO Control Center");
    ASSERT_FALSE(mainWindow.empty());
    const Rect main = run_.OuterGeometry(mainWindow);
    if (moment.atExit) {
        ASSERT_FALSE(ChooseExit(mainWindow).empty());
        readProgress(progress, parent);
    }

    ASSERT_FALSE(progress.Empty());
    ASSERT_FALSE(main.Empty());
    // Centres doubled, so that odd sizes compare exactly; a few pixels of
    // the manager's frame aside.
    EXPECT_LE(std::abs((2 * progress.x + progress.width) - (2 * main.x + main.width)), 2 * 3)
        << Describe(progress) << " over " << Describe(main);
    EXPECT_LE(std::abs((2 * progress.y + progress.height) - (2 * main.y + main.height)), 2 * 3)
        << Describe(progress) << " over " << Describe(main);
    EXPECT_EQ(parent, mainWindow);

    if (!moment.atExit)
        run_.ExitThroughFileExit(mainWindow);
    ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ProgressWindowTest,
    testing::Values(
        Moment{"StartUp", ScenarioText(SimBoard(BOARD, SLOW_FIRMWARE)), "", false,
               "Talvero Board Search Progress", "tvlo_set_sdk_settings"},
        Moment{"AfterAStartUpBox",
               ScenarioText(SimBoard(BOARD, NO_CONNECTION) +
                            SimBoard(R"(slot="3" deviceId="0x0202" type="0x18A20002")",
                                     SLOW_FIRMWARE)),
               "Error: Board Connection", false, "Talvero Board Search Progress",
               "tvlo_get_pci_attrib board=1"},
        Moment{"Exit", ScenarioText(SimBoard(BOARD, SLOW_DISCONNECT)), "", true,
               "Talvero Board Exit Progress", "tvlo_stop_chan"}),
    CaseName());

} // namespace
