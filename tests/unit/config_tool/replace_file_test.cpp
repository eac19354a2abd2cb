// A configuration file written whole or not at all: the new contents take
// the name only once they are complete; a refused or failed write leaves
// the old file and no temporary one; permissions, links and names that are
// no ordinary file are kept or refused.
#include "config_tool/replace_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "../support/temp_directory.h"

namespace dovrin::config_tool {
namespace {

using testing::ReadWholeFile;
using testing::TempDirectory;

// The names in the folder, so a temporary file left behind shows.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ReplaceFile, PutsTheContentsUnderTheNameKeepingAnExistingFilesMode) {
  TempDirectory dir;
  const std::string path = dir.Write("XELCFG.CFG", "old record\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  std::string error;
  ASSERT_TRUE(ReplaceFile(path, "new record\n", error)) << error;
  EXPECT_EQ(ReadWholeFile(path), "new record\n");
  EXPECT_EQ(Mode(path), 0640u);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"XELCFG.CFG"});

  // A new file: the permissions the umask leaves of rw-rw-rw-.
  const mode_t mask = ::umask(027);
  ASSERT_TRUE(ReplaceFile(dir.Path("NEW.CFG"), "x", error)) << error;
  ::umask(mask);
  EXPECT_EQ(Mode(dir.Path("NEW.CFG")), 0640u);
  EXPECT_EQ(ReadWholeFile(dir.Path("NEW.CFG")), "x");
}

TEST(ReplaceFile, FollowsALinkToTheFileItNames) {
  TempDirectory dir;
  const std::string target = dir.Write("REAL.CFG", "old");
  ASSERT_EQ(::symlink("REAL.CFG", dir.Path("LINK.CFG").c_str()), 0);
  std::string error;
  ASSERT_TRUE(ReplaceFile(dir.Path("LINK.CFG"), "new", error)) << error;
  EXPECT_EQ(ReadWholeFile(target), "new");
  struct stat st;
  ASSERT_EQ(::lstat(dir.Path("LINK.CFG").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
}

TEST(ReplaceFile, RefusesNamesThatAreNoOrdinaryFileAndChangesNothing) {
  TempDirectory dir;
  dir.MakeDirectory("FOLDER.CFG");
  ASSERT_EQ(::mkfifo(dir.Path("PIPE.CFG").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("nowhere/X.CFG", dir.Path("DANGLING.CFG").c_str()), 0);
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.Path("FOLDER.CFG"), "file status 9/021 (Is a directory)"},
      {dir.Path("PIPE.CFG"), "no ordinary file"},
      {dir.Path("MISSING/X.CFG"), "file status 9/002 (No such file or directory)"},
      {dir.Path("DANGLING.CFG"), "file status 9/002 (No such file or directory)"},
      {"/dev/null", "no ordinary file"},
  };
  const std::vector<std::string> before = Names(dir.Path());
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReplaceFile(c.path, "record", error)) << c.path;
    EXPECT_EQ(error.rfind(c.path + ": cannot be written: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(Names(dir.Path()), before);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("FOLDER.CFG")));
}

// A read-only file in a folder anyone may write to: the rename would go
// through, the file's own permission says no. Run as an unprivileged user
// (root may write anything).
TEST(ReplaceFile, RefusesAFileTheUserMayNotWrite) {
  TempDirectory dir;
  const std::string path = dir.Write("XELCFG.CFG", "read only\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::string error;
    const bool replaced = ReplaceFile(path, "changed\n", error);
    const bool said = error.find("file status 9/013 (Permission denied)") != std::string::npos;
    ::_exit(replaced ? 1 : said ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced; 2: the reason was not given; 3: no unprivileged user";
  EXPECT_EQ(ReadWholeFile(path), "read only\n");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"XELCFG.CFG"});
}

// A write that fails part way (here the file-size limit, as a full disk
// would) leaves the old file whole and no temporary file beside it.
TEST(ReplaceFile, AWriteThatFailsLeavesTheOldFileAndNoTemporaryOne) {
  TempDirectory dir;
  const std::string path = dir.Write("XELCFG.CFG", "the old record\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool replaced = ReplaceFile(path, std::string(1721, 'r'), error);
    const bool said = error.find("file status 9/027 (File too large)") != std::string::npos;
    ::_exit(replaced ? 1 : said ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was taken as done; 2: the reason was not given";
  EXPECT_EQ(ReadWholeFile(path), "the old record\n");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"XELCFG.CFG"});
}

}  // namespace
}  // namespace dovrin::config_tool
