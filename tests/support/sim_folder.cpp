/*
 * Lays out a run's temporary folder and points this process's environment into it. The accessors
 * give the paths, Variables maps variable names to them, and PointEnvironmentHere sets them.
 * Scenario and configuration files are written into the same layout, and RunFolder makes one such
 * folder per process at its first use.
 */
#include "sim_folder.h"

#include <cstdlib>

#include "scenario_xml.h"

namespace fs = std::filesystem;

namespace {

const char* const SCENARIO_VARIABLE = "TVLO_SIM_SCENARIO";

} // namespace

SimFolder::SimFolder(const std::string& prefix, const std::string& home, const std::string& runtime)
    : m_folder(prefix),
      m_home(home),
      m_runtime(runtime)
{
    fs::create_directories(ConfigHome());
    fs::create_directories(Windows());
    // A runtime folder is the user's alone.
    fs::create_directories(Runtime());
    // owner_all replaces the whole mode, leaving read, write and search to the owner alone.
    fs::permissions(Runtime(), fs::perms::owner_all);
}

std::map<std::string, std::string> SimFolder::Variables(ScenarioVariable scenario) const
{
    std::map<std::string, std::string> variables{
        {"HOME", Home().string()},
        {"XDG_CONFIG_HOME", ConfigHome().string()},
        {"XDG_RUNTIME_DIR", Runtime().string()},
        {"WINDIR", Windows().string()},
        {"TVLO_SIM_JOURNAL", Journal().string()},
    };
    if (scenario == ScenarioVariable::Named)
        variables[SCENARIO_VARIABLE] = Scenario().string();
    return variables;
}

void SimFolder::PointEnvironmentHere(ScenarioVariable scenario) const
{
    for (const auto& [name, value] : Variables(scenario))
        setenv(name.c_str(), value.c_str(), 1);
    // Variables already sets TVLO_SIM_SCENARIO when it is named; this call is still needed to
    // unset a value left from before when it is not.
    SetScenarioVariable(scenario);
}

void SimFolder::SetScenarioVariable(ScenarioVariable scenario) const
{
    if (scenario == ScenarioVariable::Named)
        setenv(SCENARIO_VARIABLE, Scenario().c_str(), 1);
    else
        unsetenv(SCENARIO_VARIABLE);
}

void SimFolder::WriteScenario(const std::string& elements) const
{
    WriteFile(Scenario(), ScenarioText(elements));
}

void SimFolder::WriteConfiguration(const std::string& xml) const
{
    // File="@FIRMWARE_DIR@/a.bin" becomes the Windows directory followed by /a.bin.
    WriteFile(Windows() / "talvero.conf", ReplaceAll(xml, "@FIRMWARE_DIR@", Windows().string()));
}

void SimFolder::InstallSampleConfiguration() const
{
    const fs::path resources = TVLO_RESOURCES_DIR;
    // Every entry of the firmware folder is copied, and files of the same name are overwritten.
    for (const auto& entry : fs::directory_iterator(resources / "firmware"))
        fs::copy_file(entry.path(), Windows() / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    WriteConfiguration(ReadFile(resources / "talvero.conf"));
}

const SimFolder& RunFolder()
{
    // A function-local static is built once, at the first call. The folder is returned by move,
    // which TempFolder allows, after the environment points into it.
    static const SimFolder folder = [] {
        SimFolder made("tvlo-test-run-");
        made.PointEnvironmentHere(ScenarioVariable::Unset);
        return made;
    }();
    return folder;
}
