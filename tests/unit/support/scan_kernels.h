// The reading tests run once for each quick-reading kernel; a kernel the
// processor (or the build) lacks is skipped, not quietly replaced.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/plain_line_scan.h"

namespace dovrin::testing {

inline auto EveryScanKernel() { return ::testing::Values(ScanKernel::kGeneric, ScanKernel::kSse2, ScanKernel::kAvx2); }

inline std::string ScanKernelTestName(const ::testing::TestParamInfo<ScanKernel>& info) {
  return ScanKernelName(info.param);
}

#define DOVRIN_SKIP_UNLESS_THE_PROCESSOR_HAS(kernel)     \
  if (::dovrin::AvailableScanKernel(kernel) != (kernel)) \
  GTEST_SKIP() << "no " << ::dovrin::ScanKernelName(kernel) << " kernel on this machine"

}  // namespace dovrin::testing
