// Reads a scenario file (the XML format of the simulated machine) into a
// MachineSetup.
#ifndef TVLO_SDK_SCENARIO_LOADER_H
#define TVLO_SDK_SCENARIO_LOADER_H

#include <string>

#include "machine_setup.h"

namespace tvlo {

// True with `setup` filled; false with `error` set to one line that names
// the file and, where known, the line in it.
bool LoadScenario(const std::string& path, MachineSetup& setup, std::string& error);

} // namespace tvlo

#endif
