// What a printer port stands for, on any port name and any value of its
// XELPORT_ variable: a name of more than four characters or none stands for
// nothing; a value that is set chooses a command ("|"), a network printer
// ("tcp:"), a queue of the print spooler ("lp:") or a path, the rest of the
// value untouched; without one only the built-in names stand for something. A network printer's address splits
// into a host and a port that give the address back, a numeric port lying
// in 1 to 65535. Nothing is opened.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "print/printer_port.h"

namespace {

using dovrin::PortTarget;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "port value: check failed: %s\n", what);
    std::abort();
  }
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool BuiltIn(const std::string& upper) {
  for (const char* name : {"PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"})
    if (upper == name) return true;
  return false;
}

void CheckAddress(const char* address) {
  char buffer[512];
  const char* host = nullptr;
  const char* port = nullptr;
  if (!dovrin::SplitNetworkAddress(address, buffer, host, port)) return;
  Check(*host != '\0' && *port != '\0', "an empty host or port");
  const std::string given(address);
  const std::string h(host), p(port);
  if (given[0] == '[') {
    Check(given == "[" + h + "]:" + p, "a bracketed address split otherwise");
    Check(h.find(']') == std::string::npos, "a host that holds the closing bracket");
  } else {
    Check(given == h + ":" + p, "an address split otherwise");
    Check(p.find(':') == std::string::npos, "a port that holds a colon");
  }
  if (p.find_first_not_of("0123456789") == std::string::npos) {
    const unsigned long number = std::strtoul(port, nullptr, 10);
    Check(number >= 1 && number <= 65535, "a port number outside 1 to 65535");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string name = provider.ConsumeRandomLengthString(6);
  const std::string value = provider.ConsumeRemainingBytesAsString();
  const std::string cValue(value.c_str());  // the environment ends it at its first NUL
  // The variable is set only where the environment can hold its name.
  const std::string variable = "XELPORT_" + Upper(name);
  const bool settable = name.find('=') == std::string::npos && name.find('\0') == std::string::npos;
  if (settable) ::setenv(variable.c_str(), cValue.c_str(), 1);

  const PortTarget target = dovrin::ResolvePrinterPort(name);
  const bool usable = !name.empty() && name.size() <= 4 && settable;
  if (!usable && !(name.size() >= 1 && name.size() <= 4 && BuiltIn(Upper(name)))) {
    Check(target.kind == PortTarget::Kind::kNone, "a name that cannot be a port stands for something");
  } else if (usable && !cValue.empty()) {
    if (cValue[0] == '|') {
      Check(target.kind == PortTarget::Kind::kCommand && cValue.substr(1) == target.text, "a command");
    } else if (cValue.rfind("tcp:", 0) == 0) {
      Check(target.kind == PortTarget::Kind::kSocket && cValue.substr(4) == target.text, "a network printer");
      CheckAddress(target.text);
    } else if (cValue.rfind("lp:", 0) == 0) {
      Check(target.kind == PortTarget::Kind::kSpooler && cValue.substr(3) == target.text, "a spooler queue");
    } else {
      Check(target.kind == PortTarget::Kind::kPath && cValue == target.text, "a path");
    }
  } else {
    Check((target.kind != PortTarget::Kind::kNone) == BuiltIn(Upper(name)), "a built-in name");
  }
  // Any value as an address, too.
  CheckAddress(cValue.c_str());
  if (settable) ::unsetenv(variable.c_str());
  return 0;
}
