// The program in the user's locale. It takes the character type (LC_CTYPE)
// from it, so that a home or runtime folder whose name is not ASCII, in UTF-8
// or in Latin-1, holds the logs and the lock; and nothing else: every other
// category stays "C", and the logs are the same bytes in every locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "log_entries.h"
#include "program_run.h"
#include "scenario_xml.h"
#include "table_test.h"
#include "test_files.h"
#include "user_locale.h"

namespace fs = std::filesystem;

namespace {

const char* const UTF8_LOCALE = "C.UTF-8"; // the C library brings it

struct NonAsciiFolder {
    const char* name;
    // The user's locale: German in this character set, built for the row;
    // null: C.UTF-8.
    const char* charmap;
    // The folders' names, in that character set.
    const char* home;
    const char* runtime; // null: XDG_RUNTIME_DIR unset, only the home folder has a lock

    friend void PrintTo(const NonAsciiFolder& row, std::ostream* out) { *out << row.name; }
};

using NonAsciiFolderTest = TableTest<testing::Test, NonAsciiFolder>;

TEST_P(NonAsciiFolderTest, HoldsTheLogsAndTheLock)
{
    const NonAsciiFolder& row = GetParam();
    ProgramRun run(row.home, row.runtime != nullptr ? row.runtime : "runtime");
    std::optional<BuiltLocale> german;
    if (row.charmap == nullptr) {
        run.SetVariable("LC_ALL", UTF8_LOCALE);
    }
    else {
        german.emplace("de_DE", row.charmap);
        if (!german->Built())
            GTEST_SKIP() << "no German locale in " << row.charmap << " can be built here";
        run.SetVariable("LC_ALL", german->Name());
        run.SetVariable("LOCPATH", german->Folder().string());
    }
    // A program that drops the home folder takes the home of $USER from the
    // password database: nobody's takes no file, so a failing run leaves the
    // home of whoever runs the test alone.
    run.SetVariable("USER", "nobody");
    run.SetVariable("LOGNAME", "nobody");
    if (row.runtime == nullptr)
        run.UnsetVariable("XDG_RUNTIME_DIR");
    run.Start();

    EXPECT_EQ(run.CloseThroughFileExit(), 0);
    EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});
    // The Documents folder is the home folder: no user-dirs file names another.
    EXPECT_TRUE(EndsWith(run.Log("tvloCC_debug.log"), Entry("Exiting...")));
    EXPECT_TRUE(run.LogExists("tvloCC_signals.log"));
    EXPECT_TRUE(run.LogExists("tvloCC_SDK_debug.log"));
    EXPECT_TRUE(fs::is_regular_file(run.HomeLockFile())) << run.HomeLockFile();
    if (row.runtime != nullptr) {
        EXPECT_TRUE(fs::is_regular_file(run.RuntimeLockFile())) << run.RuntimeLockFile();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NonAsciiFolderTest,
    testing::Values(NonAsciiFolder{"Home", nullptr, "caf\u00E9", nullptr},
                    NonAsciiFolder{"RuntimeFolder", nullptr, "home", "\u5B9F\u884C\u6642"},
                    NonAsciiFolder{"HomeInLatin1", "ISO-8859-1", "caf\xE9", nullptr}),
    CaseName());

// A library text, a configured board name and a firmware folder with
// characters that are not ASCII and bytes that are not UTF-8; a TV system of
// "ntſc", whose long s a UTF-8 locale upper-cases to an S; a board that takes
// its standard only in the other TV system, so that the log names both.
const std::string LIBRARY_TEXT = "Platine \u00FCberhitzt: 90 \u00B0C \u2014 \u6E29\u5EA6 \xFF\x80!";
const std::string BOARD_NAME = "Kamera S\u00FCd \xFF";
const std::string FIRMWARE_FOLDER = "Firmware f\u00FCr \u6E29\xFF";

std::string Scenario()
{
    return ScenarioText(SimErrorText(8, LIBRARY_TEXT, 1) +
                        SimBoard(R"(slot="3" deviceId="0x0202" type="0x18A20002" videoInputs="2")",
                                 R"(<Fail call="tvlo_get_board_config" code="8"/>)") +
                        SimBoard(R"(slot="5" deviceId="0x0310" type="0x58511974" videoInputs="2")",
                                 R"(<Fail call="tvlo_board_connect_ex" code="2" times="1"/>)"));
}

