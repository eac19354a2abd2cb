// Files written whole or not at all, and never into what someone else has
// put at the name: each kind of thing found at the name, for each way of
// writing, then a disk with no space left.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../support/full_disk.h"
#include "../support/temp_directory.h"

namespace dovrin {
namespace {

using testing::FullDisk;
using testing::ReadWholeFile;
using testing::TempDirectory;

// Giving a file to another user takes root, so the case that uses this is skipped for anyone else.
constexpr uid_t kOtherUser = 65534;
const std::string kBytes = "new content";

// Lists a directory without its "." and ".." entries. The names are sorted because readdir
// promises no order, and a directory that cannot be opened gives an empty list.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(directory.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The defaults describe a name with nothing at it, which is also what Look returns when lstat
// fails.
struct Found {
  bool regular = false;
  std::string content;
  mode_t mode = 0;
  uid_t owner = 0;
  ino_t inode = 0;
};

Found Look(const std::string& path) {
  Found f;
  struct stat st;
  // lstat reports a symbolic link as itself; stat would follow it and make it look like the
  // regular file behind it.
  if (::lstat(path.c_str(), &st) != 0) return f;
  f.regular = S_ISREG(st.st_mode);
  f.mode = st.st_mode & 07777;
  f.owner = st.st_uid;
  f.inode = st.st_ino;
  // Only a regular file is read. Opening a FIFO to read would wait for a writer.
  if (f.regular) f.content = ReadWholeFile(path);
  return f;
}

TEST(WholeFile, WhatIsAtTheNameForEachWayOfWriting) {
  const bool root = ::geteuid() == 0;
  const mode_t oldMask = ::umask(0);  // even then new files are private
  std::string skipped;
  // Written and WrittenCut both leave just the new bytes. WrittenTailKept leaves the end of a
  // longer old file behind them, and LeftAlone means the call fails and changes nothing.
  enum class Expect { Written, WrittenTailKept, WrittenCut, LeftAlone };
  struct Case {
    const char* name;
    // Puts something at `path` in `dir`; returns false when it cannot.
    std::function<bool(const TempDirectory& dir, const std::string& path)> plant;
    Expect makeAnew, overwriteOwn, overwriteOwnToLength;
  } cases[] = {
      {"nothing", [](const TempDirectory&, const std::string&) { return true; }, Expect::Written, Expect::Written,
       Expect::Written},
      {"the user's own longer file",
       [](const TempDirectory& dir, const std::string&) {
         // These 22 bytes are longer than the 11 of kBytes. Written over without cutting, they
         // become "new content and a TAIL".
         dir.Write("f", "old content and a TAIL");
         return true;
       },
       Expect::Written, Expect::WrittenTailKept, Expect::WrittenCut},
      {"another user's file others may write",
       [](const TempDirectory& dir, const std::string& path) {
         dir.Write("f", "planted");
         return ::chmod(path.c_str(), 0666) == 0 && ::chown(path.c_str(), kOtherUser, kOtherUser) == 0;
       },
       Expect::Written, Expect::LeftAlone, Expect::LeftAlone},
      {"a symbolic link to the user's file",
       [](const TempDirectory& dir, const std::string& path) {
         // The target stands beside the link, so the check further down can tell whether a write
         // went through it.
         return ::symlink(dir.Write("target", "target content").c_str(), path.c_str()) == 0;
       },
       Expect::Written, Expect::LeftAlone, Expect::LeftAlone},
      {"a hard link to the user's file",
       [](const TempDirectory& dir, const std::string& path) {
         // This is a regular file of the user's own, so type and owner do not give it away.
         // Writing into it would change the target as well, since both names share one inode.
         return ::link(dir.Write("target", "target content").c_str(), path.c_str()) == 0;
       },
       Expect::Written, Expect::LeftAlone, Expect::LeftAlone},
      {"a FIFO", [](const TempDirectory&, const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; },
       Expect::Written, Expect::LeftAlone, Expect::LeftAlone},
      {"a directory", [](const TempDirectory&, const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; },
       Expect::LeftAlone, Expect::LeftAlone, Expect::LeftAlone},
  };
  // The order must match the last three fields of Case, because the loop picks both by the same
  // index.
  const FileWriting ways[] = {FileWriting::MakeAnew, FileWriting::OverwriteOwn, FileWriting::OverwriteOwnToLength};
  for (const Case& c : cases) {
    for (int w = 0; w < 3; ++w) {
      const Expect expect = w == 0 ? c.makeAnew : w == 1 ? c.overwriteOwn : c.overwriteOwnToLength;
      const std::string what = std::string(c.name) + ", way " + std::to_string(w);
      // A fresh directory for each way, so no way finds what the one before it left.
      TempDirectory dir;
      const std::string path = dir.Path("f");
      if (!c.plant(dir, path)) {
        // Root can set up every case, so a failure there is an error. For other users the case is
        // noted and the rest still run.
        ASSERT_FALSE(root) << what << ": could not be set up";
        skipped = what + ": a file another user owns can be made only by root";
        continue;
      }
      const Found before = Look(path);
      const std::vector<std::string> namesBefore = Names(dir.Path());
      const bool written = WriteWholeFile(path.c_str(), kBytes.data(), kBytes.size(), ways[w]);
      const Found after = Look(path);
      EXPECT_EQ(written, expect != Expect::LeftAlone) << what;
      if (expect == Expect::LeftAlone) {
        EXPECT_EQ(after.regular, before.regular) << what;
        EXPECT_EQ(after.content, before.content) << what;
        // The same inode shows that the file was not replaced by another with equal content.
        EXPECT_EQ(after.inode, before.inode) << what;
      } else {
        // Look does not follow links, so this also shows that a link or FIFO gave way to a real
        // file.
        ASSERT_TRUE(after.regular) << what;
        EXPECT_EQ(after.owner, ::geteuid()) << what;
        const std::string tail = "old content and a TAIL";
        EXPECT_EQ(after.content, expect == Expect::WrittenTailKept ? kBytes + tail.substr(kBytes.size()) : kBytes)
            << what;
        // A new file is private; one written over keeps its own mode.
        if (!before.regular || w == 0) { EXPECT_EQ(after.mode, 0600u) << what; }
      }
      // What a link pointed to is never written.
      if (::access(dir.Path("target").c_str(), F_OK) == 0) {
        EXPECT_EQ(ReadWholeFile(dir.Path("target")), "target content") << what;
      }
      // No temporary file is left behind.
      std::vector<std::string> names = Names(dir.Path());
      std::vector<std::string> expected = namesBefore;
      // With nothing planted, the write itself adds "f". Any further name in the directory makes
      // the comparison fail.
      if (std::find(expected.begin(), expected.end(), "f") == expected.end()) {
        expected.push_back("f");
        std::sort(expected.begin(), expected.end());
      }
      if (expect == Expect::LeftAlone) expected = namesBefore;
      EXPECT_EQ(names, expected) << what;
    }
  }
  ::umask(oldMask);
  // Skipping waits until the end, so the cases that could be set up have been checked and the
  // process-wide mask is back.
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST(WholeFile, NothingIsLeftHalfWrittenOnAFullDisk) {
  FullDisk disk;
  if (!disk.Ready()) GTEST_SKIP() << disk.Reason();
  // Far longer than the five bytes of "own", so writing over that file needs space the full disk
  // cannot give.
  const std::string big(8036, 'x');
  disk.Write("own", "short");  // made while there was room
  disk.Fill();
  for (FileWriting way : {FileWriting::MakeAnew, FileWriting::OverwriteOwn, FileWriting::OverwriteOwnToLength}) {
    EXPECT_FALSE(WriteWholeFile(disk.Path("new").c_str(), big.data(), big.size(), way));
    EXPECT_FALSE(WriteWholeFile(disk.Path("own").c_str(), big.data(), big.size(), way));
    // A failed write must leave the old content whole, even for the ways that write over the file.
    EXPECT_EQ(ReadWholeFile(disk.Path("own")), "short");
    // Neither "new" nor a temporary file may remain, not even an empty one.
    EXPECT_EQ(Names(disk.Path()), (std::vector<std::string>{"filler", "own"}));
  }
  // Space back: the same writes go through.
  disk.Free();
  EXPECT_TRUE(WriteWholeFile(disk.Path("new").c_str(), big.data(), big.size(), FileWriting::MakeAnew));
  EXPECT_TRUE(WriteWholeFile(disk.Path("own").c_str(), big.data(), big.size(), FileWriting::OverwriteOwn));
  EXPECT_EQ(ReadWholeFile(disk.Path("new")), big);
  // The new bytes outrun the old "short", so writing over leaves no tail to expect.
  EXPECT_EQ(ReadWholeFile(disk.Path("own")), big);
}

}  // namespace
}  // namespace dovrin
