// The program takes its screen handler and platform services from
// libvivoraru.so, found beside the program itself (or, installed, in the
// library folder its RUNPATH names) and bound entry point by entry point at
// start-up. A missing library or entry point is a clear
// message for the caller to print before it gives up; nothing is bound in
// halves.
#pragma once
#include <string>

#include "run/vivoraru_services.h"

namespace dovrin {

constexpr const char* kVivoraruFileName = "libvivoraru.so";

// The directory the running program was started from (the target of
// /proc/self/exe without its last component), or "" when it cannot be told.
std::string ProgramDirectory();

// Loads libvivoraru.so from the program's directory, or when there is none
// there through the program's RUNPATH, and binds all six
// entry points. On failure the binding is left empty and error says which
// library or which entry point is missing.
bool BindLibrary(VivoraruBinding& binding, std::string& error);
// The same from a given library path (the program passes its own).
bool BindLibraryAt(VivoraruBinding& binding, const std::string& path, std::string& error);

}  // namespace dovrin
