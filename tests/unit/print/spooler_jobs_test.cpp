// The print spooler takes each printed file as a job of its own, sent as
// soon as the file is done: a stand-in lp first on PATH records each call's
// arguments and input. A "|command" port keeps one stream for the run.
#include <sys/stat.h>

#include "print_fixture.h"

namespace dovrin::testing {
namespace {

class SpoolerJobsTest : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    std::filesystem::create_directories("bin");
    std::filesystem::create_directories("jobs");
    // Each call: its input into jobs/N.data, then its arguments, one to a
    // line, into jobs/N.args.
    WriteFile("bin/lp",
              "#!/bin/sh\n"
              "i=1\n"
              "while [ -e \"" +
                  Path("jobs") +
                  "/$i.data\" ]; do i=$((i+1)); done\n"
                  "cat > \"" +
                  Path("jobs") +
                  "/$i.data\"\n"
                  "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                  Path("jobs") + "/$i.args\"\n");
    std::filesystem::permissions("bin/lp", std::filesystem::perms::owner_all);
    SetEnv("PATH", Path("bin") + ":" + std::getenv("PATH"));
    SetEnv("XELPORT_PRN", "");
    WriteFile("TWO.TXT", "First line\nSecond line\n");
  }

  int Jobs() const {
    int n = 0;
    while (std::filesystem::exists(dir / "jobs" / (std::to_string(n + 1) + ".args"))) ++n;
    return n;
  }
  std::string Args(int job) { return ReadFile(Path("jobs") + "/" + std::to_string(job) + ".args"); }
  std::string Data(int job) { return ReadFile(Path("jobs") + "/" + std::to_string(job) + ".data"); }

  // The stream of TWO.TXT's lines printed under another name, as one job.
  static std::string JobOfTwoLines(const std::string& name) {
    std::vector<std::string> lines = TwoLineRunLines();
    const std::string heading = Heading(1, "TWO.TXT");
    lines[0].replace(lines[0].size() - heading.size(), heading.size(), Heading(1, name));
    return Printer(lines);
  }
};

TEST_F(SpoolerJobsTest, EachFileIsAJobOfItsOwnSentWhenItIsDone) {
  WriteFile("OTHER.TXT", "First line\nSecond line\n");
  UsePort("PRN");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  EXPECT_EQ(Jobs(), 0) << "a job before any file";

  PrintFile("TWO.TXT");
  ASSERT_EQ(Jobs(), 1) << "the file's job waits for the end of the run";
  EXPECT_EQ(Args(1), "-o\nraw\n-t\nTWO.TXT\n");
  EXPECT_EQ(Data(1), JobOfTwoLines("TWO.TXT"));

  PrintFile("MISSING.TXT");
  EXPECT_EQ(Message(), "File not found - Please re-enter");
  EXPECT_EQ(Jobs(), 1) << "a job for a file not found";
  run.messageLine.Blank();

  PrintFile("OTHER.TXT");
  ASSERT_EQ(Jobs(), 2);
  EXPECT_EQ(Args(2), "-o\nraw\n-t\nOTHER.TXT\n");
  EXPECT_EQ(Data(2), JobOfTwoLines("OTHER.TXT"));
  EXPECT_EQ(Message(), "");

  // The end of the run: its printer reset is in each job already.
  WriteClosingLine(ctx);
  ::testing::internal::CaptureStderr();
  CloseOutput(ctx);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Jobs(), 2) << "an empty job at the end";
}

TEST_F(SpoolerJobsTest, AQueueAndAnyNameAreArgumentsNoShellSees) {
  const std::string name = "$(touch PWNED);x`id`'\".txt";
  ASSERT_LE(name.size(), 30u);
  WriteFile(name, "First line\nSecond line\n");
  SetEnv("XELPORT_LPT9", "lp:-office 2");
  UsePort("LPT9");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile(name);
  ASSERT_EQ(Jobs(), 1) << Message();
  EXPECT_EQ(Args(1), "-o\nraw\n-t\n" + name + "\n-d\n-office 2\n");
  EXPECT_FALSE(std::filesystem::exists("PWNED"));
  CloseOutput(ctx);
}

TEST_F(SpoolerJobsTest, ARefusedJobIsToldForItsFileAndTheNextFileTriesAgain) {
  // The spooler refuses the first job and takes the second.
  WriteFile("bin/lp",
            "#!/bin/sh\n"
            "cat >/dev/null\n"
            "if [ ! -e \"" +
                Path("refused") + "\" ]; then : > \"" + Path("refused") +
                "\";"
                " echo 'lp: The printer or class does not exist.' >&2; exit 1; fi\n"
                "echo taken > \"" +
                Path("taken") + "\"\n");
  UsePort("LPT1");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("TWO.TXT");
  EXPECT_EQ(Message(), "lp: The printer or class does not exist. 9/032");
  run.messageLine.Blank();
  PrintFile("TWO.TXT");
  EXPECT_EQ(Message(), "");
  CloseOutput(ctx);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(report.find("DOVRIN: the print spooler (lp) for LPT1: ended with exit status 1"), std::string::npos)
      << report;
  EXPECT_TRUE(std::filesystem::exists("taken"));
}

TEST_F(SpoolerJobsTest, ACommandPortKeepsOneStreamForTheRun) {
  SetEnv("XELPORT_LPT1", "|echo started >> '" + Path("starts") + "'; cat > '" + Path("cmd.out") + "'");
  UsePort("LPT1");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  PrintFile("TWO.TXT");
  PrintFile("TWO.TXT");
  WriteClosingLine(ctx);
  CloseOutput(ctx);
  EXPECT_EQ(ReadFile("starts"), "started\n");
  std::vector<std::string> twice = TwoLineRunLines();
  twice.pop_back();  // the reset ends the run only
  const std::vector<std::string> once = twice;
  twice.insert(twice.end(), once.begin(), once.end());
  twice.push_back(TwoLineRunLines().back());
  EXPECT_EQ(ReadFile("cmd.out"), Printer(twice));
}

}  // namespace
}  // namespace dovrin::testing
