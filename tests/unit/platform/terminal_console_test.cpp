// The terminal console's output, read back by a small terminal emulator:
// what the terminal ends up showing must be the image, drawn with only the
// cells that differ, in one write per show.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal_console.h"

namespace dovrin {
namespace {

// A terminal console that writes into a list instead of the terminal and
// gets its size from the test.
class RecordingConsole : public TerminalConsole {
 public:
  // The parameters share the members' names, so rows(rows) sets the field from the argument.
  // Nothing is sent until the test calls Start or another method.
  explicit RecordingConsole(TerminalTraits traits, int rows = 25, int columns = 80)
      : TerminalConsole(traits), rows(rows), columns(columns) {}

  // One entry for each accepted write, in order. Its size counts writes, and a test clears it to
  // look at the next call alone.
  std::vector<std::string> sends;
  int rows;
  int columns;
  // Raised by a test to stand for a resize that was signalled. Changing rows and columns without
  // it stands for a resize nobody announced.
  unsigned generation = 0;
  bool refuse = false;  // the terminal takes nothing

  std::string AllSent() const {
    std::string all;
    for (const std::string& s : sends) all += s;
    return all;
  }

 protected:
  bool TakeTerminal() override { return true; }
  bool Send(const std::string& bytes) override {
    // Refusing comes before recording, so sends holds only what the terminal took.
    if (refuse) return false;
    sends.push_back(bytes);
    return true;
  }
  void QuerySize(int& r, int& c) override {
    // Reads the fields at each call, so a test resizes the terminal just by assigning to them.
    r = rows;
    c = columns;
  }
  unsigned SizeGeneration() override { return generation; }
  // Constantly false, so a repaint asked for in these tests comes from the size and not from here.
  bool SessionRepaintRequest() override { return false; }
};

// The SGR state of a terminal cell.
struct Pen {
  // Colours are kept as the SGR codes themselves, 39 and 49 being the terminal's defaults. Sgr can
  // then store a code as it arrives and ExpectedPen can be compared with it directly.
  int foreground = 39;
  int background = 49;
  bool bold = false, underline = false, blink = false, reverse = false;
  // Compares all six fields, so an attribute left on by mistake fails just as a wrong colour does.
  bool operator==(const Pen&) const = default;
};

// Just enough of a VT terminal for what the console sends: CUP, CUF, SGR,
// ED 2, EL, DECSCUSR, private modes, BEL, UTF-8 or single-byte text, and
// the pending wrap after the last column. Anything else is an error.
class MiniTerminal {
 public:
  MiniTerminal(int rows, int columns, bool utf8)
      : rows_(rows), columns_(columns), utf8_(utf8), cells_(static_cast<std::size_t>(rows * columns)) {}

  struct Cell {
    std::string glyph = "?";  // never drawn
    Pen pen;
  };

