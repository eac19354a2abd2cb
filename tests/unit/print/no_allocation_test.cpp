// Printing a file allocates nothing: the page, the lines and the output's
// buffer are fixed. The program's operator new is replaced here by one that
// counts while a print is running.
#include <cstdlib>
#include <new>

#include "print_fixture.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace dovrin::testing {
namespace {

// Program control's part counted out: the recording double allocates.
class QuietCallbacks : public PrintCallbacks {
 public:
  void ShowMainScreen() override {}
  void LockConfigurationArea() override {}
};

class NoAllocationTest : public PrintFixture {
 protected:
  long AllocationsWhilePrinting(const std::string& name) {
    run.fileName.Assign(name);
    PrintContext quiet{config, run, engine, quietCallbacks_};
    allocations = 0;
    counting = true;
    PrintOneFile(quiet);
    counting = false;
    return allocations;
  }

 private:
  QuietCallbacks quietCallbacks_;
};

TEST_F(NoAllocationTest, PrintingAFileAllocatesNothing) {
  // A name longer than any short-string buffer, a multi-page text with
  // long lines, tabs and form feeds.
  const std::string name = "a-file-name-of-thirty-chars.tx";
  ASSERT_EQ(name.size(), 30u);
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "\tline " + std::to_string(i) + (i % 7 == 0 ? std::string(250, 'x') : "\f text") + "\r\n";
  WriteFile(name, text);

  for (const char* columns : {"1", "2"}) {
    SCOPED_TRACE(columns);
    config.settings.columns.Assign(columns);
    ASSERT_TRUE(PrepareOutput(ctx).Ok());
    EXPECT_EQ(AllocationsWhilePrinting(name), 0);
    EXPECT_GT(engine.pageCounter, 10u);
    CloseOutput(ctx);
  }
  // Nor do the failures: a file that is not there, an output that fails.
  EXPECT_EQ(AllocationsWhilePrinting("not-there-with-a-long-name.tx"), 0);
  EXPECT_EQ(Message(), "File not found - Please re-enter");
  config.settings.diskFileName.Assign("/dev/full");
  ASSERT_TRUE(PrepareOutput(ctx).Ok());
  EXPECT_EQ(AllocationsWhilePrinting(name), 0);
  EXPECT_EQ(Message(), "Error on file XELOUT, file status 9/028");
}

}  // namespace
}  // namespace dovrin::testing
