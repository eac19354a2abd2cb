// The entry points of the screen handler and the platform services that
// the program works with, however they were bound: by name from
// libvivoraru.so, or linked into the executable itself. The forms call
// WSIO and BITOP through it, program control the search and environment
// services.
#pragma once

#include "platform/dos_services.h"
#include "screenio/wsio.h"

namespace dovrin {

using WsioEntryPoint = decltype(&WSIO);

struct VivoraruBinding {
  WsioEntryPoint wsio = nullptr;
  BitopEntryPoint bitop = nullptr;
  FindFirstEntryPoint dosff = nullptr;
  FindFirstEntryPoint dosFindFirst = nullptr;
  FindNextEntryPoint dosFindNext = nullptr;
  GetEnvStringEntryPoint dosGetEnvString = nullptr;
  void* library = nullptr;  // the dlopen handle, kept for the whole run
};

}  // namespace dovrin
