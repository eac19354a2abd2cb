// The handler's extras on the fake console with a scripted keyboard: local
// and shared copy and paste, the screen capture and state dump files, the
// Esc prefix and the command shell, and the DOS build's differences. Every
// test works in a scratch directory of its own (the files land in the
// current directory) with a pickup block of its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "../support/full_disk.h"
#include "../support/temp_directory.h"
#include "entry_rig.h"
#include "screenio/pickup_buffer.h"

namespace dovrin {
namespace {

using testing::Ch;
using testing::EnvironmentGuard;
using testing::Ext;
using testing::FakeConsole;
using testing::Pos;
using testing::ReadWholeFile;
using testing::ScriptedKeyboard;
using testing::TempDirectory;
using testing::TestMap;
using testing::TestPickupName;
using testing::Text;
using testing::WorkingDirectoryGuard;

constexpr uint8_t C = kCtrlHeld;
constexpr char kFill = static_cast<char>(0xFE);

const KeyEvent kEsc = Ch(0x1B, 0x01), kCtrlD = Ch(0x04, 0x20, C), kCtrlC = Ch(0x03, 0x2E, C);
const KeyEvent kRight = Ext(0x4D), kLeft = Ext(0x4B), kAltF = Ext(0x21, kAltHeld), kAltW = Ext(0x11, kAltHeld);
const KeyEvent kKeypadPlus = Ch('+', 0x4E), kKeypadMinus = Ch('-', 0x4A);
const KeyEvent kLocalCopy = Ext(0x90, C), kLocalPaste = Ext(0x8E, C), kCapture = Ext(0x96, C);
const KeyEvent kCtrlPrtSc = Ext(0x72, C), kF3 = Ext(0x3D);

std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A handler that works in a scratch directory.
struct Rig {
  explicit Rig(HandlerBuild build = HandlerBuild::Library, const HandlerOptions& options = {},
               const char* pickupName = nullptr)
      : cwd(directory.Path()),
        entry(options, build, pickupName),
        console(entry.console),
        keyboard(entry.keyboard),
        handler(entry.handler),
        map(entry.map) {}

  int16_t Entry(int cursor, const std::vector<KeyEvent>& keys) { return entry.Entry(cursor, keys); }
  int Cursor() const { return entry.Cursor(); }
  int Beeps() const { return entry.Beeps(); }
  std::string File(const std::string& name) const { return ReadWholeFile(directory.Path(name)); }
  bool Exists(const std::string& name) const {
    struct stat st;
    return ::stat(directory.Path(name).c_str(), &st) == 0;
  }

