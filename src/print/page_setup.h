// Page set-up and rows: the line a page is made of (OutputLine, and a row of
// the page being collected, PageRow), the control strings and rows per page
// chosen for the file being printed (PageSetup), and the set-up lines built
// from them and the profile's control strings (control_strings.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/fixed_text.h"
#include "platform/line_input.h"
#include "run/configuration_record.h"

namespace dovrin {

struct PrintContext;

using OutputLine = Text<200>;

// One row of a page being collected: the 200 characters a line can show,
// then room for the 16-byte blocks that reading a line into it and
// printing it may write or read past them.
struct PageRow {
  char c[200 + LineInput::kLooseSpill];
  void Blank() { std::memset(c, ' ', sizeof c); }
};
static_assert(sizeof(PageRow) == 264);

// The control strings and rows per page chosen for the file being printed.
struct PageSetup {
  Text<10> resetOrFeed;
  Text<10> simplexString;
  Text<10> duplexString;
  Text<10> orientationString;
  Text<10> marginString;
  Text<10> headingSpacing;
  Text<10> headingPitch;
  Text<10> detailSpacing;
  Text<10> detailPitch;
  Text<36> headingFontString;
  Text<36> detailFontString;
  uint16_t rowsPerPage = 0;
  bool chosen = false;  // a file's spacing, pitch and rows have been set once

  PageSetup() { Clear(); }
  // Every string blank, no rows: the state before the first file of a run.
  void Clear();
};

// Set-up strings.
void BuildPageSetup(PrintContext& ctx);
// One or two set-up lines for the next page; returns how many were filled.
int ComposeSetupLines(PrintContext& ctx, const Text<79>& headingLine, OutputLine lines[2]);
OutputLine ClosingLine(const ConfigurationRecord& config);

}  // namespace dovrin