  // Pen, cursor and pending wrap last from one call to the next, so writes may be fed one by one.
  // An escape sequence must lie whole within one call, since a cut one is recorded as an error.
  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b == 0x07) {
        ++bells;
        ++i;
      } else if (b < 0x20 || b == 0x7F) {
        // Carriage return and line feed land here too: the console has to place its text with
        // cursor sequences.
        errors.push_back("control byte " + std::to_string(b));
        ++i;
      } else {
        std::size_t n = 1;
        // The lead byte gives the length: 0xC9 starts two bytes, 0xE2 starts three. Four-byte
        // characters are not provided for, as code page 437 has none. In single-byte mode a byte
        // is always one glyph.
        if (utf8_ && b >= 0xC0) n = b >= 0xE0 ? 3 : 2;
        Print(bytes.substr(i, n));
        i += n;
      }
    }
  }

  // Both arguments count from zero and must lie on the screen, as the index is not checked.
  const Cell& At(int row, int column) const { return cells_[static_cast<std::size_t>(row * columns_ + column)]; }
  // The cursor, counted from zero. While a wrap is pending, column stays on the last column.
  int row = 0, column = 0;
  int bells = 0;
  // Collected rather than asserted, so feeding goes on and the test can print the first one.
  std::vector<std::string> errors;

 private:
  void Print(const std::string& glyph) {
    // The wrap is carried out only when another glyph follows. Drawing row 24, column 79 of a 25
    // by 80 screen is therefore fine, while one more glyph would scroll it.
    if (pendingWrap_) {
      pendingWrap_ = false;
      column = 0;
      if (++row >= rows_) {
        errors.push_back("scrolled");
        // Held on the last row so that the write below stays inside cells_.
        row = rows_ - 1;
      }
    }
    cells_[static_cast<std::size_t>(row * columns_ + column)] = {glyph, pen_};
    if (column == columns_ - 1) {
      pendingWrap_ = true;
    } else {
      ++column;
    }
  }

  // Reads one CSI sequence starting at i as parameters, an optional space and a final byte, and
  // returns the index just after it. Feed goes on from there.
  std::size_t Escape(const std::string& bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      errors.push_back("unknown escape");
      // This may point past the end when the escape is the last byte; the loop in Feed then simply
      // stops.
      return i + 2;
    }
    std::size_t j = i + 2;
    std::string params;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?')) {
      params += bytes[j++];
    }
    // A space before the final byte marks the cursor style sequence, as in "\033[1 q".
    std::string intermediate;
    while (j < bytes.size() && bytes[j] == ' ') intermediate += bytes[j++];
    if (j >= bytes.size()) {
      errors.push_back("cut sequence");
      return j;
    }
    const char final = bytes[j];
    std::vector<int> numbers;
    std::string part;
    // The added semicolon closes the last parameter. "0;97;44" becomes 0, 97, 44, and an empty
    // list becomes a single -1, meaning not given. The question mark is dropped here but stays in
    // params for the private mode test below.
    for (char c : params + ";") {
      if (c == ';') {
        numbers.push_back(part.empty() ? -1 : std::stoi(part));
        part.clear();
      } else if (c != '?') {
        part += c;
      }
    }
    // Gives the default for a parameter that is empty or absent, since sequences differ in theirs:
    // 1 for a cursor position or move, 0 for SGR.
    auto number = [&numbers](std::size_t k, int otherwise) {
      return k < numbers.size() && numbers[k] >= 0 ? numbers[k] : otherwise;
    };
    // A change of pen or cursor style keeps a pending wrap, any other sequence cancels it. Without
    // this, text placed by a cursor move after the last column would first jump down a line.
    pendingWrap_ = pendingWrap_ && (final == 'm' || final == 'q');
    if (!intermediate.empty() && final == 'q') {
      cursorStyle = number(0, 0);
    } else if (final == 'H') {
      // Positions are sent counting from one: "\033[5;10H" gives row 4, column 9, and a bare
      // "\033[H" gives the top left corner.
      row = number(0, 1) - 1;
      column = number(1, 1) - 1;
      if (row >= rows_ || column >= columns_) errors.push_back("cursor off screen");
    } else if (final == 'C') {
      // Moves right without drawing, so the cells passed over keep what they showed.
      column += number(0, 1);
      if (column >= columns_) errors.push_back("moved off screen");
    } else if (final == 'm') {
      // Codes act from left to right. In "\033[0;1;4m" the reset comes first, then bold and
      // underline are set; an empty parameter counts as a reset.
      for (std::size_t k = 0; k < numbers.size(); ++k) Sgr(number(k, 0));
    } else if (final == 'J' && number(0, 0) == 2) {
      // Erased cells take the pen's two colours but not its bold, underline, blink or reverse. The
      // cursor stays where it is.
      for (Cell& cell : cells_) cell = {" ", Pen{pen_.foreground, pen_.background}};
    } else if (final == 'K') {
      // Erases from the cursor's own cell to the end of the row, with the default pen and not the
      // current colours. A coloured background therefore cannot be painted this way without
      // failing a pen check.
      for (int c = column; c < columns_; ++c) cells_[static_cast<std::size_t>(row * columns_ + c)] = {" ", Pen{}};
    } else if ((final == 'h' || final == 'l') && params[0] == '?') {
    } else {
      // Private modes were accepted above with no effect. What arrives here includes an erase of
      // the display other than 2.
      errors.push_back(std::string("unknown final ") + final);
    }
    return j + 1;
  }

  // Blink can be switched off by itself with 25. Bold, underline and reverse end only with a
  // reset, as their own off codes count as errors.
  void Sgr(int code) {
    if (code == 0) {
      pen_ = Pen{};
    } else if (code == 1) {
      pen_.bold = true;
    } else if (code == 4) {
      pen_.underline = true;
    } else if (code == 5) {
      pen_.blink = true;
    } else if (code == 7) {
      pen_.reverse = true;
    } else if (code == 25) {
      pen_.blink = false;
    } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
      // Codes 90 to 97 are the bright foregrounds. Bright backgrounds have no branch and end up as
      // errors.
      pen_.foreground = code;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code;
    } else {
      errors.push_back("unknown SGR " + std::to_string(code));
    }
  }

  int rows_, columns_;
  bool utf8_;
  std::vector<Cell> cells_;
  Pen pen_;
  bool pendingWrap_ = false;

 public:
  // Stays -1 until a cursor style sequence arrives.
  int cursorStyle = -1;
};

