// Opening a file for the printer stream: what is written over, what is
// refused and left as it was, and links planted by another user in a
// sticky directory everybody may write into.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "../support/temp_directory.h"
#include "print/stream_file.h"

namespace dovrin {
namespace {

using testing::ReadWholeFile;
using testing::TempDirectory;
using testing::WorkingDirectoryGuard;

constexpr std::string_view kReset =
    "\x1b"
    "E";

// Rules with the built-in reset and nothing else to keep.
StreamFileRules ResetRules() {
  StreamFileRules rules;
  rules.reset = kReset;
  return rules;
}

std::string StatusOf(const StreamFileOpening& opening) { return StatusText(opening.status).c; }

// Opens, writes "new", closes; the status.
std::string OpenAndWrite(const std::string& path, const StreamFileRules& rules, StreamFileOpening* seen = nullptr) {
  StreamFileOpening opening = OpenStreamFile(path.c_str(), rules, O_NONBLOCK);
  if (seen != nullptr) *seen = opening;
  if (opening.fd >= 0) {
    EXPECT_EQ(::write(opening.fd, "new", 3), 3);
    ::close(opening.fd);
  }
  return StatusOf(opening);
}

TEST(StreamFile, AnEarlierStreamIsWrittenOverAnyOtherFileIsLeftAlone) {
  struct Case {
    const char* name;
    std::string content;  // nullopt-like: "<none>" for no file
    std::string_view reset;
    const char* status;
    bool writtenOver;
  };
  const Case cases[] = {
      {"no file yet", "<none>", kReset, "00", true},
      {"an empty file", "", kReset, "00", true},
      {"a disk stream of an earlier run",
       "\x1b"
       "E\x1b&l1S\r\nline\r\n",
       kReset, "00", true},
      {"a printer port's stream",
       "\n\x1b"
       "E\x1b&l1S\rline\r",
       kReset, "00", true},
      {"a text file", "Dear Sir,\nthank you\n", kReset, "9/017", false},
      {"a file of the reset alone, cut short", "\x1b", kReset, "9/017", false},
      {"a stream of another reset",
       "\x1b"
       "E\x1b&l1S\r\n",
       "\x1b%-12345X", "9/017", false},
      {"no reset configured: a stream begins with ESC", "\x1b&l1S\r\n", "", "00", true},
      {"no reset configured: a text file", "text\r\n", "", "9/017", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string path = dir.Path("OUT.PRT");
    if (c.content != "<none>") dir.Write("OUT.PRT", c.content);
    StreamFileRules rules;
    rules.reset = c.reset;
    StreamFileOpening opening;
    EXPECT_EQ(OpenAndWrite(path, rules, &opening), c.status);
    EXPECT_EQ(ReadWholeFile(path), c.writtenOver ? "new" : c.content);
    if (!c.writtenOver) {
      EXPECT_EQ(opening.refusal, StreamFileRefusal::kNotAStream);
      EXPECT_EQ(std::string(StreamFileMessage("XELOUT", opening).Trimmed()),
                "Error on file XELOUT, file status 9/017, not a stream");
    }
  }
}

TEST(StreamFile, TheControlFileAndConfigurationFilesAreNeverWritten) {
  TempDirectory dir;
  WorkingDirectoryGuard cwd(dir.Path());
  // Empty, or a stream: only who they are keeps them.
  dir.Write("dovrin.ctl", "");
  dir.Write("XELCFG.CFG",
            "\x1b"
            "E");
  ASSERT_EQ(::link("dovrin.ctl", "OTHER.PRT"), 0);
  struct stat cfg;
  ASSERT_EQ(::stat("XELCFG.CFG", &cfg), 0);
  ReadConfigurations read;
  read.Add(static_cast<uint64_t>(cfg.st_dev), static_cast<uint64_t>(cfg.st_ino));
  StreamFileRules rules = ResetRules();
  rules.configurations = &read;
  rules.controlFile = "DOVRIN.CTL";  // found whatever its case, as it is read
  // Names not there as typed that stand for them whatever their case are
  // refused too, before anything is made beside them.
  for (const char* name : {"dovrin.ctl", "DOVRIN.CTL", "OTHER.PRT", "XELCFG.CFG", "./XELCFG.CFG", "xelcfg.cfg"}) {
    SCOPED_TRACE(name);
    StreamFileOpening opening;
    EXPECT_EQ(OpenAndWrite(name, rules, &opening), "9/016");
    EXPECT_EQ(opening.refusal, StreamFileRefusal::kProtectedFile);
  }
  EXPECT_NE(::access("DOVRIN.CTL", F_OK), 0) << "a file was made beside the control file";
  EXPECT_NE(::access("xelcfg.cfg", F_OK), 0) << "a file was made beside the configuration file";
  EXPECT_EQ(ReadWholeFile("dovrin.ctl"), "");
  EXPECT_EQ(ReadWholeFile("XELCFG.CFG"),
            "\x1b"
            "E");
  // Any other file is not the control file.
  EXPECT_EQ(OpenAndWrite("NEW.PRT", rules), "00");
}

TEST(StreamFile, AFifoNobodyReadsIsRefusedNotWaitedFor) {
  TempDirectory dir;
  const std::string path = dir.Path("FIFO");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(OpenAndWrite(path, ResetRules()), "9/006");  // ENXIO
}

// ---- links in a sticky directory everybody may write into ----

constexpr uid_t kOtherUser = 65534;
constexpr uid_t kDirectoryOwner = 65533;

struct LinkCase {
  const char* name;
  bool sticky;  // the directory: mode 1777, else 0777
  uid_t directoryOwner;
  uid_t linkOwner;  // 0: the user running the test
  bool dangling;
  const char* status;
};

TEST(StreamFile, ALinkOfAnotherUserInAStickyDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give links and directories to other users";
  const LinkCase cases[] = {
      {"another user's link", true, 0, kOtherUser, false, "9/013"},
      {"another user's dangling link", true, 0, kOtherUser, true, "9/013"},
      {"the user's own link", true, 0, 0, false, "00"},
      {"the directory owner's link", true, kDirectoryOwner, kDirectoryOwner, false, "00"},
      {"another user's link, the directory not sticky", false, 0, kOtherUser, false, "00"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory base;
    const std::string shared = base.MakeDirectory("spool");
    ASSERT_EQ(::chmod(shared.c_str(), c.sticky ? 01777 : 0777), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.directoryOwner, 0), 0);
    // The victim's file, an earlier stream: followed, it would be emptied.
    const std::string victim = base.Write("victim.prt",
                                          "\x1b"
                                          "E keep\r\n");
    const std::string target = c.dangling ? base.Path("made-by-the-link") : victim;
    const std::string link = shared + "/DOVRIN.PRT";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, 0), 0);
    StreamFileOpening opening;
    EXPECT_EQ(OpenAndWrite(link, ResetRules(), &opening), c.status);
    if (std::string(c.status) == "9/013") {
      EXPECT_EQ(opening.refusal, StreamFileRefusal::kOtherUsersLink);
      EXPECT_EQ(std::string(StreamFileMessage("XELOUT", opening).Trimmed()),
                "Error on file XELOUT, file status 9/013, not your link");
      EXPECT_EQ(ReadWholeFile(victim),
                "\x1b"
                "E keep\r\n");
      EXPECT_NE(::access(base.Path("made-by-the-link").c_str(), F_OK), 0);
    } else {
      EXPECT_EQ(ReadWholeFile(target), "new");
    }
  }
}

TEST(StreamFile, AnOrdinaryFileInAStickyDirectoryIsWrittenAsAnywhere) {
  TempDirectory base;
  const std::string shared = base.MakeDirectory("spool");
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const StreamFileRules rules = ResetRules();
  EXPECT_EQ(OpenAndWrite(shared + "/DOVRIN.PRT", rules), "00");
  base.Write("spool/DOVRIN.PRT",
             "\x1b"
             "Eold\r\n");
  EXPECT_EQ(OpenAndWrite(shared + "/DOVRIN.PRT", rules), "00");
  EXPECT_EQ(ReadWholeFile(shared + "/DOVRIN.PRT"), "new");
}

}  // namespace
}  // namespace dovrin
