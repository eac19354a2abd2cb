// The platform services linked into the executable itself, bound like the
// library's. Kept apart from library_binding.cpp so that the program, which
// binds by name only, never needs these symbols at link time.
#include "app/library_binding.h"

namespace dovrin {

void BindLinkedServices(VivoraruBinding& binding) {
  binding.bitop = &BITOP;
  binding.dosff = &DOSFF;
  binding.dosFindFirst = &DOS_FIND_FIRST;
  binding.dosFindNext = &DOS_FIND_NEXT;
  binding.dosGetEnvString = &DOS_GET_ENV_STRING;
}

}  // namespace dovrin
