// Batch printing from the control file DOVRIN.CTL: one record per line, a
// file name followed by parameters that change the print settings for it
// and the files after it. "CTL" typed as the file name runs it.
//
// A record: words separated by spaces or tabs. The first word is the file
// name, kept as written; every further word is a parameter NAME=VALUE, in
// any order, name and letter values in any case:
//   NC=1|2  LPI=1|2|3  CPI=1|2|3  PH=Y|N  DP=Y|N  HF=01..20  DF=01..20
// A blank record, or one whose first character after any blanks is "*",
// is a comment. A record whose first word is END ends the program.
//
// A record may not run past its 200th character (tabs counted as expanded,
// blanks at its end not counted), unless it is a comment; a first word in
// the form of a parameter is refused, as is a name holding a control
// character.
//
// The whole file is checked before the first file is printed; the first
// faulty record stops the run with "DOVRIN.CTL line N: invalid WORD",
// "... invalid character in NAME" or "... longer than 200 characters". The
// control file must be an ordinary file: it is read twice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/fixed_text.h"
#include "platform/line_input.h"
#include "print/print_engine.h"
#include "run/configuration_record.h"

namespace dovrin {

namespace control_message {
constexpr std::string_view kNotFound = "DOVRIN.CTL not found";
constexpr std::string_view kInvalidPrefix = "DOVRIN.CTL line ";
}  // namespace control_message

// The settings a record may change, in the order of the help text.
enum ControlParameter : uint8_t {
  kColumnsParameter,
  kLpiParameter,
  kCpiParameter,
  kHeadingParameter,
  kDuplexParameter,
  kHeadingFontParameter,
  kDetailFontParameter,
  kControlParameterCount
};

enum class ControlRecordKind : uint8_t {
  kComment,  // blank, or a "*" comment: nothing to do
  kPrint,    // a file to print, with the parameters given
  kEnd,      // END: the program ends
  kInvalid,  // invalidWord says what is wrong
};

// What is wrong with an invalid record.
enum class ControlFault : uint8_t {
  kInvalidWord,       // the word is no file name or parameter of the table
  kInvalidCharacter,  // the file name holds a control character
  kTooLong,           // the line runs past the record length
};

struct ControlRecord {
  ControlRecordKind kind = ControlRecordKind::kComment;
  ControlFault fault = ControlFault::kInvalidWord;
  Text<30> fileName;
  // Each parameter's value as it is stored in the settings (letters in
  // capitals); blank when the record does not give it.
  Text<2> values[kControlParameterCount];
  // The offending word as written: a view into the text parsed.
  std::string_view invalidWord;

  ControlRecord() {
    fileName.Blank();
    for (Text<2>& v : values) v.Blank();
  }
};

// One record's text (the line without its line end, tabs allowed) to its
// meaning. Pure: no file, no state; any bytes are safe.
ControlRecord ParseControlRecord(std::string_view text);

// The parameters the record gives replace those settings; the others stay.
void ApplyControlRecord(const ControlRecord& record, PrintSettings& settings);

// The message of a faulty record: "DOVRIN.CTL line N: invalid WORD",
// "DOVRIN.CTL line N: invalid character in NAME" or "DOVRIN.CTL line N:
// longer than 200 characters". A control character of the word shows as
// "?". When the word would run past what the main screen shows of the
// message, the text before it is shortened ("CTL line N: ", then "line
// N: ") to keep as much of the word in sight as it can.
Text<80> ControlRecordMessage(std::size_t lineNumber, ControlFault fault, std::string_view word);
inline Text<80> InvalidRecordMessage(std::size_t lineNumber, std::string_view word) {
  return ControlRecordMessage(lineNumber, ControlFault::kInvalidWord, word);
}

// "CTL" typed as the file name (without its padding), in any case, as on
// the PC.
bool NamesTheControlFile(std::string_view fileName);

// The control file and the record being read; part of the program's
// working area.
struct ControlFile {
  static constexpr std::size_t kRecordLength = 200;
  LineInput file{"XELCTL", kRecordLength};
  // The name it is opened under, as a PC user names it.
  Text<52> name;
  Text<kRecordLength> record;
  // The rest of a line longer than a record, read while the record is
  // still needed.
  Text<kRecordLength> rest;
  // What the main screen shows of the message line.
  static constexpr std::size_t kMessageShown = 55;

  ControlFile() { name.Assign("DOVRIN.CTL"); }
};

enum class ControlFileOutcome : uint8_t {
  kBackToMainScreen,  // done, or stopped with a message in messageLine
  kEndOfProgram,      // END was met: the exit path follows
};

// The check alone: false with the message in messageLine when the file
// cannot be opened or a record up to END is invalid.
bool CheckControlFile(ControlFile& control, PrintContext& ctx);

// Checks DOVRIN.CTL, then prints every file it names with PrintOneFile,
// the settings changed as its records say, and tells the callbacks after
// each file. fileName is "CTL" again afterwards.
ControlFileOutcome RunControlFile(ControlFile& control, PrintContext& ctx);

}  // namespace dovrin
