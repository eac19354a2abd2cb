// The configuration record as named, commented text lines, and back: what
// dovrin-config shows, builds and checks. The record itself is the one the
// program loads (run/configuration_record.h); this folder never reaches into
// program control.
//
// Text form: one line per field, name = "value". The value is everything
// between the first and the last double quote of its line, so a quote needs
// no escaping; a shorter value is padded with spaces, as every field of the
// record is. A backslash is the record's own notation for ESC and stays a
// backslash. Any byte that is not printable ASCII (an ESC held raw, another
// control character, a byte above 127) is written {XX} in hexadecimal, and
// a brace is written {{, so every record the file reader can give comes
// back byte for byte.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "run/configuration_record.h"

namespace dovrin::config_tool {

// What the screens accept in a field; kAnything for fields no screen checks.
enum class Allowed { kAnything, kYesNo, kOneOrTwo, kOneToFour, kFontNumber, kDiskOrPrinter, kPageLength };

struct RecordField {
  std::string name;    // "printerName", "controlString.3", "font.12.selection"
  std::size_t offset;  // in the record, 0-based
  std::size_t width;
  std::string meaning;  // the comment line shown above it
  Allowed allowed;
};

// Every field of the record in record order; together they cover all 1720
// characters exactly once.
const std::vector<RecordField>& RecordFields();

// The allowed values of a field as the comment and the check name them
// ("Y or N", "01 to 20"); empty for kAnything.
std::string AllowedValues(Allowed allowed);
bool IsAllowed(Allowed allowed, std::string_view value);

// A field's bytes in the text notation, trailing spaces left out.
std::string ShowValue(std::string_view bytes);

// The whole record as commented lines.
std::string ShowRecord(const ConfigurationRecord& record);

// A value in the text notation for field f: its bytes, padded with spaces
// to the field's width. False with the reason ("lpiCode is \"7\"; allowed:
// 1, 2, 3 or 4") for a value the notation cannot hold, one too long for
// the field, or one check would refuse. Build and set take values only
// through it.
bool TakeValue(const RecordField& f, std::string_view shown, std::string& bytes, std::string& problem);

// Lines back into a record. On failure the record is untouched and errors
// holds one message per fault ("line 7: ..."), every fault of the text.
bool BuildRecord(std::string_view text, ConfigurationRecord& record, std::vector<std::string>& errors);

// Assignments NAME=VALUE (VALUE in the text notation, with no quotes) over
// the record, each as build takes a line. On failure the record is
// untouched and errors holds one message per refused assignment, naming
// it ("lpiCode=7: lpiCode is \"7\"; allowed: 1, 2, 3 or 4").
bool SetFields(const std::vector<std::string>& assignments, ConfigurationRecord& record,
               std::vector<std::string>& errors);

// Each field whose value the screens would not accept, as
// "lpiCode (offset 224) is "7"; allowed: 1, 2, 3 or 4".
std::vector<std::string> CheckRecord(const ConfigurationRecord& record);

// What a record shorter than 1720 characters lacks, as lines for check:
// its length, the fields it does not reach and the one it cuts; the
// program reads the rest as spaces. Nothing for a whole record.
std::vector<std::string> DescribeShortRecord(std::size_t length);

// The record of a configuration file, read by the program's own rules
// (first line, carriage returns dropped, tabs expanded, Ctrl-Z ends the
// file, padded to 1720 with spaces).
struct RecordFile {
  ConfigurationRecord record;
  std::size_t length = 0;  // characters of the first line before its padding
  bool empty = false;      // no line at all: the program keeps its built-in record
};

// False with a message, "FILE: cannot be read: file status 9/021 (Is a
// directory)", when the file cannot be opened or read.
bool ReadRecordFile(const std::string& path, RecordFile& file, std::string& error);

// A system error as the program's status and the system's words:
// "file status 9/021 (Is a directory)".
std::string StatusWords(int error);

}  // namespace dovrin::config_tool