// The pen a PC attribute should give.
Pen ExpectedPen(uint8_t attribute, DisplayKind kind) {
  // PC colours have blue in bit 0 and red in bit 2, ANSI colours the other way round. So blue 1
  // becomes 4, red 4 becomes 1, and green 2 stays.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  Pen pen;
  // The top bit means blink for both kinds of display, which leaves three bits for the background.
  pen.blink = (attribute & 0x80) != 0;
  if (kind == DisplayKind::Colour) {
    // Brightness picks the 90 range instead of setting bold. Attribute 0x1F gives foreground 90 +
    // 7 = 97 and background 40 + 4 = 44.
    pen.foreground = ((attribute & 0x08) ? 90 : 30) + kAnsi[attribute & 7];
    pen.background = 40 + kAnsi[(attribute >> 4) & 7];
  } else {
    const int fg = attribute & 7;
    const int bg = (attribute >> 4) & 7;
    pen.bold = (attribute & 0x08) != 0;
    // The intensity bit is not part of fg, so both 0x01 and 0x09 are underlined.
    pen.underline = fg == 1 && bg == 0;
    // Attribute 0x70 is reversed and 0x78 is reversed and bold. With 0x1F the background is 1 and
    // the foreground 7, so it is merely bold.
    pen.reverse = bg != 0 && (bg == 7 || fg == 0);
  }
  return pen;
}

// An image is 25 rows of 80 cells, two bytes a cell, character before attribute. The cell at row
// r, column c starts at byte (r * 80 + c) * 2.
std::vector<uint8_t> FilledImage(uint8_t character, uint8_t attribute) {
  std::vector<uint8_t> image(4000);
  for (int i = 0; i < 4000; i += 2) {
    image[i] = character;
    image[i + 1] = attribute;
  }
  return image;
}

TEST(TerminalConsole, CodePage437GlyphsInUtf8) {
  const struct {
    uint8_t byte;
    const char* glyph;
  } cases[] = {
      {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xBB, "\u2557"}, {0xBA, "\u2551"}, {0xC8, "\u255A"},
      {0xBC, "\u255D"}, {0xC4, "\u2500"}, {0xB3, "\u2502"}, {0xDA, "\u250C"}, {0xFE, "\u25AA"},
      {0x01, "\u263A"}, {0x10, "\u25BA"}, {0x1F, "\u25BC"}, {0x7F, "\u2302"}, {0x00, " "},
      {'A', "A"},       {0x82, "\u00E9"}, {0xE1, "\u00DF"}, {0xB0, "\u2591"}, {0xFF, "\u00A0"},
  };
  const TerminalConsole console({DisplayKind::Colour, true});
  for (const auto& c : cases) EXPECT_EQ(console.Glyph(c.byte), c.glyph) << "byte " << int(c.byte);
}

// Whatever the field data holds, nothing drawn may act on the terminal.
TEST(TerminalConsole, NoCharacterIsSentAsAControlByte) {
  for (bool utf8 : {true, false}) {
    const TerminalConsole console({DisplayKind::Colour, utf8});
    for (int c = 0; c < 256; ++c) {
      const std::string glyph = console.Glyph(static_cast<uint8_t>(c));
      ASSERT_FALSE(glyph.empty());
      const unsigned char first = static_cast<unsigned char>(glyph[0]);
      EXPECT_FALSE(first < 0x20 || first == 0x7F) << "byte " << c << " utf8 " << utf8;
      if (!utf8) {
        EXPECT_EQ(glyph.size(), 1u);
        // A terminal reading single bytes may take 0x80 to 0x9F as controls; 0x9B, for one, begins
        // a sequence just as ESC [ does.
        EXPECT_FALSE(first >= 0x80 && first < 0xA0) << "byte " << c;
        // The remaining bytes must go through unchanged, so replacing too much fails as well.
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) { EXPECT_EQ(first, c) << "byte " << c; }
      }
    }
  }
}

