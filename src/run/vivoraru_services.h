// The entry points of the screen handler and the platform services that
// the program works with, however they were bound: by name from
// libvivoraru.so, or linked into the executable itself. The forms call
// WSIO and BITOP through it, program control the search and environment
// services.
#pragma once

#include <cstdint>

#include "platform/dos_services.h"

namespace dovrin {

// WSIO's C signature (screenio/wsio.h): spelt here, so that what the
// program binds needs nothing of the handler's own code; program control,
// which sees both, holds that the two agree.
using WsioEntryPoint = int16_t (*)(void* control, void* fields, void* data, void* colours, void* palette);

struct VivoraruBinding {
  WsioEntryPoint wsio = nullptr;
  BitopEntryPoint bitop = nullptr;
  FindFirstEntryPoint dosff = nullptr;
  FindFirstEntryPoint dosFindFirst = nullptr;
  FindNextEntryPoint dosFindNext = nullptr;
  GetEnvStringEntryPoint dosGetEnvString = nullptr;
  void* library = nullptr;  // the dlopen handle, kept for the whole run
};

// Binds the platform services linked into this executable (tests, the
// build that links the library's routines in, dovrin-print); WSIO is bound
// separately. Inline, so that a program that binds by name only and never
// calls it needs none of these symbols at link time.
inline void BindLinkedServices(VivoraruBinding& binding) {
  binding.bitop = &BITOP;
  binding.dosff = &DOSFF;
  binding.dosFindFirst = &DOS_FIND_FIRST;
  binding.dosFindNext = &DOS_FIND_NEXT;
  binding.dosGetEnvString = &DOS_GET_ENV_STRING;
}

}  // namespace dovrin
