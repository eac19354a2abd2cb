// The printed-files list: 22 lines of 20 characters down the main screen's
// right-hand side, newest first (printed_files.cpp).
#pragma once
#include "platform/fixed_text.h"

namespace dovrin {

struct PrintEngine;

struct PrintedFilesList {
  Text<20> entries[22];

  PrintedFilesList() {
    for (Text<20>& e : entries) e.Blank();
  }
};

void ResetPrintedFilesList(PrintEngine& engine);
void AddPrintedFile(PrintEngine& engine, const Text<30>& name);
void AddNotFoundFile(PrintEngine& engine, const Text<30>& name);
// The newest entry, the file whose printing was stopped, gets "*STOPPED*".
void MarkStoppedFile(PrintEngine& engine, const Text<30>& name);

}  // namespace dovrin
