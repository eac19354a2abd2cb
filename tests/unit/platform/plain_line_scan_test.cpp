// The kernel switch: a name gives that kernel where the processor has it,
// anything else the best it has. What each kernel reads is held against the
// reading rules by the line input and page composition tests, which run
// under every kernel.
#include "platform/plain_line_scan.h"

#include <gtest/gtest.h>

namespace dovrin {
namespace {

TEST(ScanKernelSwitch, ANameGivesItsKernelOrTheBestTheProcessorHas) {
  const ScanKernel best = BestScanKernel();
  struct Case {
    const char* name;
    ScanKernel wanted;  // what the name asks for; the best for none
  } cases[] = {
      {"generic", ScanKernel::kGeneric},
      {"sse2", ScanKernel::kSse2},
      {"avx2", ScanKernel::kAvx2},
      {nullptr, best},
      {"", best},
      {"AVX2", best},
      {"avx512", best},
  };
  for (const Case& c : cases) {
    const ScanKernel got = ScanKernelNamed(c.name);
    const ScanKernel expected = c.wanted <= best ? c.wanted : best;
    EXPECT_EQ(got, expected) << (c.name ? c.name : "(none)");
    EXPECT_EQ(AvailableScanKernel(got), got) << "a kernel the processor has";
  }
  EXPECT_EQ(ScanKernelNamed("generic"), ScanKernel::kGeneric) << "every processor has the generic kernel";
  EXPECT_EQ(AvailableScanKernel(ScanKernel::kAvx2), best);
  EXPECT_STREQ(ScanKernelName(ScanKernelNamed(ScanKernelName(best))), ScanKernelName(best));
}

}  // namespace
}  // namespace dovrin