  TempDirectory directory;
  WorkingDirectoryGuard cwd;
  testing::EntryRig entry;
  FakeConsole& console;
  ScriptedKeyboard& keyboard;
  ScreenHandler& handler;
  TestMap& map;
};

// ---- copy and paste ----

struct CopyCase {
  const char* name;
  uint16_t flags;
  const char* text;
  int fromColumn;  // in the 10-character field at row 2, column 11
  std::vector<KeyEvent> before;
  std::string pasted;  // into an empty 20-character field
};

TEST(HandlerCopy, LocalCopyTakesWhatTheScreenShowsToTheFieldsEnd) {
  const CopyCase cases[] = {
      {"from the cursor, trailing spaces dropped", 0, "ab cd", 12, {}, "b cd"},
      {"fill characters are spaces", kShowFill, "ab  cd", 11, {}, "ab  cd"},
      {"a protected field counts", kProtected, "label", 11, {}, "label"},
      {"a hidden field gives its blanks", kHidden, "secret", 11, {}, ""},
      {"word-stop ends at the word", 0, "ab,cd", 11, {kAltF}, "ab"},
      {"word-stop with space words", 0, "ab,cd ef", 11, {kAltF, kAltW}, "ab,cd"},
      {"the whole field", 0, "0123456789", 11, {}, "0123456789"},
  };
  for (const CopyCase& c : cases) {
    Rig rig;
    rig.map.Add(2, 11, 10, c.flags, c.text);
    const int target = rig.map.Add(5, 1, 20, 0);
    rig.Entry(Pos(2, c.fromColumn), c.before + std::vector<KeyEvent>{kLocalCopy});
    EXPECT_EQ(rig.Beeps(), 0) << c.name;
    rig.Entry(Pos(5, 1), {kLocalPaste});
    EXPECT_EQ(rig.map.Text(target), (c.pasted + std::string(20, ' ')).substr(0, 20)) << c.name;
    EXPECT_EQ(rig.Cursor(), Pos(5, 1)) << c.name;
  }
}

TEST(HandlerCopy, CopyOutsideEveryFieldBeepsAndKeepsTheBuffer) {
  Rig rig;
  rig.map.Add(2, 11, 10, 0, "kept");
  const int target = rig.map.Add(5, 1, 20, 0);
  rig.Entry(Pos(2, 11), {kLocalCopy});
  rig.Entry(Pos(10, 1), {kLocalCopy});
  EXPECT_EQ(rig.Beeps(), 1);
  rig.Entry(Pos(5, 1), {kLocalPaste});
  EXPECT_EQ(rig.map.Text(target).substr(0, 4), "kept");
}

TEST(HandlerCopy, CopyStopsAtTheEndOfTheMap) {
  Rig rig;
  rig.map.Add(24, 75, 10, 0, "tailend");  // runs past position 1920
  const int target = rig.map.Add(5, 1, 20, 0);
  rig.Entry(Pos(24, 75), {kLocalCopy});
  rig.Entry(Pos(5, 1), {kLocalPaste});
  EXPECT_EQ(rig.map.Text(target).substr(0, 7), "tailen ");
}

TEST(HandlerPaste, TenCharactersAtASecondLastPositionInOverwriteMode) {
  Rig rig;
  rig.map.Add(2, 1, 10, 0, "abcdefghij");
  const int target = rig.map.Add(4, 1, 6, 0, "uvwxyz");
  const int next = rig.map.Add(6, 1, 6, 0);
  rig.Entry(Pos(2, 1), {kLocalCopy});
  rig.Entry(Pos(4, 5), {kLocalPaste});
  EXPECT_EQ(rig.map.Text(target), "uvwxab");
  EXPECT_EQ(rig.map.Text(next), "      ");
  EXPECT_EQ(rig.Cursor(), Pos(4, 5));
  EXPECT_EQ(rig.Beeps(), 0);
  EXPECT_EQ(rig.map.control.editCount, 2);
}

TEST(HandlerPaste, InsertModeAndRefusedCharacters) {
  Rig rig;
  rig.map.Add(2, 1, 10, 0, "12x4");
  const int inserting = rig.map.Add(4, 1, 8, 0, "AB");
  const int numeric = rig.map.Add(6, 1, 8, kNumeric);
  rig.Entry(Pos(2, 1), {kLocalCopy});
  // Insert mode pushes the old text right; a numeric field refuses the "x"
  // with a beep and the paste stops there.
  rig.Entry(Pos(4, 2), {Ch(0x7F, 0x0E, C), kLocalPaste, Ch(0x7F, 0x0E, C)});
  EXPECT_EQ(rig.map.Text(inserting), "A12x4B  ");
  rig.Entry(Pos(6, 1), {kLocalPaste});
  EXPECT_EQ(rig.map.Text(numeric), "12      ");
  EXPECT_EQ(rig.Beeps(), 1);
  EXPECT_EQ(rig.Cursor(), Pos(6, 1));
}

TEST(HandlerSharedCopy, CopiedInOneHandlerPastedInAnother) {
  TestPickupName shared;
  Rig first(HandlerBuild::Library, {}, shared.c_str());
  Rig second(HandlerBuild::Library, {}, shared.c_str());
  first.map.Add(2, 1, 10, 0, "shared");
  const int target = second.map.Add(3, 1, 10, 0);
  // Pasting the new, empty block does nothing.
  second.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_EQ(second.map.Text(target), std::string(10, ' '));
  first.Entry(Pos(2, 1), {kKeypadPlus});
  second.Entry(Pos(3, 3), {kKeypadMinus});
  EXPECT_EQ(second.map.Text(target), "  shared  ");
  EXPECT_EQ(second.Cursor(), Pos(3, 3));
  // The local buffer is another one.
  second.Entry(Pos(3, 1), {kLocalPaste});
  EXPECT_EQ(second.map.Text(target), "  shared  ");

  // The block as other programs see it: native length, 80 characters.
  PickupBuffer outside;
  ASSERT_TRUE(outside.Open(shared.c_str()));
  PickupBlock block;
  ASSERT_TRUE(outside.Read(block));
  EXPECT_EQ(block.length, 6);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.text), 80), "shared" + std::string(74, ' '));
  // A length beyond 80 written by another program pastes the 80.
  block.length = 0xFFFF;
  std::memset(block.text, 'z', sizeof block.text);
  ASSERT_TRUE(outside.Write(block));
  second.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_EQ(second.map.Text(target), "zzzzzzzzzz");
}

