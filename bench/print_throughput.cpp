// Print engine throughput: a large generated text (mixed line lengths, tabs,
// some lines longer than a record) printed through PrintOneFile to a disk
// file, in the one- and two-column layouts. Reports MB/s of input and the
// peak resident memory after each run: printing a file ten times larger must
// not raise it.
//
//   bench_print_throughput [megabytes]     (default 128)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "run/run_state.h"

namespace {

using namespace dovrin;

class QuietCallbacks : public PrintCallbacks {
 public:
  void ShowMainScreen() override {}
  void LockConfigurationArea() override {}
};

// User and system time of this process so far: on a shared machine they
// vary far less than the time on the clock.
void CpuSeconds(double& user, double& system) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  user = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
  system = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}
double lastUser = 0, lastSystem = 0;

long PeakRssKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Deterministic program-like text: lines indented by 0 to 4 tabs (or
// spaces), words of a small vocabulary, some inner tabs before a comment,
// empty lines, lengths mostly 10 to 80 with some up to 160 and some longer
// than a record (200); one line in five ends in CR LF. Written through a
// fixed buffer.
void GenerateText(const char* path, std::size_t bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    std::perror(path);
    std::exit(1);
  }
  static char buffer[1 << 16];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  static const char* const words[] = {"if",     "(",     ")",     "return",  "int",    "count", "=",
                                      "page",   "+",     "1;",    "line",    "column", "{",     "}",
                                      "for",    "while", "print", "heading", "text",   "file",  "0;",
                                      "buffer", "rows",  "->",    "status",  "else",   "&&",    "const"};
  constexpr std::size_t kWords = sizeof words / sizeof words[0];
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xffffff;
  };
  std::size_t written = 0;
  char line[400];
  uint64_t lineNo = 0;
  while (written < bytes) {
    ++lineNo;
    std::size_t n = 0;
    const uint32_t kind = next() % 100;
    if (kind >= 8) {
      std::size_t length = 10 + next() % 71;
      if (kind >= 98) length = 200 + next() % 100;
      else if (kind >= 93) length = 80 + next() % 81;
      const uint32_t depth = next() % 5;
      const bool tabs = next() % 3 != 0;
      for (uint32_t d = 0; d < depth; ++d) {
        if (tabs) line[n++] = '\t';
        else
          for (int sp = 0; sp < 4; ++sp) line[n++] = ' ';
      }
      const bool comment = next() % 10 == 0;
      while (n < length) {
        const char* w = words[next() % kWords];
        while (*w != '\0' && n < length) line[n++] = *w++;
        if (n < length) line[n++] = ' ';
      }
      if (comment) {
        line[n++] = '\t';
        for (const char* c = "// note"; *c != '\0'; ++c) line[n++] = *c;
      }
    }
    if (lineNo % 5 == 0) line[n++] = '\r';
    line[n++] = '\n';
    std::fwrite(line, 1, n, f);
    written += n;
  }
  std::fclose(f);
}

uint32_t pagesPrinted = 0;

struct Layout {
  const char* name;
  const char* columns;
};

// One print of the file; returns the seconds it took.
double PrintOnce(const Layout& layout, const char* inputName) {
  static ConfigurationRecord config = BuiltInConfigurationRecord();
  static RunState run;
  static PrintEngine engine;
  static QuietCallbacks callbacks;
  PrintContext ctx{config, run, engine, callbacks};
  BackslashesToEscape(config.Bytes(), sizeof config);
  config.settings.columns.Assign(layout.columns);
  config.settings.diskFileName.Assign("BENCH.PRT");
  CaptureHeadingDate(engine);
  ResetPagePosition(engine);
  ResetPrintedFilesList(engine);
  if (!PrepareOutput(ctx).Ok()) {
    std::fprintf(stderr, "cannot open the output: %.80s\n", run.messageLine.c);
    std::exit(1);
  }
  run.fileName.Assign(inputName);
  double user0, system0;
  CpuSeconds(user0, system0);
  const auto start = std::chrono::steady_clock::now();
  PrintOneFile(ctx);
  WriteOutputLine(ctx, ClosingLine(config));
  CloseOutput(ctx);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  CpuSeconds(lastUser, lastSystem);
  lastUser -= user0;
  lastSystem -= system0;
  if (!run.messageLine.IsBlank()) std::fprintf(stderr, "message: %.80s\n", run.messageLine.c);
  pagesPrinted = engine.pageCounter;
  return seconds;
}

// The best of a few prints (the machine may be busy with other work);
// returns MB/s of input.
double Measure(const Layout& layout, const char* inputName) {
  constexpr int kRepeats = 3;
  const double mb = static_cast<double>(std::filesystem::file_size(inputName)) / 1e6;
  double best = 1e30, total = 0, bestUser = 1e30, bestSystem = 1e30;
  for (int i = 0; i < kRepeats; ++i) {
    const double s = PrintOnce(layout, inputName);
    best = s < best ? s : best;
    total += s;
    bestUser = lastUser < bestUser ? lastUser : bestUser;
    bestSystem = lastSystem < bestSystem ? lastSystem : bestSystem;
  }
  std::printf(
      "  %-12s %7.1f MB  best %6.3f s = %6.1f MB/s, mean %6.1f MB/s  (%u pages, output %.1f MB)"
      "  peak RSS %ld KiB\n",
      layout.name, mb, best, mb / best, mb * kRepeats / total, pagesPrinted,
      static_cast<double>(std::filesystem::file_size("BENCH.PRT")) / 1e6, PeakRssKilobytes());
  std::printf("  %-12s least CPU time of a print: user %.3f s, system %.3f s\n", "", bestUser, bestSystem);
  return mb / best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 128;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dovrin-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path dir = pattern;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  const std::size_t small = megabytes * 100000;  // a tenth of the large file
  const std::size_t large = megabytes * 1000000;
  GenerateText("SMALL.TXT", small);
  GenerateText("LARGE.TXT", large);
  std::printf("print_throughput: peak RSS after generating input %ld KiB\n", PeakRssKilobytes());

  const Layout layouts[] = {{"one column", "1"}, {"two columns", "2"}};
  std::printf("small file (%zu MB):\n", small / 1000000);
  for (const Layout& l : layouts) Measure(l, "SMALL.TXT");
  const long rssAfterSmall = PeakRssKilobytes();
  std::printf("large file (%zu MB):\n", large / 1000000);
  double slowest = 1e12;
  for (const Layout& l : layouts) {
    const double rate = Measure(l, "LARGE.TXT");
    if (rate < slowest) slowest = rate;
  }
  const long rssAfterLarge = PeakRssKilobytes();
  std::printf("peak RSS after the small file %ld KiB, after the large file %ld KiB (growth %ld KiB)\n", rssAfterSmall,
              rssAfterLarge, rssAfterLarge - rssAfterSmall);
  std::printf("slowest layout, best run: %.1f MB/s of input (target 400)\n", slowest);

  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
  return 0;
}
