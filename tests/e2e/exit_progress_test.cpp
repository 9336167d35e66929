// The exit progress window off the screen costs nothing: on a desktop with a
// window manager, an exit whose progress window the user minimises while a
// board takes 2 s to disconnect ends as soon as the same exit with the
// window shown.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "program_run.h"
#include "scenario_xml.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the exit progress window's showing to the program's end.
double ExitSeconds(bool minimised)
{
    ProgramRun run;
    EXPECT_TRUE(run.StartWindowManager()) << "openbox is needed (scripts/setup installs it)";
    run.SetScenario(
        ScenarioText(SimBoard(R"(slot="2" deviceId="0x0202" type="0x18A20002" videoInputs="4")",
                              R"(<Delay call="tvlo_board_disconnect" seconds="2"/>)")));
    run.Start();
    const std::string window = run.WaitForWindow("tVLO Control Center");
    EXPECT_FALSE(window.empty());
    EXPECT_TRUE(run.WaitForJournal("tvlo_stream_raw_video")) << "the previews did not start";
    const std::string progress = window.empty() ? "" : run.OpenExitProgress(window);
    EXPECT_FALSE(progress.empty()) << "no exit progress window";
    const Clock::time_point shown = Clock::now();
    if (minimised && !progress.empty()) {
        EXPECT_TRUE(run.MinimiseWindow(progress)) << "the window manager did not minimise it";
    }
    EXPECT_EQ(run.WaitForExit(), 0);
    return std::chrono::duration<double>(Clock::now() - shown).count();
}

TEST(ExitProgressTest, AMinimisedProgressWindowDoesNotSlowTheExit)
{
    const double shown = ExitSeconds(false);
    const double minimised = ExitSeconds(true);
    EXPECT_LT(minimised, shown + 0.5) << "shown: " << shown << " s";
}

} // namespace