TEST(HandlerSharedCopy, AnUnusableBlockMakesSharedCopyAndPasteDoNothing) {
  TestPickupName shared;
  // Someone else's kind of block: open to the group.
  const int fd = shm_open(shared.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0660), 0);
  ASSERT_EQ(ftruncate(fd, 82), 0);
  close(fd);
  Rig rig(HandlerBuild::Library, {}, shared.c_str());
  rig.map.Add(2, 1, 10, 0, "text");
  const int target = rig.map.Add(3, 1, 10, 0, "keep");
  rig.Entry(Pos(2, 1), {kKeypadPlus});
  rig.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_FALSE(rig.handler.SharedPickupAvailable());
  EXPECT_EQ(rig.map.Text(target), "keep      ");
  EXPECT_EQ(rig.Beeps(), 0);
}

// The characters the handler showed on the screen's 25th line, one string
// per show request that reached it.
std::vector<std::string> ShownOnLastLine(const FakeConsole& console) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (const FakeConsole::ShowRequest& show : console.shows) {
    std::string line;
    for (int i = show.offset; i < show.offset + show.length && i < FakeConsole::kImageBytes; ++i, ++at) {
      if (i >= 24 * 160 && i % 2 == 0) line.push_back(static_cast<char>(console.written[at]));
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

TEST(HandlerSharedCopy, ARefusedBlockIsNamedOnceOnTheLastLine) {
  struct Case {
    const char* name;
    bool needsRoot;
    // Puts a block nobody should use at `path` (an object's or a file's).
    void (*squat)(const std::string& path);
    const char* why;
  };
  const Case cases[] = {
      {"another user's block", true,
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(ftruncate(fd, 82), 0);
         ASSERT_EQ(fchown(fd, 65534, 65534), 0);
         close(fd);
       },
       "is not yours"},
      {"a block the group may open", false,
       [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(fchmod(fd, 0660), 0);
         close(fd);
       },
       "is not yours"},
      {"a symbolic link at its name", false,
       [](const std::string& path) { ASSERT_EQ(::symlink("/etc/hostname", path.c_str()), 0); }, "is not yours"},
      {"a place that cannot be made", false, [](const std::string&) {}, "cannot be made"},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && geteuid() != 0) {
      std::printf("[  SKIPPED ] %s: needs root to give a file to another user\n", c.name);
      continue;
    }
    SCOPED_TRACE(c.name);
    TempDirectory place;
    const std::string path = std::string(c.why) == "cannot be made" ? place.Path("missing/BLOCK") : place.Path("BLOCK");
    c.squat(path);
    Rig rig(HandlerBuild::Library, {}, path.c_str());
    rig.map.Add(2, 1, 10, 0, "text");
    const int target = rig.map.Add(3, 1, 10, 0, "keep");
    rig.Entry(Pos(2, 1), {kKeypadPlus, kKeypadMinus});
    rig.Entry(Pos(3, 1), {kKeypadMinus, kKeypadPlus});
    EXPECT_FALSE(rig.handler.SharedPickupAvailable());
    EXPECT_EQ(rig.map.Text(target), "keep      ");
    EXPECT_EQ(rig.Beeps(), 0);
    // Said once, at the first shared copy, and gone at the next key.
    std::string note = "Shared copy and paste are off: " + path + " " + c.why;
    note.resize(80, ' ');
    const std::vector<std::string> shown = ShownOnLastLine(rig.console);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], note);
    EXPECT_EQ(shown[1], std::string(80, ' '));
    EXPECT_EQ(rig.console.Line(24), std::string(80, ' '));
  }
}

TEST(HandlerSharedCopy, ALockHeldTooLongGivesUpWithABeep) {
  TestPickupName shared;
  Rig rig(HandlerBuild::Library, {}, shared.c_str());
  rig.map.Add(2, 1, 10, 0, "new");
  const int target = rig.map.Add(3, 1, 10, 0, "keep");
  PickupBuffer outside;
  ASSERT_TRUE(outside.Open(shared.c_str()));
  PickupBlock old{};
  old.length = 3;
  std::memcpy(old.text, "old", 3);
  ASSERT_TRUE(outside.Write(old));
  // Another program holds the lock for three seconds.
  const int holder = shm_open(shared.c_str(), O_RDWR, 0);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  std::thread release([holder] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    flock(holder, LOCK_UN);
  });
  const auto start = std::chrono::steady_clock::now();
  rig.Entry(Pos(2, 1), {kKeypadPlus});
  EXPECT_EQ(rig.Beeps(), 1);
  rig.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_EQ(rig.Beeps(), 1);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(rig.map.Text(target), "keep      ");
  // Each gave up after the wait limit, not at once and not when the lock came free.
  EXPECT_GE(waited, 2 * PickupBuffer::kLockWaitMilliseconds / 1000.0 - 0.05);
  EXPECT_LT(waited, 3.0);
  release.join();
  close(holder);
  // The lock free again, the old block is there and copying works.
  rig.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_EQ(rig.map.Text(target), "oldp      ");
  rig.Entry(Pos(2, 1), {kKeypadPlus});
  rig.Entry(Pos(3, 5), {kKeypadMinus});
  EXPECT_EQ(rig.map.Text(target), "oldpnew   ");
  EXPECT_EQ(rig.Beeps(), 0);
}

