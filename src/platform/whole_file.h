// The files the screen handler writes on the user's keys (screen captures,
// state dumps) go into the current directory, which may be shared: they
// are written whole or not at all, and never into a file another user can
// read or has planted at the name.
#pragma once
#include <cstddef>

namespace dovrin {

enum class FileWriting {
  // The file is made anew: a new file private to the user (mode 0600),
  // written under a temporary name in the same directory and renamed into
  // place. Whatever had the name before (another user's file, a symbolic
  // or hard link) is replaced, never written into.
  MakeAnew,
  // An existing file is written over from its start without being
  // shortened, but only a regular file the user owns that has no other
  // name, opened without following a symbolic link; any other file at the
  // name is left alone and nothing is written. Without a file at the name
  // a new one is made as by MakeAnew, and one that appears meanwhile is
  // not replaced.
  OverwriteOwn,
  // As OverwriteOwn, and the file is then cut to the bytes written.
  OverwriteOwnToLength,
};

// True when every byte reached the file. When the bytes cannot be written
// whole (a full disk, say), no new file is left behind and an existing
// one is as it was.
bool WriteWholeFile(const char* name, const void* bytes, std::size_t length, FileWriting how);

}  // namespace dovrin
