// The printed-files list: the 22 lines down the main screen's right-hand
// side. It starts as the control file's help text; every file the engine
// handles is added at the top and pushes the older lines down.
#include <cstring>

#include "print/print_engine.h"

namespace dovrin {

namespace {

constexpr const char* kControlFileHelp[22] = {
    "CTL file Format is:",  "--------------------", "Filename.Ext",         "followed by any of",
    "the paramaters below", "--------------------", "NC=9  Number of Cols", "      (9 = 1 or 2)",
    "LPI=9 Line Per Inch",  "      (9 = 1,2 or 3)", "CPI=9 Char Per Inch",  "      (9 = 1,2 or 3)",
    "PH=X  Print Heading",  "      (X = Y or N)",   "DP=X  Duplex Print",   "      (X = Y or N)",
    "HF=99 Heading Font",   "      (99 - Font #)",  "DF=99 Detail Font",    "      (99 - Font #)",
    "END in Record will",   "    end DOVRIN",
};

constexpr std::string_view kNotFoundMark = "*NOT FND*";
constexpr std::string_view kStoppedMark = "*STOPPED*";

// The name up to its last non-space character with the mark right behind
// it, cut to the 30 characters of a name.
Text<30> Marked(const Text<30>& name, std::string_view mark) {
  const std::size_t n = name.Trimmed().size();
  Text<30> marked = name;
  const std::size_t room = Text<30>::size() - n;
  const std::size_t take = mark.size() < room ? mark.size() : room;
  std::memcpy(marked.c + n, mark.data(), take);
  return marked;
}

// The new entry becomes entry 1; the one pushed past entry 22 is dropped.
void AddNewest(PrintedFilesList& list, std::string_view text) {
  std::memmove(&list.entries[1], &list.entries[0], sizeof(Text<20>) * 21);
  list.entries[0].Assign(text.substr(0, 20));
}

}  // namespace

void ResetPrintedFilesList(PrintEngine& engine) {
  for (int i = 0; i < 22; ++i) engine.printedFiles.entries[i].Assign(kControlFileHelp[i]);
}

void AddPrintedFile(PrintEngine& engine, const Text<30>& name) { AddNewest(engine.printedFiles, name.View()); }

void AddNotFoundFile(PrintEngine& engine, const Text<30>& name) {
  if (name.Trimmed().empty()) return;
  AddNewest(engine.printedFiles, Marked(name, kNotFoundMark).View());
}

void MarkStoppedFile(PrintEngine& engine, const Text<30>& name) {
  if (name.Trimmed().empty()) return;
  engine.printedFiles.entries[0].Assign(Marked(name, kStoppedMark).View().substr(0, 20));
}

}  // namespace dovrin
