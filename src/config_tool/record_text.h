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
  std::string name;     // "printerName", "controlString.3", "font.12.selection"
  std::size_t offset;   // in the record, 0-based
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

// Lines back into a record. On failure the record is untouched and errors
// holds one message per fault ("line 7: ..."), every fault of the text.
bool BuildRecord(std::string_view text, ConfigurationRecord& record, std::vector<std::string>& errors);

// Each field whose value the screens would not accept, as
// "lpiCode (offset 224) is "7"; allowed: 1, 2, 3 or 4".
std::vector<std::string> CheckRecord(const ConfigurationRecord& record);

// Reads the record from a configuration file by the program's own rules
// (first line, carriage returns dropped, tabs expanded, Ctrl-Z ends the
// file, padded to 1720). False with a message when the file cannot be
// read or holds no line at all.
bool ReadRecordFile(const std::string& path, ConfigurationRecord& record, std::string& error);

}  // namespace dovrin::config_tool
