// Loading the configuration file: its name from XELCFG, the lookup through
// the library's DOSFF, the one record read over the built-in record, and
// the escape conversion. The file is only ever read.
#pragma once
#include <unistd.h>

#include "run/vivoraru_services.h"
#include "platform/fixed_text.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace dovrin {

// configFileName from the environment variable XELCFG (cut to 52); left
// as it is when the variable is not set or empty.
void DetermineConfigFileName(RunState& run, const VivoraruBinding& services);

// Whether DOSFF finds the named file (used up to its first space), under
// its name as written or, as on the PC, under the one name equal to it
// ignoring case, which then goes to found. Only ordinary files are looked
// for: a directory of that name is not found. A FIFO of that name counts
// as found, so that the loading refuses it with its own status instead of
// taking it for a missing file.
bool LocateConfigurationFile(const Text<52>& name, RunState& run, const VivoraruBinding& services,
                             Text<LineInput::kNameBytes>* found = nullptr);

// Blanks the font table, then reads the first line of the file named by
// configFileName over the whole record. A file that is not found leaves
// the rest of the built-in record; an open or read failure is reported in
// messageLine and as one line on the console (consoleFd; a negative one,
// for a reload while the screens are up, gets nothing).
void LoadConfiguration(RunState& run, ConfigurationRecord& config, const VivoraruBinding& services,
                       int consoleFd = STDERR_FILENO);

// Every backslash of the record becomes ESC.
void ConvertEscapes(ConfigurationRecord& config);

}  // namespace dovrin
