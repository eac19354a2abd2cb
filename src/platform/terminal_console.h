// The console on a Linux terminal. It keeps a model of what the terminal
// shows (for the 25 x 80 cells of the screen image) and, for each show
// request, writes only the cells that differ, with cursor addressing and
// SGR attributes, in one write. PC attributes become ANSI colours (or bold,
// underline and reverse on a monochrome terminal); code page 437 characters
// become their Unicode glyphs in UTF-8, or stay bytes when the locale is not
// UTF-8. A terminal smaller than 80 x 25 gets what fits and a notice line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/console.h"

namespace dovrin {

// What the environment says about the terminal.
struct TerminalTraits {
  DisplayKind kind = DisplayKind::Colour;
  bool utf8 = true;
};

// Monochrome when NO_COLOR is set to a non-empty value or TERM names a
// terminal without colours; UTF-8 when the locale (LC_ALL, LC_CTYPE, LANG,
// the first one set) names it.
TerminalTraits TraitsFromEnvironment();

// The notice on a terminal smaller than 80 x 25.
inline constexpr const char* kSmallTerminalNotice = "DOVRIN needs at least 80 columns and 25 lines";

class TerminalConsole : public Console {
 public:
  explicit TerminalConsole(TerminalTraits traits = TraitsFromEnvironment());

  void Start() override;
  DisplayKind Kind() const override { return traits_.kind; }
  int Rows() const override { return terminalRows_ < 25 ? 25 : terminalRows_; }
  void Show(const uint8_t* image, int offset, int length) override;
  void SetCursorPosition(int row, int column) override;
  void SetCursorShape(CursorShape shape) override;
  void Clear(uint8_t character, uint8_t attribute) override;
  void Beep() override;
  bool TakeRepaintRequest() override;
  void UseKind(DisplayKind kind) override { traits_.kind = kind; }
  void GiveBack() override;
  void TakeBack() override;

  // The bytes of one character cell as sent to the terminal.
  std::string Glyph(uint8_t character) const;
  // The SGR sequence that sets attribute from scratch.
  std::string AttributeSequence(uint8_t attribute) const;

 protected:
  // Where the bytes go, where the size comes from, and how a size change is
  // noticed: the terminal session, or a test's stand-ins.
  virtual bool TakeTerminal();  // the session; false without a terminal
  // False when the terminal did not take the bytes.
  virtual bool Send(const std::string& bytes);
  virtual void QuerySize(int& rows, int& columns);
  virtual unsigned SizeGeneration();
  virtual bool SessionRepaintRequest();

 private:
  struct Cell {
    uint8_t character = 0;
    uint8_t attribute = 0;
    bool known = false;  // the terminal is known to show this cell
  };

  void ReadSize();
  // Reads the size again after a resize and forgets what was shown.
  void NoticeResize();
  void ForgetScreen();
  bool Small() const { return terminalRows_ < 25 || terminalColumns_ < 80; }
  int DrawRows() const;
  int DrawColumns() const { return terminalColumns_ < 80 ? terminalColumns_ : 80; }
  void MoveTo(std::string& out, int row, int column);
  void SetAttribute(std::string& out, uint8_t attribute);
  void AppendGlyph(std::string& out, uint8_t character) const {
    out.append(glyphBytes_[character], glyphLength_[character]);
  }
  void PutCell(std::string& out, int cell, uint8_t character, uint8_t attribute);
  void PlaceCursor(std::string& out);
  void DrawNotice(std::string& out);

  TerminalTraits traits_;
  // Each character's bytes on the terminal: 1 to 3 bytes.
  char glyphBytes_[256][4];
  uint8_t glyphLength_[256];
  Cell model_[2000];
  int terminalRows_ = 25;
  int terminalColumns_ = 80;
  unsigned sizeGeneration_ = 0;
  int attribute_ = -1;    // the terminal's current SGR as a PC attribute, -1 unknown
  int physicalRow_ = -1;  // the terminal's cursor, -1 unknown
  int physicalColumn_ = -1;
  int cursorRow_ = 0;  // where the handler wants it
  int cursorColumn_ = 0;
  int cursorStyle_ = -1;  // DECSCUSR last sent, -1 none
  bool noticeShown_ = false;
  bool started_ = false;
};

}  // namespace dovrin
