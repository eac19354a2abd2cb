// Binding libvivoraru.so by name: dlopen beside the program or through the
// program's RUNPATH, dlsym of each entry point, all or nothing.
#include "app/library_binding.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <type_traits>

#include "screenio/wsio.h"

namespace dovrin {

static_assert(std::is_same_v<WsioEntryPoint, decltype(&WSIO)>, "the bound WSIO has the handler's own signature");

std::string ProgramDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  const std::string self(path, static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  if (slash == std::string::npos) return std::string();
  return self.substr(0, slash == 0 ? 1 : slash);
}

namespace {

template <typename EntryPoint>
bool BindEntry(void* library, const char* name, const std::string& path, EntryPoint& target, std::string& error) {
  ::dlerror();
  void* symbol = ::dlsym(library, name);
  if (symbol == nullptr) {
    error = "the library " + path + " has no entry point " + name;
    return false;
  }
  target = reinterpret_cast<EntryPoint>(symbol);
  return true;
}

}  // namespace

bool BindLibraryAt(VivoraruBinding& binding, const std::string& path, std::string& error) {
  binding = VivoraruBinding{};
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = ::dlerror();
    error = "cannot load the library " + path;
    if (reason != nullptr) error += std::string(" (") + reason + ")";
    return false;
  }
  VivoraruBinding bound;
  bound.library = library;
  if (!BindEntry(library, "WSIO", path, bound.wsio, error) || !BindEntry(library, "BITOP", path, bound.bitop, error) ||
      !BindEntry(library, "DOSFF", path, bound.dosff, error) ||
      !BindEntry(library, "DOS_FIND_FIRST", path, bound.dosFindFirst, error) ||
      !BindEntry(library, "DOS_FIND_NEXT", path, bound.dosFindNext, error) ||
      !BindEntry(library, "DOS_GET_ENV_STRING", path, bound.dosGetEnvString, error)) {
    ::dlclose(library);
    return false;
  }
  binding = bound;
  return true;
}

bool BindLibrary(VivoraruBinding& binding, std::string& error) {
  const std::string directory = ProgramDirectory();
  if (directory.empty()) {
    binding = VivoraruBinding{};
    error = std::string("cannot find the program's own directory to load ") + kVivoraruFileName;
    return false;
  }
  const std::string beside = directory + "/" + kVivoraruFileName;
  // A library beside the program wins (the build tree, a copied pair). An
  // installed program has none there and takes the one its RUNPATH names
  // (the installation's library folder), by the bare name.
  if (::access(beside.c_str(), F_OK) == 0) return BindLibraryAt(binding, beside, error);
  std::string byName;
  if (BindLibraryAt(binding, kVivoraruFileName, byName)) return true;
  error = "cannot load the library " + beside + " (no such file); " + byName;
  return false;
}

}  // namespace dovrin