TEST(HandlerSharedCopy, ABlockCutShortByAnotherProgramPastesNothing) {
  TestPickupName shared;
  Rig rig(HandlerBuild::Library, {}, shared.c_str());
  rig.map.Add(2, 1, 10, 0, "copied");
  const int target = rig.map.Add(3, 1, 10, 0, "keep");
  rig.Entry(Pos(2, 1), {kKeypadPlus});
  // Another program of the same user empties the object while this one
  // holds it open: paste finds nothing instead of faulting.
  ASSERT_EQ(::truncate(shared.Path().c_str(), 0), 0);
  rig.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_EQ(rig.map.Text(target), "keep      ");
  // The next copy gives the block its size back.
  rig.Entry(Pos(2, 1), {kKeypadPlus});
  rig.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_EQ(rig.map.Text(target), "copied    ");
}

TEST(PickupBuffer, CreatedForTheUserAloneWithLengthZero) {
  TestPickupName shared;
  PickupBuffer buffer;
  ASSERT_TRUE(buffer.Open(shared.c_str()));
  struct stat st;
  ASSERT_EQ(::stat(shared.Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 82);
  EXPECT_EQ(st.st_uid, geteuid());
  PickupBlock block;
  ASSERT_TRUE(buffer.Read(block));
  EXPECT_EQ(block.length, 0);

  char name[64];
  PickupBuffer::UserBlockName(name, sizeof name);
  EXPECT_EQ(std::string(name), "/SHAREMEM_CAP_GPICKUP.BUF." + std::to_string(getuid()));
}

TEST(PickupBuffer, LivesInThePrivateRuntimeDirectoryWhenThereIsOne) {
  char objectName[64];
  PickupBuffer::UserBlockName(objectName, sizeof objectName);
  TempDirectory runtime;
  const std::string open = runtime.MakeDirectory("open");
  ASSERT_EQ(::chmod(runtime.Path().c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open.c_str(), 01777), 0);
  struct Case {
    std::optional<std::string> xdg;
    std::string place;
  };
  const Case cases[] = {
      {runtime.Path(), runtime.Path("SHAREMEM_CAP_GPICKUP.BUF")},
      {std::nullopt, objectName},
      {"", objectName},
      {"relative/dir", objectName},
      {open, objectName},                  // others may make files there
      {runtime.Path("none"), objectName},  // no such directory
  };
  for (const Case& c : cases) {
    EnvironmentGuard xdg("XDG_RUNTIME_DIR", c.xdg);
    char place[256];
    PickupBuffer::UserBlockPlace(place, sizeof place);
    EXPECT_EQ(std::string(place), c.place) << c.xdg.value_or("(unset)");
  }
  // The block made there is the user's alone.
  PickupBuffer buffer;
  ASSERT_TRUE(buffer.Open(runtime.Path("SHAREMEM_CAP_GPICKUP.BUF").c_str()));
  struct stat st;
  ASSERT_EQ(::stat(runtime.Path("SHAREMEM_CAP_GPICKUP.BUF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 82);
}

// ---- capture and dump files ----

std::string ExpectedCapture(const std::vector<std::string>& lines) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    std::string line = row < static_cast<int>(lines.size()) ? lines[row] : "";
    line.resize(80, ' ');
    text += line + "\r\n";
  }
  return text;
}

TEST(HandlerCapture, FilesNumberedFrom000AndAgainAfter999) {
  Rig rig;
  rig.map.Add(1, 1, 5, kProtected, "TITLE");
  rig.map.Add(2, 3, 4, kShowFill, "ab");
  rig.Entry(Pos(2, 3), {kCapture});
  const std::string expected = ExpectedCapture({"TITLE", std::string("  ab") + kFill + kFill});
  EXPECT_EQ(rig.File("CAPSCRN.000"), expected);
  EXPECT_EQ(rig.File("CAPSCRN.000").size(), 2050u);
  EXPECT_FALSE(rig.Exists("CAPSCRN.001"));

  rig.Entry(Pos(2, 3), Text("XY") + std::vector<KeyEvent>{kCapture});
  EXPECT_EQ(rig.File("CAPSCRN.001"), ExpectedCapture({"TITLE", std::string("  XY") + kFill + kFill}));
  for (int i = 2; i <= 999; ++i) rig.keyboard.Add(kCapture);
  rig.Entry(Pos(2, 3), {});
  EXPECT_TRUE(rig.Exists("CAPSCRN.999"));
  // The 1001st file is number 000 again, written over the first.
  rig.Entry(Pos(2, 3), Text("Z") + std::vector<KeyEvent>{kCapture});
  EXPECT_EQ(rig.File("CAPSCRN.000"), ExpectedCapture({"TITLE", std::string("  ZY") + kFill + kFill}));
  EXPECT_EQ(rig.Beeps(), 0);
}

TEST(HandlerCapture, AnExistingFileIsOverwrittenFromItsStartNotShortened) {
  struct Case {
    HandlerBuild build;
    KeyEvent key;
    bool tailKept;
  } cases[] = {
      {HandlerBuild::Library, kCapture, true},
      {HandlerBuild::Dos, kCtrlPrtSc, false},         // made anew
      {HandlerBuild::Dos, Ch(0x1C, 0x2B, C), false},  // the Linux console's Ctrl+PrtSc
  };
  for (const Case& c : cases) {
    Rig rig(c.build);
    rig.map.Add(1, 1, 2, kProtected, "hi");
    const std::string tail = "TAIL";
    rig.directory.Write("CAPSCRN.000", std::string(2050, 'o') + tail);
    rig.Entry(Pos(1, 1), {c.key});
    const std::string file = rig.File("CAPSCRN.000");
    EXPECT_EQ(file.substr(0, 2050), ExpectedCapture({"hi"}));
    EXPECT_EQ(file.size(), c.tailKept ? 2054u : 2050u);
  }
}

TEST(HandlerCapture, NeverWritesThroughALinkOrIntoAFifo) {
  Rig rig;
  rig.map.Add(1, 1, 2, kProtected, "hi");
  const std::string target = rig.directory.Write("elsewhere", "untouched");
  ASSERT_EQ(::symlink(target.c_str(), rig.directory.Path("CAPSCRN.000").c_str()), 0);
  ASSERT_EQ(::mkfifo(rig.directory.Path("CAPSCRN.001").c_str(), 0600), 0);
  rig.Entry(Pos(1, 1), {kCapture, kCapture, kCapture});
  EXPECT_EQ(rig.File("elsewhere"), "untouched");
  EXPECT_EQ(rig.File("CAPSCRN.002"), ExpectedCapture({"hi"}));
}

// In a shared directory another user may have made the next capture's or
// dump's file beforehand (writable for all, to read what lands in it), or
// put a hard link there. The library's handler leaves such a file alone
// and the capture or dump is lost; the DOS build makes its file anew.
// Either way a new file is the user's alone.
TEST(HandlerCapture, AnotherUsersFileOrAHardLinkAtTheName) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file another user owns can be made only by root";
  for (HandlerBuild build : {HandlerBuild::Library, HandlerBuild::Dos}) {
    const bool dos = build == HandlerBuild::Dos;
    SCOPED_TRACE(dos ? "DOS build" : "library");
    Rig rig(build);
    rig.map.Add(1, 1, 2, kProtected, "hi");
    for (const char* name : {"CAPSCRN.000", "WSIODUMP.000"}) {
      const std::string path = rig.directory.Write(name, "");
      ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const int planted = ::open(rig.directory.Path("CAPSCRN.000").c_str(), O_RDONLY);
    const std::string mine = rig.directory.Write("mine", "the user's own text");
    ASSERT_EQ(::link(mine.c_str(), rig.directory.Path("CAPSCRN.001").c_str()), 0);
    const KeyEvent capture = dos ? kCtrlPrtSc : kCapture;
    rig.Entry(Pos(1, 1), {capture, capture, capture, kEsc, kCtrlD});

    struct stat st;
    ASSERT_EQ(::fstat(planted, &st), 0);
    EXPECT_EQ(st.st_size, 0) << "nothing was written into the planted file";
    ::close(planted);
    EXPECT_EQ(rig.File("mine"), "the user's own text");
    for (const char* name : {"CAPSCRN.000", "CAPSCRN.001", "CAPSCRN.002", "WSIODUMP.000"}) {
      ASSERT_EQ(::lstat(rig.directory.Path(name).c_str(), &st), 0) << name;
      const bool left = !dos && std::string(name) != "CAPSCRN.002";
      const std::string content = rig.File(name);
      if (left) {
        EXPECT_NE(content.substr(0, 2), "hi") << name;
        EXPECT_NE(content.substr(0, 8), "WSIODUMP") << name;
      } else {
        EXPECT_EQ(st.st_uid, 0u) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(st.st_nlink, 1u) << name;
        EXPECT_EQ(content.substr(0, name[0] == 'C' ? 2 : 8), name[0] == 'C' ? "hi" : "WSIODUMP") << name;
      }
    }
  }
}

TEST(HandlerCapture, NewFilesArePrivateWhateverTheUmask) {
  for (HandlerBuild build : {HandlerBuild::Library, HandlerBuild::Dos}) {
    Rig rig(build);
    rig.map.Add(1, 1, 2, kProtected, "hi");
    const mode_t oldMask = ::umask(0);
    rig.Entry(Pos(1, 1), {build == HandlerBuild::Dos ? kCtrlPrtSc : kCapture, kEsc, kCtrlD});
    ::umask(oldMask);
    for (const char* name : {"CAPSCRN.000", "WSIODUMP.000"}) {
      struct stat st;
      ASSERT_EQ(::stat(rig.directory.Path(name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
  }
}

// A capture or dump that does not fit on the disk leaves no file (once a
// 0-byte capture and a dump cut at 4096 bytes); its number is used up.
TEST(HandlerCapture, AFullDiskLeavesNoFile) {
  for (HandlerBuild build : {HandlerBuild::Library, HandlerBuild::Dos}) {
    const bool dos = build == HandlerBuild::Dos;
    Rig rig(build);
    testing::FullDisk disk;
    if (!disk.Ready()) GTEST_SKIP() << disk.Reason();
    WorkingDirectoryGuard onFullDisk(disk.Path());
    disk.Fill();
    rig.map.Add(1, 1, 2, kProtected, "hi");
    const KeyEvent capture = dos ? kCtrlPrtSc : kCapture;
    rig.Entry(Pos(1, 1), {capture, kEsc, kCtrlD});
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.Path())) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"filler"}) << (dos ? "DOS build" : "library");
    disk.Free();
    rig.Entry(Pos(1, 1), {capture, kEsc, kCtrlD});
    EXPECT_EQ(ReadWholeFile(disk.Path("CAPSCRN.001")), ExpectedCapture({"hi"}));
    EXPECT_EQ(ReadWholeFile(disk.Path("WSIODUMP.001")).size(), 12u + 8024u);
  }
}

TEST(HandlerDump, HeaderThenTheHandlerState) {
  Rig rig;
  rig.map.Add(1, 1, 3, kProtected, "MAP");
  rig.map.Add(2, 1, 5, 0, "abc");
  // Alt+F turns word-stop on; the local copy holds "bc".
  rig.Entry(Pos(2, 2), {kAltF, kLocalCopy, kEsc, kCtrlD, kCtrlD});
  const std::string dump = rig.File("WSIODUMP.000");
  ASSERT_EQ(dump.size(), 12u + 8024u);
  EXPECT_EQ(dump.substr(0, 8), "WSIODUMP");
  EXPECT_EQ(dump.substr(8, 4), std::string("\x00\x01\x1f\x58", 4));  // version 1, 8024 bytes
  const std::string state = dump.substr(12);
  EXPECT_EQ(state.substr(0, 2), "LC");
  EXPECT_EQ(state.substr(2, 2), std::string("\x00\x19", 2));  // 25 rows
  EXPECT_EQ(state.substr(4, 3), "NYY");                       // overwrite, drawn, Esc prefix
  EXPECT_EQ(state.substr(7, 3), std::string("\x0f\x47\xfe", 3));
  EXPECT_EQ(state.substr(10, 2), std::string("\x00\x02", 2));          // word-stop
  EXPECT_EQ(state.substr(12, 2), std::string("\x00\x52", 2));          // cursor 82
  EXPECT_EQ(state.substr(14, 4), std::string("\x03\xe7\x00\x00", 4));  // capture 999, dump 000
  EXPECT_EQ(state.substr(18, 1), "Y");                                 // the shared block is open
  EXPECT_EQ(state.substr(20, 2), std::string("\x00\x00", 2));          // Esc emptied the stack
  EXPECT_EQ(state.substr(102, 4), std::string("\x00\x02"
                                              "bc",
                                              4));
  EXPECT_EQ(state.substr(184, 6), std::string("M\x1f"
                                              "A\x1f"
                                              "P\x1f",
                                              6));
  EXPECT_EQ(state.substr(4024, 6), std::string("M\x1f"
                                               "A\x1f"
                                               "P\x1f",
                                               6));
  // The prefix stays for a second dump.
  EXPECT_EQ(rig.File("WSIODUMP.001").substr(12 + 16, 2), std::string("\x00\x01", 2));
  EXPECT_EQ(rig.Beeps(), 0);
}

// ---- Esc prefix and command shell ----

// A COMSPEC that notes each run and its arguments in a file.
struct RecordingShell {
  explicit RecordingShell(const TempDirectory& directory)
      : log(directory.Path("shell.log")),
        script(directory.Write("shell.sh", "#!/bin/sh\necho \"ran args=$# [$*]\" >>'" + log + "'\n")),
        comspec("COMSPEC", script) {
    ::chmod(script.c_str(), 0700);
  }
  int Runs() const {
    const std::string text = ReadWholeFile(log);
    int runs = 0;
    for (std::size_t at = text.find("ran"); at != std::string::npos; at = text.find("ran", at + 1)) ++runs;
    return runs;
  }
  std::string log;
  std::string script;
  EnvironmentGuard comspec;
};

TEST(HandlerShell, EscPrefixSequences) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
    int shells;
    int dumps;
  } cases[] = {
      {"one Esc", {kEsc}, 0, 0},
      {"Esc then another key", {kEsc, kRight}, 0, 0},
      {"Esc, another key, Esc", {kEsc, kRight, kEsc}, 0, 0},
      {"Esc, a typed key, Ctrl+D", {kEsc, Ch('q'), kCtrlD}, 0, 0},
      {"Ctrl+D alone", {kCtrlD}, 0, 0},
      {"Esc Esc", {kEsc, kEsc}, 1, 0},
      {"Esc Ctrl+D Esc: a dump, then the shell", {kEsc, kCtrlD, kEsc}, 1, 1},
      {"Esc Ctrl+D Ctrl+D Esc", {kEsc, kCtrlD, kCtrlD, kEsc}, 1, 2},
      {"after the shell the prefix is clear", {kEsc, kEsc, kEsc}, 1, 0},
      {"Esc Esc Esc Esc", {kEsc, kEsc, kEsc, kEsc}, 2, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    RecordingShell shell(rig.directory);
    rig.map.Add(2, 1, 5, 0, "ab");
    rig.Entry(Pos(2, 2), c.keys);
    EXPECT_EQ(shell.Runs(), c.shells) << c.name;
    EXPECT_EQ(rig.Exists("WSIODUMP.000"), c.dumps >= 1) << c.name;
    EXPECT_EQ(rig.Exists("WSIODUMP.001"), c.dumps >= 2) << c.name;
    EXPECT_EQ(rig.Beeps(), 0) << c.name;
  }
}

TEST(HandlerShell, RunsComspecWithoutArgumentsThenRepaintsInFull) {
  Rig rig;
  RecordingShell shell(rig.directory);
  rig.map.Add(2, 1, 5, 0, "ab");
  rig.Entry(Pos(2, 2), {Ch(0x7F, 0x0E, C)});  // insert mode on
  rig.console.ForgetCalls();
  const int clears = rig.console.clears;
  rig.Entry(Pos(2, 2), {kEsc, kEsc, Ch('x')});
  EXPECT_EQ(ReadWholeFile(shell.log), "ran args=0 []\n");
  EXPECT_EQ(rig.console.givenBack, 1);
  EXPECT_EQ(rig.console.takenBack, 1);
  // Cleared before, given back, taken back, cleared again and all shown,
  // the insert cursor back.
  EXPECT_EQ(rig.console.clears, clears + 2);
  std::vector<std::string> around;
  for (const std::string& e : rig.console.events) {
    if (e == "clear" || e == "give back" || e == "take back") around.push_back(e);
  }
  EXPECT_EQ(around, (std::vector<std::string>{"clear", "give back", "take back", "clear"}));
  EXPECT_EQ(rig.console.shape, CursorShape::Insert);
  EXPECT_EQ(rig.console.Line(1).substr(0, 5), "axb  ");
  EXPECT_EQ(rig.map.Text(1), "axb  ");
}

TEST(HandlerShell, WithoutComspecOrWithTheNoShellOptionItBeeps) {
  {
    Rig rig;
    EnvironmentGuard comspec("COMSPEC", std::nullopt);
    rig.map.Add(2, 1, 5, 0, "ab");
    rig.Entry(Pos(2, 2), {kEsc, kEsc});
    EXPECT_EQ(rig.Beeps(), 1);
    EXPECT_EQ(rig.console.givenBack, 0);
    // The screen stays clear; the next display draws it all again.
    EXPECT_EQ(rig.console.Line(1).substr(0, 5), "     ");
    rig.map.Call(rig.handler, kFunctionDisplay);
    EXPECT_EQ(rig.console.Line(1).substr(0, 5), "ab   ");
    // The prefix stayed set: one more Esc tries again.
    RecordingShell shell(rig.directory);
    rig.Entry(Pos(2, 2), {kEsc, kEsc, kEsc});
    EXPECT_EQ(shell.Runs(), 1);
  }
  {
    HandlerOptions options;
    options.noShell = true;
    Rig rig(HandlerBuild::Library, options);
    RecordingShell shell(rig.directory);
    rig.map.Add(2, 1, 5, 0, "ab");
    rig.Entry(Pos(2, 2), {kEsc, kEsc});
    EXPECT_EQ(rig.Beeps(), 2);
    EXPECT_EQ(shell.Runs(), 0);
  }
  {
    // A COMSPEC that names no program: the form comes back, with a beep.
    Rig rig;
    EnvironmentGuard comspec("COMSPEC", rig.directory.Path("no-such-shell"));
    rig.map.Add(2, 1, 5, 0, "ab");
    rig.Entry(Pos(2, 2), {kEsc, kEsc});
    EXPECT_EQ(rig.Beeps(), 1);
    EXPECT_EQ(rig.console.givenBack, 1);
    EXPECT_EQ(rig.console.takenBack, 1);
    EXPECT_EQ(rig.console.Line(1).substr(0, 5), "ab   ");
  }
}

// ---- the DOS build ----

TEST(HandlerDosBuild, KeysActTheirOwnWay) {
  Rig rig(HandlerBuild::Dos);
  rig.map.Add(2, 1, 6, 0, "local");
  const int target = rig.map.Add(3, 1, 6, 0);
  // Three tones for one refusal.
  rig.Entry(Pos(2, 1), {Ch(0x01, 0x1E, C)});
  EXPECT_EQ(rig.Beeps(), 3);
  // Keypad + and - copy and paste locally; the Ctrl forms do nothing.
  rig.Entry(Pos(2, 1), {kKeypadPlus});
  rig.Entry(Pos(3, 1), {kLocalPaste, kLocalCopy});
  EXPECT_EQ(rig.map.Text(target), "      ");
  EXPECT_EQ(rig.Beeps(), 0);
  rig.Entry(Pos(3, 1), {kKeypadMinus});
  EXPECT_EQ(rig.map.Text(target), "local ");
  EXPECT_FALSE(rig.handler.SharedPickupAvailable());
  // Ctrl+keypad * is no capture key here.
  rig.Entry(Pos(2, 1), {kCapture});
  EXPECT_EQ(rig.Beeps(), 3);
  EXPECT_FALSE(rig.Exists("CAPSCRN.000"));
}

TEST(HandlerDosBuild, CursorPutBackAfterACallWithoutEntry) {
  for (HandlerBuild build : {HandlerBuild::Library, HandlerBuild::Dos}) {
    Rig rig(build);
    rig.map.Add(5, 1, 6, 0);
    rig.Entry(Pos(5, 3), {});
    rig.map.Call(rig.handler, kFunctionDisplay);
    const bool dos = build == HandlerBuild::Dos;
    EXPECT_EQ(rig.console.cursorRow, dos ? 4 : 0);
    EXPECT_EQ(rig.console.cursorColumn, dos ? 2 : 0);
  }
}

TEST(HandlerDosBuildDeathTest, SecondCtrlCInARowEndsWithExitCode3) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One Ctrl+C, or two with another key between, end nothing.
  {
    Rig rig(HandlerBuild::Dos);
    rig.map.Add(2, 1, 6, 0);
    EXPECT_EQ(rig.Entry(Pos(2, 1), {kCtrlC, kRight, kCtrlC, kF3}), 3);
    EXPECT_EQ(rig.Entry(Pos(2, 1), {kCtrlC, Ch('a'), kCtrlC, kF3}), 3);
  }
  EXPECT_EXIT(
      {
        Rig rig(HandlerBuild::Dos);
        rig.map.Add(2, 1, 6, 0);
        rig.Entry(Pos(2, 1), {kCtrlC, kCtrlC});
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
  // The library build drops every Ctrl+C.
  Rig library;
  library.map.Add(2, 1, 6, 0);
  EXPECT_EQ(library.Entry(Pos(2, 1), {kCtrlC, kCtrlC, kCtrlC, kF3}), 3);
}

}  // namespace
}  // namespace dovrin