TEST(TerminalConsole, AttributeSequences) {
  const struct {
    DisplayKind kind;
    uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {DisplayKind::Colour, 0x1F, "\033[0;97;44m"},  // bright white on blue
      {DisplayKind::Colour, 0x0F, "\033[0;97;40m"},
      {DisplayKind::Colour, 0x78, "\033[0;90;47m"},    // dark grey on white
      {DisplayKind::Colour, 0x4E, "\033[0;93;41m"},    // yellow on red
      {DisplayKind::Colour, 0x36, "\033[0;33;46m"},    // brown on cyan
      {DisplayKind::Colour, 0xA5, "\033[0;35;42;5m"},  // blinking magenta on green
      {DisplayKind::Monochrome, 0x0F, "\033[0;1m"},
      {DisplayKind::Monochrome, 0x07, "\033[0m"},
      {DisplayKind::Monochrome, 0x78, "\033[0;1;7m"},
      {DisplayKind::Monochrome, 0x09, "\033[0;1;4m"},
      {DisplayKind::Monochrome, 0x01, "\033[0;4m"},
      {DisplayKind::Monochrome, 0x8F, "\033[0;1;5m"},
  };
  for (const auto& c : cases) {
    const TerminalConsole console({c.kind, true});
    // Each expected sequence begins with 0, so the result does not depend on the attribute drawn
    // before it.
    EXPECT_EQ(console.AttributeSequence(c.attribute), c.sgr) << "attribute " << int(c.attribute);
  }
}

// Random changes, each shown by its changed span as the handler does: the
// terminal must show the image exactly, with one write per show, and the
// cursor back where the handler put it.
TEST(TerminalConsole, RandomScreensAreDrawnExactly) {
  for (const TerminalTraits traits :
       {TerminalTraits{DisplayKind::Colour, true}, TerminalTraits{DisplayKind::Monochrome, false}}) {
    RecordingConsole console(traits);
    console.Start();
    MiniTerminal terminal(25, 80, traits.utf8);
    std::vector<uint8_t> image = FilledImage(' ', 0x07);
    console.SetCursorPosition(3, 7);
    console.Show(image.data(), 0, 4000);
    terminal.Feed(console.AllSent());
    // A fixed seed and plain remainders give the same rounds with any standard library, so a
    // failure can be repeated.
    std::mt19937 random(1234);
    const uint8_t attributes[] = {0x1F, 0x0F, 0x78, 0x09, 0x01, 0x70, 0x8F, 0x4E};
    const uint8_t characters[] = {' ', 'A', 'z', 0xC9, 0xCD, 0xFE, 0x00, 0x82, 0xDB, '7'};
    for (int round = 0; round < 300; ++round) {
      // Starting values outside the image, so the first changed cell sets both ends of the span.
      int low = 4000, high = -1;
      const int changes = 1 + static_cast<int>(random() % 12);
      const int base = static_cast<int>(random() % 2000);
      for (int k = 0; k < changes; ++k) {
        // Mostly near each other, as in one field, sometimes anywhere.
        const int cell =
            (random() % 4 == 0) ? static_cast<int>(random() % 2000) : (base + static_cast<int>(random() % 40)) % 2000;
        image[cell * 2] = characters[random() % std::size(characters)];
        image[cell * 2 + 1] = attributes[random() % std::size(attributes)];
        low = std::min(low, cell * 2);
        high = std::max(high, cell * 2);
      }
      const std::size_t before = console.sends.size();
      // The span is in bytes, and the 2 takes in the last cell whole. Changes in cells 10 and 12
      // give low 20, high 24 and length 6.
      console.Show(image.data(), low, high - low + 2);
      // No write at all is allowed too, since a random change may put back what the cell already
      // held.
      ASSERT_LE(console.sends.size(), before + 1) << "one write per show";
      for (std::size_t s = before; s < console.sends.size(); ++s) terminal.Feed(console.sends[s]);
    }
    ASSERT_TRUE(terminal.errors.empty()) << terminal.errors.front();
    for (int cell = 0; cell < 2000; ++cell) {
      const MiniTerminal::Cell& shown = terminal.At(cell / 80, cell % 80);
      ASSERT_EQ(shown.glyph, console.Glyph(image[cell * 2])) << "cell " << cell;
      ASSERT_EQ(shown.pen, ExpectedPen(image[cell * 2 + 1], traits.kind)) << "cell " << cell;
    }
    // Drawing moves the cursor about, so each show that draws must end by returning it to row 3,
    // column 7.
    EXPECT_EQ(terminal.row, 3);
    EXPECT_EQ(terminal.column, 7);
  }
}

