// sim_folder.h - the folder of a run against the simulated board library:
// the program's home and Windows directory, the machine the library
// simulates and its call journal, and the environment variables through
// which the program and the library find them.
#ifndef TVLO_TESTS_SIM_FOLDER_H
#define TVLO_TESTS_SIM_FOLDER_H

#include <filesystem>
#include <map>
#include <string>

#include "test_files.h"

// Whether TVLO_SIM_SCENARIO names the folder's scenario file (otherwise it is
// left out, and the library simulates its default machine).
enum class ScenarioVariable { Named, Unset };

// A new temporary folder, removed when the object goes (the home and runtime
// folders may have other names):
//   home/          HOME; the Documents folder, where the logs go, unless a
//                  user-dirs file in the configuration folder names another
//   home/.config/  XDG_CONFIG_HOME
//   runtime/       XDG_RUNTIME_DIR: the user's runtime folder, where the
//                  program keeps one of its lock files
//   windows/       WINDIR: talvero.conf and the firmware files
//   scenario.xml   TVLO_SIM_SCENARIO: the machine the library simulates
//   journal.txt    TVLO_SIM_JOURNAL: the library's record of the calls made
class SimFolder {
public:
    // The folder is "<temporary folder>/<prefix>XXXXXX"; the home and runtime
    // folders in it have these names.
    explicit SimFolder(const std::string& prefix, const std::string& home = "home",
                       const std::string& runtime = "runtime");

    const std::filesystem::path& Root() const { return m_folder.Path(); }
    std::filesystem::path Home() const { return Root() / m_home; }
    std::filesystem::path ConfigHome() const { return Home() / ".config"; }
    std::filesystem::path Runtime() const { return Root() / m_runtime; }
    std::filesystem::path Windows() const { return Root() / "windows"; }
    std::filesystem::path Scenario() const { return Root() / "scenario.xml"; }
    std::filesystem::path Journal() const { return Root() / "journal.txt"; }

    // The variables that point the program and the library into the folder.
    std::map<std::string, std::string> Variables(ScenarioVariable scenario) const;
    // Sets them in this process, for good.
    void PointEnvironmentHere(ScenarioVariable scenario) const;
    // Sets or unsets TVLO_SIM_SCENARIO alone.
    void SetScenarioVariable(ScenarioVariable scenario) const;

    // Writes the scenario file: these elements (scenario_xml.h) inside
    // <Scenario>.
    void WriteScenario(const std::string& elements) const;
    // Writes talvero.conf, every "@FIRMWARE_DIR@" in it made the Windows
    // directory.
    void WriteConfiguration(const std::string& xml) const;
    // The program's own talvero.conf and firmware files, installed into the
    // Windows directory as the installer does.
    void InstallSampleConfiguration() const;

private:
    TempFolder m_folder;
    std::string m_home;
    std::string m_runtime;
};

// The folder of this test program, made at its first use with this process's
// environment pointed into it, TVLO_SIM_SCENARIO unset. The library opens
// its journal at its first call, so a test program uses the folder before
// the library starts.
const SimFolder& RunFolder();

#endif // TVLO_TESTS_SIM_FOLDER_H