// The sample firmware files copied into the run's firmware folder, and a
// configuration that names them there.
std::string ConfigWithFirmwareFolder(const SimFolder& folder)
{
    const fs::path firmware = folder.Root() / FIRMWARE_FOLDER;
    fs::create_directory(firmware);
    for (const char* file : {"kva150_d1.rom", "kvs310_d1.rom"})
        fs::copy_file(folder.Windows() / file, firmware / file);
    return "<TalveroConfig DefaultVideoStandard=\"nt\u017Fc\"><Boards>"
           "<Board Value=\"514\" File=\"" +
           (firmware / "kva150_d1.rom").string() + "\" D1=\"1\" Name=\"" + BOARD_NAME +
           "\"/><Board Value=\"784\" File=\"" + (firmware / "kvs310_d1.rom").string() +
           "\" D1=\"1\"/></Boards></TalveroConfig>";
}

// Runs in the locales a user may have: C, C.UTF-8, and German (a decimal
// comma, German dates and messages) where localedef can build it.
class UserLocaleTest : public testing::Test {
protected:
    // German where it could be built, else C.UTF-8: where it can, a locale
    // whose numbers, dates and messages differ from C's.
    std::string GermanOrUtf8() const { return m_german.Built() ? m_german.Name() : UTF8_LOCALE; }

    std::vector<std::string> LocalesBeyondC() const
    {
        std::vector<std::string> locales{UTF8_LOCALE};
        if (m_german.Built())
            locales.push_back(m_german.Name());
        return locales;
    }

    // Starts the program in the locale, as a session sets LC_ALL; LOCPATH
    // names the folder of the one built here.
    void StartIn(ProgramRun& run, const std::string& locale) const
    {
        run.SetVariable("LC_ALL", locale);
        if (locale == m_german.Name())
            run.SetVariable("LOCPATH", m_german.Folder().string());
        run.Start();
    }

    // The three logs of the scenario's run in the locale, time stamps masked
    // and the run's folder, which has another name in each run, as "<run>".
    std::map<std::string, std::string> LogsOfTheScenarioIn(const std::string& locale) const
    {
        ProgramRun run;
        run.SetScenario(Scenario());
        run.SetConfig(ConfigWithFirmwareFolder(run.Folder()));
        StartIn(run, locale);
        EXPECT_TRUE(run.AnswerMessageBox("Error: Board Connection")) << locale;
        EXPECT_EQ(run.CloseThroughFileExit(), 0) << locale;
        std::map<std::string, std::string> logs;
        for (const char* name : {"tvloCC_debug.log", "tvloCC_signals.log", "tvloCC_SDK_debug.log"})
            logs[name] = ReplaceAll(run.Log(name), run.Folder().Root().string(), "<run>");
        return logs;
    }

private:
    BuiltLocale m_german{"de_DE", "UTF-8"};
};

// Nothing the program shows tells its locale: a library preloaded into it
// reports the categories as the process ends, after GTK and wxWidgets have
// had their say.
TEST_F(UserLocaleTest, OnlyTheCharacterTypeIsTheUsers)
{
    const std::string user = GermanOrUtf8();
    ProgramRun run;
    const fs::path report = run.Folder().Root() / "locale.txt";
    run.SetVariable("LD_PRELOAD", TVLO_LOCALE_REPORT_LIBRARY);
    run.SetVariable("TVLO_LOCALE_REPORT", report.string());
    StartIn(run, user);

    EXPECT_EQ(run.CloseThroughFileExit(), 0);
    EXPECT_EQ(GtkWarnings(run.Output()), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(report),
              "LC_CTYPE=" + user + "\nLC_NUMERIC=C\nLC_TIME=C\nLC_MESSAGES=C\nLC_COLLATE=C\n");
}

TEST_F(UserLocaleTest, LogsAreTheSameBytesInEveryLocale)
{
    const std::map<std::string, std::string> classic = LogsOfTheScenarioIn("C");
    // The outside texts reached the log, and both standards of the retry.
    const std::string& debugLog = classic.at("tvloCC_debug.log");
    for (const std::string& part :
         {ConnectionFailure(WithControlsAsBlanks(LIBRARY_TEXT), BOARD_NAME),
          Entry("<run>/" + FIRMWARE_FOLDER + "/kvs310_d1.rom"),
          Entry("Using video standard: D1 PAL") + Entry("Using video standard: D1 NTSC Success")})
        EXPECT_NE(debugLog.find(part), std::string::npos) << part << "\nin " << debugLog;
    for (const std::string& locale : LocalesBeyondC())
        EXPECT_EQ(LogsOfTheScenarioIn(locale), classic) << locale;
}

} // namespace