TEST(TerminalConsole, OnlyCellsThatDifferAreSent) {
  RecordingConsole console({DisplayKind::Colour, true});
  console.Start();
  std::vector<uint8_t> image = FilledImage(' ', 0x1F);
  console.SetCursorPosition(0, 0);
  console.Show(image.data(), 0, 4000);
  console.sends.clear();

  console.Show(image.data(), 0, 4000);
  EXPECT_TRUE(console.sends.empty()) << "nothing changed, nothing sent";

  image[(4 * 80 + 9) * 2] = 'X';
  console.Show(image.data(), 0, 4000);
  ASSERT_EQ(console.sends.size(), 1u);
  // Row 4, column 9 is sent as 5;10. No attribute sequence is expected, because the pen is still
  // the 0x1F of the first drawing, and "\033[H" takes the cursor home.
  EXPECT_EQ(console.sends[0], "\033[5;10HX\033[H");

  // Two changes one cell apart: the cell between is written again rather
  // than jumped over.
  console.sends.clear();
  image[(6 * 80 + 20) * 2] = 'A';
  image[(6 * 80 + 22) * 2] = 'B';
  console.Show(image.data(), (6 * 80 + 20) * 2, 6);
  ASSERT_EQ(console.sends.size(), 1u);
  // The blank between costs one byte, whereas a jump over it would need an escape sequence.
  EXPECT_EQ(console.sends[0], "\033[7;21HA B\033[H");
}

// A write the terminal refused shows nothing: the same cells are sent
// again at the next call instead of counting as shown.
TEST(TerminalConsole, RefusedWriteIsSentAgain) {
  RecordingConsole console({DisplayKind::Colour, true});
  console.Start();
  std::vector<uint8_t> image = FilledImage(' ', 0x1F);
  console.SetCursorPosition(0, 0);
  console.Show(image.data(), 0, 4000);
  image[(4 * 80 + 9) * 2] = 'X';
  console.refuse = true;
  console.Show(image.data(), 0, 4000);
  console.refuse = false;
  // Drops the first drawing, so that an X found below can come only from the show after the
  // refusal.
  console.sends.clear();
  console.Show(image.data(), 0, 4000);
  EXPECT_NE(console.AllSent().find('X'), std::string::npos) << "the refused cell was counted as shown";
}

TEST(TerminalConsole, ClearedCellsAreKnown) {
  RecordingConsole console({DisplayKind::Colour, true});
  console.Start();
  console.Clear(' ', 0x1F);
  console.sends.clear();
  const std::vector<uint8_t> image = FilledImage(' ', 0x1F);
  console.Show(image.data(), 0, 4000);
  EXPECT_TRUE(console.sends.empty());
}

