// The printed-files list: the control file's help text at start, then the
// newest file at the top, a not-found name marked.
#include "print_fixture.h"

namespace dovrin::testing {
namespace {

// Both add functions are given the name as a 30-character field; the longest name used here has
// 25.
Text<30> Name(const std::string& s) {
  Text<30> t;
  t.Assign(s);
  return t;
}

// Rows count from 1, the newest: n = 1 reads entries[0], so n must never be 0.
std::string Entry(const PrintEngine& engine, int n) { return engine.printedFiles.entries[n - 1].Str(); }
// Takes at most 20 characters: the subtraction is unsigned, so a longer text would wrap to a huge
// count and throw.
std::string Pad20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }

TEST(PrintedFilesList, StartsWithControlFileHelp) {
  PrintEngine engine;
  ResetPrintedFilesList(engine);
  const char* const help[22] = {
      "CTL file Format is:",  "--------------------", "Filename.Ext",         "followed by any of",
      "the paramaters below", "--------------------", "NC=9  Number of Cols", "      (9 = 1 or 2)",
      "LPI=9 Line Per Inch",  "      (9 = 1,2 or 3)", "CPI=9 Char Per Inch",  "      (9 = 1,2 or 3)",
      "PH=X  Print Heading",  "      (X = Y or N)",   "DP=X  Duplex Print",   "      (X = Y or N)",
      "HF=99 Heading Font",   "      (99 - Font #)",  "DF=99 Detail Font",    "      (99 - Font #)",
      "END in Record will",   "    end DOVRIN"};
  for (int i = 0; i < 22; ++i) EXPECT_EQ(Entry(engine, i + 1), Pad20(help[i])) << "line " << i + 1;
}

TEST(PrintedFilesList, NewestFirstOldestDropped) {
  PrintEngine engine;
  ResetPrintedFilesList(engine);
  // One new name moves each help line down a row, so "END in Record will" lands on row 22 and "
  // end DOVRIN" drops off.
  AddPrintedFile(engine, Name("FIRST.TXT"));
  EXPECT_EQ(Entry(engine, 1), Pad20("FIRST.TXT"));
  EXPECT_EQ(Entry(engine, 2), Pad20("CTL file Format is:"));
  EXPECT_EQ(Entry(engine, 22), Pad20("END in Record will"));

  // These 21 names and FIRST.TXT fill all 22 rows, leaving no help line.
  for (int i = 2; i <= 22; ++i) AddPrintedFile(engine, Name("F" + std::to_string(i)));
  EXPECT_EQ(Entry(engine, 1), Pad20("F22"));
  EXPECT_EQ(Entry(engine, 21), Pad20("F2"));
  EXPECT_EQ(Entry(engine, 22), Pad20("FIRST.TXT"));
  // A not-found name takes a row too: F2 moves from 21 to 22 and FIRST.TXT is lost.
  AddNotFoundFile(engine, Name("LOST"));
  EXPECT_EQ(Entry(engine, 1), Pad20("LOST*NOT FND*"));
  EXPECT_EQ(Entry(engine, 22), Pad20("F2"));
}

TEST(PrintedFilesList, NotFoundMark) {
  struct Case {
    std::string name;
    std::string entry;
  };
  // The nine-character mark follows the name's last nonblank character, then the whole is padded
  // or cut to 20: 14 + 9 = 23 loses three.
  const Case cases[] = {
      {"ABCDEFGHIJ", "ABCDEFGHIJ*NOT FND* "},                 // 10: the whole mark
      {"ABCDEFGHIJK", "ABCDEFGHIJK*NOT FND*"},                // 11: still whole
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN*NOT F"},             // 14: 6 characters of it
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},  // 25: first 20 only
      {"A B", "A B*NOT FND*        "},                        // inner spaces kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintEngine engine;
    AddNotFoundFile(engine, Name(c.name));
    EXPECT_EQ(Entry(engine, 1), c.entry);
    AddPrintedFile(engine, Name(c.name));
    // Padding before cutting also handles the 25-character name, which Pad20 cannot take.
    EXPECT_EQ(Entry(engine, 1), (c.name + std::string(20, ' ')).substr(0, 20));
  }
  // A blank name makes no entry.
  PrintEngine engine;
  ResetPrintedFilesList(engine);
  // The reset gives row 1 a known text, so an added blank row would show.
  AddNotFoundFile(engine, Name(""));
  EXPECT_EQ(Entry(engine, 1), Pad20("CTL file Format is:"));
}

}  // namespace
}  // namespace dovrin::testing
