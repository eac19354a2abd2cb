// The directory browser's costs in a directory of 1000 files:
//
//  - start to first screen: the real dovrin started on a pseudo-terminal
//    (80 x 25) in a scratch directory of 1000 files, timed from the fork to
//    the moment the main screen's "Filename/Ext:" has arrived; then F3
//    ends it. The start-up lists the directory once, so this is what the
//    listing adds to the wait before the first screen.
//  - the start-up alone (program set up, directory listed) in process;
//  - one F2 of a full list: the sort of all 1000 entries alone, and the
//    whole F2 with its two displays through the real handler on a console
//    that counts its bytes instead of writing them.
//
// Prints the median, the smallest and the largest time of each.
//
//   bench_browser_timing [runs]      (default 25)
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/library_binding.h"
#include "app/program.h"
#include "app/program_control.h"
#include "counting_console.h"
#include "screenio/screen_handler.h"

namespace {

using namespace dovrin;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %8.3f ms   min %8.3f   max %8.3f   (%zu runs)\n", what, ms[ms.size() / 2], ms.front(),
              ms.back(), ms.size());
}

// A scratch directory of 1000 small files with names of up to 12
// characters, a third of them without an extension.
std::filesystem::path MakeDirectory() {
  char pattern[] = "/tmp/dovrin-bench-browser-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::filesystem::path dir(made);
  static const char* const extensions[] = {".TXT", "", ".C", ".LOG", "", ".DAT"};
  for (int i = 0; i < kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d%s", (i * 7919) % 10000, extensions[i % 6]);
    std::ofstream(dir / name) << "line " << i << "\n";
  }
  return dir;
}

// One start of the real program: the time until the main screen has
// arrived on the terminal, or a negative value when it never did.
double StartToFirstScreen(const std::string& program, const std::filesystem::path& dir) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const Clock::time_point start = Clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("XELCFG");
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  double elapsed = -1;
  char buffer[4096];
  while (elapsed < 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find("Filename/Ext:") != std::string::npos) elapsed = Milliseconds(Clock::now() - start);
  }
  // Answer the keyboard probe as a plain terminal would, then F3.
  const char answer[] = "\033[?62c";
  const char f3[] = "\033OR";
  if (write(master, answer, sizeof answer - 1) < 0 || write(master, f3, sizeof f3 - 1) < 0) elapsed = -1;
  // Drain until the program has ended and let go of the terminal.
  while (read(master, buffer, sizeof buffer) > 0) {}
  if (elapsed < 0) std::fprintf(stderr, "the terminal received: %s\n", seen.c_str());
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  return elapsed;
}

// The handler on a console that counts its bytes, behind the WSIO slot.
class QuietKeys : public Keyboard {
 public:
  KeyEvent Read() override { return KeyEvent{KeyEvent::Key, 0x0D, 0x1C, 0}; }
  bool Peek(KeyEvent&) override { return false; }
};
ScreenHandler* gHandler = nullptr;
int16_t CountingWsio(void* control, void* fields, void* data, void* colours, void* palette) {
  return gHandler->Call(static_cast<MapControl*>(control), static_cast<FieldEntry*>(fields),
                        static_cast<unsigned char*>(data), static_cast<BigEndian16*>(colours),
                        static_cast<Palette*>(palette));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
  const std::filesystem::path dir = MakeDirectory();
  const std::string program =
      std::filesystem::absolute(std::filesystem::path(argv[0]).parent_path() / "dovrin").string();
  signal(SIGPIPE, SIG_IGN);

  std::vector<double> firstScreen;
  for (int i = 0; i < runs; ++i) {
    const double ms = StartToFirstScreen(program, dir);
    if (ms < 0) {
      std::fprintf(stderr, "%s never showed its first screen\n", program.c_str());
      std::filesystem::remove_all(dir);
      return 1;
    }
    firstScreen.push_back(ms);
  }
  Report("start to first screen, 1000 files", firstScreen);

  CountingConsole console;
  QuietKeys keys;
  ScreenHandler handler(console, keys);
  gHandler = &handler;
  VivoraruBinding binding;
  BindLinkedServices(binding);
  binding.wsio = &CountingWsio;

  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::vector<double> startUp, sortOnly, wholeF2;
  int listed = 0;
  for (int i = 0; i < runs; ++i) {
    auto p = std::make_unique<Program>(binding);
    Clock::time_point t = Clock::now();
    StartUp(*p);
    startUp.push_back(Milliseconds(Clock::now() - t));
    listed = 0;
    for (const DirectoryEntry& e : p->directoryScreen.list.entries) listed += !e.IsEmpty();

    // The listing's order, then by name: the first F2 of a run.
    DirectoryList unsorted = p->directoryScreen.list;
    t = Clock::now();
    SortEntries(unsorted, SortOrder::kNameAndExtension);
    sortOnly.push_back(Milliseconds(Clock::now() - t));

    t = Clock::now();
    SortDirectoryList(p->dialogue, p->directoryScreen);
    wholeF2.push_back(Milliseconds(Clock::now() - t));
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);

  std::printf("files listed: %d\n", listed);
  Report("start-up in process (directory listed)", startUp);
  Report("sort of all 1000 entries", sortOnly);
  Report("F2: SORTING shown, sort, page 1 shown", wholeF2);
  return listed == kFiles ? 0 : 1;
}
