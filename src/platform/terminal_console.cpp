// The console on a Linux terminal; see terminal_console.h.
#include "platform/terminal_console.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/code_page_437.h"
#include "platform/terminal_session.h"

namespace dovrin {
namespace {

// The PC font draws 0xFE as a small square, smaller than the full-size
// black square a terminal font draws for the code page's usual mapping.
char32_t GlyphOf(uint8_t byte) { return byte == 0xFE ? U'\u25AA' : Cp437ToUnicode(byte); }

// Without UTF-8 the bytes go out as they are, except the ones a terminal
// would take as control characters (C0, DEL and the C1 range 0x80-0x9F):
// those get a plain look-alike, so text can never act on the terminal.
constexpr char kControlLookalikes[33] = " oo****o.o.oo***><|!PS-|^v><L-^v";
constexpr char kC1Lookalikes[33] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf";

// Writes the UTF-8 form of code into bytes; returns its length.
uint8_t EncodeUtf8(char32_t code, char* bytes) {
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  bytes[0] = static_cast<char>(0xE0 | (code >> 12));
  bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
  return 3;
}

// PC colour order (black blue green cyan red magenta brown white) to ANSI
// (black red green yellow blue magenta cyan white).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out.push_back(digits[--count]);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Monochrome PC attributes on a terminal: underline is foreground blue on
// black, reverse a dark foreground on a light background.
struct MonochromeLook {
  bool bold, underline, reverse, blink;
};

MonochromeLook MonochromeFor(uint8_t attribute) {
  const int foreground = attribute & 0x07;
  const int background = (attribute >> 4) & 0x07;
  MonochromeLook look;
  look.bold = (attribute & 0x08) != 0;
  look.underline = foreground == 1 && background == 0;
  look.reverse = background != 0 && (background == 7 || foreground == 0);
  look.blink = (attribute & 0x80) != 0;
  return look;
}

}  // namespace

TerminalTraits TraitsFromEnvironment() {
  TerminalTraits traits;
  const char* noColour = std::getenv("NO_COLOR");
  const char* termValue = std::getenv("TERM");
  const std::string_view term = termValue != nullptr ? termValue : "";
  const bool vtWithoutColour = term.size() >= 3 && term.substr(0, 2) == "vt" && term[2] >= '0' && term[2] <= '9';
  if ((noColour != nullptr && noColour[0] != '\0') || term == "dumb" || vtWithoutColour || EndsWith(term, "-m") ||
      EndsWith(term, "-mono") || term.find("-m-") != std::string_view::npos ||
      term.find("-mono-") != std::string_view::npos) {
    traits.kind = DisplayKind::Monochrome;
  }
  traits.utf8 = LocaleUsesUtf8();
  return traits;
}

TerminalConsole::TerminalConsole(TerminalTraits traits) : traits_(traits) {
  for (int c = 0; c < 256; ++c) {
    char* bytes = glyphBytes_[c];
    glyphLength_[c] = 1;
    if (traits_.utf8) {
      glyphLength_[c] = EncodeUtf8(GlyphOf(static_cast<uint8_t>(c)), bytes);
    } else if (c < 0x20) {
      bytes[0] = kControlLookalikes[c];
    } else if (c == 0x7F) {
      bytes[0] = '^';
    } else if (c >= 0x80 && c < 0xA0) {
      bytes[0] = kC1Lookalikes[c - 0x80];
    } else {
      bytes[0] = static_cast<char>(c);
    }
  }
}

bool TerminalConsole::TakeTerminal() { return terminal::StartSession(); }

bool TerminalConsole::Send(const std::string& bytes) { return terminal::WriteScreen(bytes.data(), bytes.size()); }

void TerminalConsole::QuerySize(int& rows, int& columns) { terminal::TerminalSize(rows, columns); }

unsigned TerminalConsole::SizeGeneration() { return terminal::ResizeGeneration(); }

bool TerminalConsole::SessionRepaintRequest() { return terminal::TakeRepaintRequest(); }

void TerminalConsole::Start() {
  if (started_) return;
  started_ = true;
  TakeTerminal();
  sizeGeneration_ = SizeGeneration();
  ReadSize();
  // Taking the terminal cleared it to its own default colours, which are
  // no PC attribute: every cell is unknown until drawn.
  ForgetScreen();
  physicalRow_ = 0;
  physicalColumn_ = 0;
}

void TerminalConsole::ReadSize() {
  QuerySize(terminalRows_, terminalColumns_);
  if (terminalRows_ < 1) terminalRows_ = 1;
  if (terminalColumns_ < 1) terminalColumns_ = 1;
}

void TerminalConsole::ForgetScreen() {
  for (Cell& cell : model_) cell.known = false;
  attribute_ = -1;
  physicalRow_ = physicalColumn_ = -1;
  noticeShown_ = false;
}

int TerminalConsole::DrawRows() const {
  // A small terminal keeps its last line for the notice.
  const int rows = Small() ? terminalRows_ - 1 : terminalRows_;
  return rows < 25 ? rows : 25;
}

std::string TerminalConsole::Glyph(uint8_t character) const {
  return std::string(glyphBytes_[character], glyphLength_[character]);
}

std::string TerminalConsole::AttributeSequence(uint8_t attribute) const {
  std::string out = "\033[0";
  if (traits_.kind == DisplayKind::Monochrome) {
    const MonochromeLook look = MonochromeFor(attribute);
    if (look.bold) out += ";1";
    if (look.underline) out += ";4";
    if (look.blink) out += ";5";
    if (look.reverse) out += ";7";
  } else {
    out += ';';
    AppendNumber(out, ((attribute & 0x08) ? 90 : 30) + kAnsiColour[attribute & 0x07]);
    out += ';';
    AppendNumber(out, 40 + kAnsiColour[(attribute >> 4) & 0x07]);
    if (attribute & 0x80) out += ";5";
  }
  out += 'm';
  return out;
}

void TerminalConsole::SetAttribute(std::string& out, uint8_t attribute) {
  if (attribute_ == attribute) return;
  if (attribute_ < 0 || traits_.kind == DisplayKind::Monochrome) {
    out += AttributeSequence(attribute);
    attribute_ = attribute;
    return;
  }
  // Colour: only the parts that change.
  const uint8_t old = static_cast<uint8_t>(attribute_);
  std::string parts;
  auto add = [&parts](int code) {
    if (!parts.empty()) parts += ';';
    AppendNumber(parts, code);
  };
  if ((old & 0x0F) != (attribute & 0x0F)) add(((attribute & 0x08) ? 90 : 30) + kAnsiColour[attribute & 0x07]);
  if ((old & 0x70) != (attribute & 0x70)) add(40 + kAnsiColour[(attribute >> 4) & 0x07]);
  if ((old & 0x80) != (attribute & 0x80)) add((attribute & 0x80) ? 5 : 25);
  out += "\033[";
  out += parts;
  out += 'm';
  attribute_ = attribute;
}

void TerminalConsole::MoveTo(std::string& out, int row, int column) {
  if (physicalRow_ == row && physicalColumn_ == column) return;
  if (physicalRow_ == row && physicalColumn_ >= 0 && physicalColumn_ < column) {
    const int gap = column - physicalColumn_;
    // Writing a few cells again is shorter than a cursor move when they are
    // known single bytes in the current attribute.
    if (gap <= 3) {
      bool rewrite = true;
      for (int c = physicalColumn_; c < column && rewrite; ++c) {
        const Cell& cell = model_[row * 80 + c];
        rewrite = cell.known && cell.attribute == attribute_ && glyphLength_[cell.character] == 1;
      }
      if (rewrite && gap < 4) {
        for (int c = physicalColumn_; c < column; ++c) AppendGlyph(out, model_[row * 80 + c].character);
        physicalColumn_ = column;
        return;
      }
    }
    out += "\033[";
    if (gap > 1) AppendNumber(out, gap);
    out += 'C';
  } else {
    out += "\033[";
    if (row != 0 || column != 0) {
      AppendNumber(out, row + 1);
      if (column != 0) {
        out += ';';
        AppendNumber(out, column + 1);
      }
    }
    out += 'H';
  }
  physicalRow_ = row;
  physicalColumn_ = column;
}

void TerminalConsole::PutCell(std::string& out, int cell, uint8_t character, uint8_t attribute) {
  const int row = cell / 80;
  const int column = cell % 80;
  MoveTo(out, row, column);
  SetAttribute(out, attribute);
  AppendGlyph(out, character);
  model_[cell] = {character, attribute, true};
  // After the terminal's last column the cursor waits to wrap: its place
  // is not to be trusted.
  if (column + 1 >= terminalColumns_) {
    physicalRow_ = physicalColumn_ = -1;
  } else {
    physicalColumn_ = column + 1;
  }
}

void TerminalConsole::PlaceCursor(std::string& out) {
  int row = cursorRow_;
  int column = cursorColumn_;
  if (row >= terminalRows_) row = terminalRows_ - 1;
  if (column >= terminalColumns_) column = terminalColumns_ - 1;
  MoveTo(out, row < 0 ? 0 : row, column < 0 ? 0 : column);
}

void TerminalConsole::DrawNotice(std::string& out) {
  const int row = terminalRows_ - 1;
  out += "\033[";
  AppendNumber(out, row + 1);
  out += "H\033[0;7m";
  std::string_view notice = kSmallTerminalNotice;
  if (static_cast<int>(notice.size()) > terminalColumns_) notice = notice.substr(0, terminalColumns_);
  out += notice;
  out += "\033[0m\033[K";
  attribute_ = -1;
  physicalRow_ = physicalColumn_ = -1;
  if (row < 25) {
    for (int c = 0; c < 80; ++c) model_[row * 80 + c].known = false;
  }
  noticeShown_ = true;
}

void TerminalConsole::NoticeResize() {
  if (SizeGeneration() == sizeGeneration_) return;
  sizeGeneration_ = SizeGeneration();
  ReadSize();
  ForgetScreen();
}

void TerminalConsole::Show(const uint8_t* image, int offset, int length) {
  NoticeResize();
  if (offset < 0) {
    length += offset;
    offset = 0;
  }
  if (length > 4000 - offset) length = 4000 - offset;
  if (image == nullptr || length <= 0) return;
  const int rows = DrawRows();
  const int columns = DrawColumns();
  std::string out;
  out.reserve(static_cast<std::size_t>(length) * 2);
  const int firstCell = offset / 2;
  const int lastCell = (offset + length - 1) / 2;
  for (int cell = firstCell; cell <= lastCell; ++cell) {
    if (cell / 80 >= rows || cell % 80 >= columns) continue;
    const uint8_t character = image[cell * 2];
    const uint8_t attribute = image[cell * 2 + 1];
    const Cell& now = model_[cell];
    if (now.known && now.character == character && now.attribute == attribute) continue;
    PutCell(out, cell, character, attribute);
  }
  if (Small() && !noticeShown_) DrawNotice(out);
  if (out.empty()) return;
  PlaceCursor(out);
  // Cells the terminal did not take are not shown: they are drawn again
  // at the next call.
  if (!Send(out)) ForgetScreen();
}

void TerminalConsole::SetCursorPosition(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
  std::string out;
  PlaceCursor(out);
  if (!out.empty()) Send(out);
}

void TerminalConsole::SetCursorShape(CursorShape shape) {
  // Blinking underline for overwriting, blinking block for inserting, as
  // the PC's hardware cursor.
  const int style = shape == CursorShape::Insert ? 1 : 3;
  if (style == cursorStyle_) return;
  cursorStyle_ = style;
  terminal::SetCursorStyle(style);
  std::string out = "\033[";
  AppendNumber(out, style);
  out += " q";
  Send(out);
}

void TerminalConsole::Clear(uint8_t character, uint8_t attribute) {
  NoticeResize();
  ForgetScreen();
  std::string out;
  SetAttribute(out, attribute);
  out += "\033[H\033[2J";
  physicalRow_ = physicalColumn_ = 0;
  // The terminal erases to the current background colour; underline and
  // reverse do not reach erased cells, so on a monochrome terminal those
  // cells stay unknown, and a clear to anything but a blank is drawn.
  const MonochromeLook look = MonochromeFor(attribute);
  const bool erasedLooksRight = traits_.kind == DisplayKind::Colour || (!look.underline && !look.reverse);
  const bool blank = character == ' ' || character == 0x00 || character == 0xFF;
  const int rows = DrawRows();
  const int columns = DrawColumns();
  for (int cell = 0; cell < 2000; ++cell) {
    if (cell / 80 >= rows || cell % 80 >= columns) continue;
    if (blank && erasedLooksRight) {
      model_[cell] = {character, attribute, true};
    } else if (!blank) {
      PutCell(out, cell, character, attribute);
    }
  }
  if (Small()) DrawNotice(out);
  PlaceCursor(out);
  if (!Send(out)) ForgetScreen();
}

void TerminalConsole::Beep() { Send("\a"); }

void TerminalConsole::GiveBack() { terminal::LeaveTerminal(); }

void TerminalConsole::TakeBack() {
  terminal::EnterTerminal();
  // Taking the terminal clears it and puts the cursor in the corner.
  ForgetScreen();
  physicalRow_ = 0;
  physicalColumn_ = 0;
}

bool TerminalConsole::TakeRepaintRequest() {
  bool requested = SessionRepaintRequest();
  // A repaint reads Rows() first: the size must be the new one by then.
  // It is read whatever the resize count says: a window resized while the
  // terminal was another's (the command shell's, the shell's after a
  // stop) sent its signal to them, never to this process.
  const int rows = terminalRows_, columns = terminalColumns_;
  sizeGeneration_ = SizeGeneration();
  ReadSize();
  if (rows != terminalRows_ || columns != terminalColumns_) {
    ForgetScreen();
    requested = true;
  }
  return requested;
}

}  // namespace dovrin
