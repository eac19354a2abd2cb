// Writing a configuration file whole or not at all: the new contents go to
// a temporary file beside it, reach the disk, and only then take the file's
// name. A refused text, a full disk or a signal part way leaves the file as
// it was, never empty or half written, and the program never reads a file
// that is being written.
#pragma once
#include <string>
#include <string_view>

namespace dovrin::config_tool {

// Puts contents under path. An existing file keeps its permissions (and,
// where the user may give it, its owner); a new one gets those the umask
// allows. A symbolic link is followed: the file it names is replaced. A
// directory, a device, a FIFO or a socket under that name is refused, and
// so is a file the user may not write, although the folder would let the
// rename replace it.
// False with the reason, "FILE: cannot be written: file status 9/028 (No
// space left on device)"; then nothing has changed.
bool ReplaceFile(const std::string& path, std::string_view contents, std::string& error);

}  // namespace dovrin::config_tool
