// Program control: start-up, the main loop between the main options screen,
// the font screen and printing, and the end of the run.
#pragma once
#include <string_view>

#include "app/library_binding.h"
#include "app/program.h"

namespace dovrin {

namespace program_message {
constexpr std::string_view kConfigurationNotFound = "Configuration file not found - Please re-enter";
constexpr std::string_view kConfigurationEmpty = "Configuration file is empty - Please re-enter";
}  // namespace program_message

// The whole run with the given library services; returns the exit code, 0.
int RunProgram(const VivoraruBinding& binding);

void StartUp(Program& program);
// One pass of the main loop; false when the user left with F3.
bool MainLoopPass(Program& program);
void MainLoop(Program& program);
// F3: the printer reset as the last line, then Shutdown.
void ExitPath(Program& program);
void Shutdown(Program& program);
// The text file, the output and the configuration file, each if open.
void CloseRunFiles(Program& program);

// The destination is fixed: the printer name replaces the configuration
// prompt, F2 is disabled and the configuration and output area is hidden.
void LockConfigurationArea(Program& program);

// F2: the configuration from the name entered on the main screen, or a
// message and the current configuration when it cannot be read.
void ReloadConfiguration(Program& program);

}  // namespace dovrin