TEST(TerminalConsole, SmallTerminalDrawsWhatFitsAndTheNotice) {
  RecordingConsole console({DisplayKind::Colour, true}, 20, 70);
  console.Start();
  // The console goes on reporting 25 rows, the height of the image, though the terminal has 20.
  EXPECT_EQ(console.Rows(), 25);
  MiniTerminal terminal(20, 70, true);
  const std::vector<uint8_t> image = FilledImage('#', 0x1F);
  // Row 24 does not exist on this terminal, which forces the cursor to be held back to row 19.
  console.SetCursorPosition(24, 0);
  console.Show(image.data(), 0, 4000);
  terminal.Feed(console.AllSent());
  ASSERT_TRUE(terminal.errors.empty()) << terminal.errors.front();
  // Only 19 rows carry the image, as the twentieth is given over to the notice.
  for (int r = 0; r < 19; ++r) {
    for (int c = 0; c < 70; ++c) ASSERT_EQ(terminal.At(r, c).glyph, "#") << r << "," << c;
  }
  std::string lastLine;
  for (int c = 0; c < 70; ++c) lastLine += terminal.At(19, c).glyph;
  EXPECT_EQ(lastLine.find(kSmallTerminalNotice), 0u) << lastLine;
  EXPECT_EQ(terminal.row, 19) << "the cursor is kept on the screen";

  // Large enough again: the size is read anew and everything is drawn.
  console.rows = 25;
  console.columns = 80;
  ++console.generation;
  console.sends.clear();
  // A new emulator starts with undrawn cells, so the check passes only if the console sends the
  // whole image again.
  MiniTerminal large(25, 80, true);
  console.Show(image.data(), 0, 4000);
  large.Feed(console.AllSent());
  ASSERT_TRUE(large.errors.empty()) << large.errors.front();
  for (int cell = 0; cell < 2000; ++cell) ASSERT_EQ(large.At(cell / 80, cell % 80).glyph, "#") << cell;
}

TEST(TerminalConsole, RepaintRequestReadsTheNewSize) {
  RecordingConsole console({DisplayKind::Colour, true});
  console.Start();
  EXPECT_EQ(console.Rows(), 25);
  console.rows = 50;
  ++console.generation;
  console.TakeRepaintRequest();
  EXPECT_EQ(console.Rows(), 50);

  // Resized while the terminal was another process's: no signal was
  // counted, the size is read again all the same, in both directions, and
  // a repaint is asked for; an unchanged size asks for none.
  struct Resize {
    int rows, columns;
    bool repaint;
    int shownRows;
  } resizes[] = {{30, 100, true, 30}, {20, 70, true, 25}, {20, 70, false, 25}, {25, 80, true, 25}};
  // The entries run in order on one console, each measured against the size before it. The third
  // repeats the second and so asks for nothing; the fourth asks for a repaint although Rows is 25
  // both times.
  for (const Resize& r : resizes) {
    console.rows = r.rows;
    console.columns = r.columns;
    EXPECT_EQ(console.TakeRepaintRequest(), r.repaint) << r.rows << "x" << r.columns;
    EXPECT_EQ(console.Rows(), r.shownRows) << r.rows << "x" << r.columns;
  }
  // Small, then large again with no signal: the notice goes, every cell
  // is drawn for the new size.
  console.rows = 20;
  console.columns = 70;
  ASSERT_TRUE(console.TakeRepaintRequest());
  const std::vector<uint8_t> image = FilledImage('#', 0x1F);
  console.Show(image.data(), 0, 4000);
  console.rows = 25;
  console.columns = 80;
  ASSERT_TRUE(console.TakeRepaintRequest());
  // Cleared after the request, so the new emulator sees just what Show sends.
  console.sends.clear();
  console.Show(image.data(), 0, 4000);
  MiniTerminal large(25, 80, true);
  large.Feed(console.AllSent());
  ASSERT_TRUE(large.errors.empty()) << large.errors.front();
  for (int cell = 0; cell < 2000; ++cell) ASSERT_EQ(large.At(cell / 80, cell % 80).glyph, "#") << cell;
}

TEST(TerminalConsole, CursorShapesBeepAndClear) {
  RecordingConsole console({DisplayKind::Colour, true});
  console.Start();
  MiniTerminal terminal(25, 80, true);
  console.SetCursorShape(CursorShape::Insert);
  terminal.Feed(console.AllSent());
  EXPECT_EQ(terminal.cursorStyle, 1) << "insert: block";
  // Bytes already fed are dropped; otherwise they would be read by the emulator twice.
  console.sends.clear();
  console.SetCursorShape(CursorShape::Normal);
  console.Beep();
  console.Clear(' ', 0x1F);
  terminal.Feed(console.AllSent());
  EXPECT_EQ(terminal.cursorStyle, 3) << "normal: underline";
  EXPECT_EQ(terminal.bells, 1);
  ASSERT_TRUE(terminal.errors.empty()) << terminal.errors.front();
  // The bottom right cell shows that clearing reached the end of the screen and used the colours
  // asked for.
  EXPECT_EQ(terminal.At(24, 79).pen, ExpectedPen(0x1F, DisplayKind::Colour));
}

}  // namespace
}  // namespace dovrin
