// PRN: through a real print spooler. The test starts a private scheduler of
// its own (configuration, spool and socket in a scratch directory), adds a
// raw queue whose device is a small capture backend, makes it the default
// destination, prints a two-line file with the built-in settings through
// the PRN mapping and compares the captured job with the stream. Backends run as user lp, so
// the scratch directory is mode 755 and the capture folder writable by all.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "print_fixture.h"

namespace dovrin::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);

std::string FindProgram(const std::string& name) {
  std::string path = ::getenv("PATH") ? ::getenv("PATH") : "";
  path += ":/usr/sbin:/usr/bin:/sbin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    const std::string candidate = path.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

std::string FirstDirectory(std::initializer_list<const char*> candidates) {
  for (const char* c : candidates)
    if (std::filesystem::is_directory(c)) return c;
  return "";
}

// Runs a program to its end (killed after the patience runs out); its exit
// status, or -1. Output goes to the given file.
int RunProgram(const std::vector<std::string>& args, const std::string& outputFile) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PrivateSpooler {
 public:
  ~PrivateSpooler() { Stop(); }

  // Empty on success, otherwise what went wrong.
  std::string Start(const std::string& cupsd, const std::string& serverBin, const std::string& dataDir) {
    char pattern[] = "/tmp/dovrin-cups-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return "no scratch directory";
    root_ = pattern;
    ::chmod(pattern, 0755);
    for (const char* sub : {"bin/backend", "spool/tmp", "cache", "state", "log", "capture"})
      std::filesystem::create_directories(root_ / sub);
    ::chmod(Path("capture").c_str(), 0777);
    std::filesystem::create_directory_symlink(serverBin + "/daemon", root_ / "bin/daemon");

    const std::string backend = Path("bin/backend/capture");
    WriteText(backend,
              "#!/bin/sh\n"
              "# Without arguments a backend lists its devices.\n"
              "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"DOVRIN capture\"'; exit 0; fi\n"
              "umask 022\n"
              "out=" +
                  Path("capture") +
                  "\n"
                  "if [ -n \"$6\" ]; then cat \"$6\" > \"$out/job.tmp\"; else cat > \"$out/job.tmp\"; fi\n"
                  "mv \"$out/job.tmp\" \"$out/job.out\"\n");
    ::chmod(backend.c_str(), 0755);

    WriteText(Path("cups-files.conf"), "ServerRoot " + root_.string() +
                                           "\n"
                                           "RequestRoot " +
                                           Path("spool") +
                                           "\n"
                                           "TempDir " +
                                           Path("spool/tmp") +
                                           "\n"
                                           "CacheDir " +
                                           Path("cache") +
                                           "\n"
                                           "StateDir " +
                                           Path("state") +
                                           "\n"
                                           "ServerBin " +
                                           Path("bin") +
                                           "\n"
                                           "DataDir " +
                                           dataDir +
                                           "\n"
                                           "AccessLog " +
                                           Path("log/access_log") +
                                           "\n"
                                           "ErrorLog " +
                                           Path("log/error_log") +
                                           "\n"
                                           "PageLog " +
                                           Path("log/page_log") +
                                           "\n"
                                           "Printcap " +
                                           Path("printcap") +
                                           "\n"
                                           "SystemGroup root\n"
                                           "Sandboxing Relaxed\n");
    WriteText(Path("cupsd.conf"),
              "LogLevel debug\n"
              "Listen " +
                  Socket() +
                  "\n"
                  "Browsing No\n"
                  "WebInterface No\n"
                  "DefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n");

    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open(Path("log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      const std::string c = Path("cupsd.conf"), s = Path("cups-files.conf");
      ::execl(cupsd.c_str(), "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0) return "cannot start cupsd";
    return "";
  }

  void Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      int status;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pid_ = -1;
    }
    if (!root_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root_, ignored);
      root_.clear();
    }
  }

  bool Running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::string Path(const std::string& sub) const { return (root_ / sub).string(); }
  std::string Socket() const { return Path("cups.sock"); }
  std::string Log() const {
    std::ifstream in(Path("log/error_log"));
    std::string line, errors;
    while (std::getline(in, line))
      if (line.rfind("E ", 0) == 0 || line.find("[Job") != std::string::npos) errors += line + "\n";
    std::ifstream out(Path("log/cupsd.out"));
    std::stringstream s;
    s << out.rdbuf();
    return errors + s.str();
  }

 private:
  static void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  std::filesystem::path root_;
  pid_t pid_ = -1;
};

template <typename Condition>
bool WaitFor(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

class SpoolerPortTest : public PrintFixture {};

TEST_F(SpoolerPortTest, PrnGoesToTheDefaultDestinationAsRawJob) {
  const std::string cupsd = FindProgram("cupsd");
  const std::string lpadmin = FindProgram("lpadmin");
  const std::string lpstat = FindProgram("lpstat");
  const std::string lp = FindProgram("lp");
  if (cupsd.empty() || lpadmin.empty() || lpstat.empty() || lp.empty())
    GTEST_SKIP() << "the print spooler is not installed (cupsd, lpadmin, lpstat and lp are needed; "
                    "Debian packages cups-daemon and cups-client)";
  const std::string serverBin = FirstDirectory({"/usr/lib/cups", "/usr/libexec/cups", "/usr/lib64/cups"});
  const std::string dataDir = FirstDirectory({"/usr/share/cups"});
  ASSERT_FALSE(serverBin.empty() || dataDir.empty())
      << "cupsd is installed but its program or data folder is not found";

  PrivateSpooler spooler;
  ASSERT_EQ(spooler.Start(cupsd, serverBin, dataDir), "");
  SetEnv("CUPS_SERVER", spooler.Socket());
  SetEnv("HOME", spooler.Path(""));
  SetEnv("XELPORT_PRN", "");  // the built-in mapping, whatever the caller's environment
  // lp must be the one found beside lpadmin.
  SetEnv("PATH", std::filesystem::path(lp).parent_path().string() + ":" + (::getenv("PATH") ? ::getenv("PATH") : ""));

  const std::string commands = spooler.Path("log/commands.out");
  ASSERT_TRUE(WaitFor([&] { return RunProgram({lpstat, "-r"}, commands) == 0 || !spooler.Running(); }));
  ASSERT_TRUE(spooler.Running()) << spooler.Log();
  ASSERT_EQ(RunProgram({lpadmin, "-p", "dovrin-test", "-E", "-v", "capture:/"}, commands), 0)
      << ReadFile(commands) << spooler.Log();
  ASSERT_EQ(RunProgram({lpadmin, "-d", "dovrin-test"}, commands), 0) << ReadFile(commands);

  WriteFile("TWO.TXT", "First line\nSecond line\n");
  UsePort("PRN");
  ::testing::internal::CaptureStderr();
  const FileStatus status = PrintTwoLineRun();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(status.Ok()) << Message();
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Message(), "");

  const std::string job = spooler.Path("capture/job.out");
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(job); })) << spooler.Log();
  EXPECT_EQ(ReadFile(job), Printer(TwoLineRunLines()));
}

}  // namespace
}  // namespace dovrin::testing
