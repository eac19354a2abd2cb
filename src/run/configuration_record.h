// The configuration record: 1720 characters that hold the printer profile,
// the print settings and the font table. It is the first line of the
// configuration file and, in memory, the single home of all three.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/fixed_text.h"

namespace dovrin {

// Printer description: a name, sixteen control strings (ESC held as itself
// in memory), and the six page lengths by line density and orientation.
struct PrinterProfile {
  // The fields are fixed-width characters laid end to end, so their order and widths are the
  // file's layout: 6 + 33 + 16 * 10 + 6 * 3 = 217 characters. Changing one width moves everything
  // after it in the record.
  Text<6> profileId;
  Text<33> printerName;
  Text<10> controlStrings[16];  // index 0 is control string 1 (reset)
  Text<3> pageLengthTable[6];   // lpi 1 P, 1 L, 2 P, 2 L, 3 P, 3 L

  // Takes the number from 1 to 16, so 1 gives controlStrings[0]. There is no range check: 0 or 17
  // would index outside the array.
  const Text<10>& ControlString(int number) const { return controlStrings[number - 1]; }
};
static_assert(sizeof(PrinterProfile) == 217);
static_assert(offsetof(PrinterProfile, printerName) == 6);
static_assert(offsetof(PrinterProfile, controlStrings) == 39);
static_assert(offsetof(PrinterProfile, pageLengthTable) == 199);

// Options of the print job. Every test compares with one value; any other
// value takes the other branch.
struct PrintSettings {
  Text<1> columns;
  Text<1> printHeading;
  Text<1> duplex;
  Text<2> headingFont;
  Text<2> detailFont;
  Text<1> lpiCode;
  Text<1> cpiCode;
  Text<1> output;
  Text<1> orientation;
  // Holds 12 characters, less than the 52 that -o accepts. TakeDestination therefore leaves this
  // field alone and hands the -o path to PrepareOutput separately.
  Text<12> diskFileName;
  Text<1> columnDivider;
  Text<1> blankFileName;
  Text<1> stopBeforePrint;
  // TakeDestination measures -P against Text<4>, written out there, so a change of this width has
  // to be made in both places.
  Text<4> printerPort;

  bool OneColumn() const { return columns.Is("1"); }
  bool HeadingOn() const { return printHeading.Is("Y"); }
  bool DuplexOn() const { return duplex.Is("Y"); }
  bool Portrait() const { return orientation.Is("P"); }
  // Decides printer or disk. TakeDestination assigns "D" for -o and then "P" for -P, so with both
  // options given the printer is chosen.
  bool ToPrinter() const { return output.Is("P"); }
};
// Offsets inside the settings; the record places them at 217 onwards.
static_assert(sizeof(PrintSettings) == 30);
// Each offset is written as the field's place in the whole record minus 217, where the settings
// start. The last field, printerPort, sits at 243 - 217 = 26 and its 4 characters end at the 30
// asserted above.
static_assert(offsetof(PrintSettings, printHeading) == 218 - 217);
static_assert(offsetof(PrintSettings, duplex) == 219 - 217);
static_assert(offsetof(PrintSettings, headingFont) == 220 - 217);
static_assert(offsetof(PrintSettings, detailFont) == 222 - 217);
static_assert(offsetof(PrintSettings, lpiCode) == 224 - 217);
static_assert(offsetof(PrintSettings, cpiCode) == 225 - 217);
static_assert(offsetof(PrintSettings, output) == 226 - 217);
static_assert(offsetof(PrintSettings, orientation) == 227 - 217);
static_assert(offsetof(PrintSettings, diskFileName) == 228 - 217);
static_assert(offsetof(PrintSettings, columnDivider) == 240 - 217);
static_assert(offsetof(PrintSettings, blankFileName) == 241 - 217);
static_assert(offsetof(PrintSettings, stopBeforePrint) == 242 - 217);
static_assert(offsetof(PrintSettings, printerPort) == 243 - 217);

struct FontEntry {
  // Several built-in descriptions, such as "F 12.00CPI 10.0PT Bd Courier PC-8 DN", fill all 36
  // characters, so a narrower field could not hold them and there is no room for a terminator.
  Text<36> description;
  Text<36> selection;
};
static_assert(sizeof(FontEntry) == 72);
static_assert(offsetof(FontEntry, selection) == 36);

struct FontTable {
  FontEntry entries[20];
  // Fonts are numbered from 1 to 20, so Entry(1) is entries[0]. The number is not checked; a
  // caller that reads it from text must refuse 0, blanks and anything above 20 first.
  FontEntry& Entry(int number) { return entries[number - 1]; }
  const FontEntry& Entry(int number) const { return entries[number - 1]; }
};
static_assert(sizeof(FontTable) == 1440);

struct ConfigurationRecord {
  PrinterProfile profile;
  PrintSettings settings;
  // Fills positions 247 to 279 so that the fonts start at 280. A new setting could take its space
  // from here only if the offsets asserted below still hold.
  Text<33> reserved;
  FontTable fonts;

  // The whole record as 1720 consecutive characters, for reading or writing it in one piece. No
  // terminator follows, so the length must come from sizeof.
  char* Bytes() { return reinterpret_cast<char*>(this); }
  const char* Bytes() const { return reinterpret_cast<const char*>(this); }
};
// 217 + 30 + 33 + 1440 = 1720. The sum works only without padding, which the alignment of 1
// guarantees; an int member, for example, would break both asserts.
static_assert(sizeof(ConfigurationRecord) == 1720);
static_assert(alignof(ConfigurationRecord) == 1);
static_assert(std::is_trivially_copyable_v<ConfigurationRecord>);
static_assert(offsetof(ConfigurationRecord, settings) == 217);
static_assert(offsetof(ConfigurationRecord, reserved) == 247);
static_assert(offsetof(ConfigurationRecord, fonts) == 280);

// The program's own image of the record, in file notation (backslash for
// ESC; start-up turns every backslash into ESC).
inline ConfigurationRecord BuiltInConfigurationRecord() {
  // In the array's order, so index 10 is control string 11. The doubled backslash is C++ notation
  // for one character: "\\E" takes two places of the ten, and stays two once the backslash is ESC.
  static const char* const kControlStrings[16] = {"\\E",     "\\&l0S",  "\\&l1S",  "\\&l1S", "\\&l0O", "\\&l1O",
                                                  "\\&a10L", "\\&a4L",  "\\&a20L", "\\&a4L", "\\&l6D", "\\&l8D",
                                                  "\\&l12D", "\\&k12H", "\\&k10H", "\\&k7H"};
  static const char* const kFonts[20][2] = {{"F 10.00CPI 12.0PT    Courier ROMAN-8", "\\(8U\\(s0p10.00h12.0v1s0b3T"},
                                            {"F 16.67CPI  8.5PT    LPrintr ROMAN-8", "\\(8U\\(s0p16.67h8.5v0s0b0T"},
                                            {"F 12.00CPI 10.0PT Bd Courier PC-8", "\\(10U\\(s0p12.00h10.0v0s3b3T"},
                                            {"F 10.00CPI 12.0PT It Courier PC-8", "\\(10U\\(s0p12.00h10.0v1s0b3T"},
                                            {"F 10.00CPI 12.0PT    Courier PC-8", "\\(10U\\(s0p10.00h12.0v0s0b3T"},
                                            {"F 10.00CPI 12.0PT Bd Courier PC-8", "\\(10U\\(s0p10.00h12.0v0s3b3T"},
                                            {"F 10.00CPI 12.0PT It Courier PC-8", "\\(10U\\(s0p10.00h12.0v1s0b3T"},
                                            {"F 16.67CPI  8.5PT    LPrintr PC-8 DN", "\\(11U\\(s0p16.67h8.5v0s0b0T"},
                                            {"F 12.00CPI 10.0PT    Courier PC-8 DN", "\\(11U\\(s0p12.00h10.0v0s0b3T"},
                                            {"F 12.00CPI 10.0PT Bd Courier PC-8 DN", "\\(11U\\(s0p12.00h10.0v0s3b3T"},
                                            {"F 12.00CPI 10.0PT It Courier PC-8 DN", "\\(11U\\(s0p12.00h10.0v1s0b3T"},
                                            {"F 10.00CPI 12.0PT    Courier PC-8 DN", "\\(11U\\(s0p10.00h12.0v0s0b3T"},
                                            {"F 10.00CPI 12.0PT Bd Courier PC-8 DN", "\\(11U\\(s0p10.00h12.0v0s3b3T"},
                                            {"F 10.00CPI 12.0PT It Courier PC-8 DN", "\\(11U\\(s0p10.00h12.0v1s0b3T"},
                                            {"F 16.67CPI  8.5PT    LPrintr PC-850", "\\(12U\\(s0p16.67h8.5v0s0b0T"},
                                            {"F 12.00CPI 10.0PT    Courier PC-850", "\\(12U\\(s0p12.00h10.0v0s0b3T"},
                                            {"F 12.00CPI 10.0PT Bd Courier PC-850", "\\(12U\\(s0p12.00h10.0v0s3b3T"},
                                            {"F 12.00CPI 10.0PT It Courier PC-850", "\\(12U\\(s0p12.00h10.0v1s0b3T"},
                                            {"F 10.00CPI 12.0PT    Courier PC-850", "\\(12U\\(s0p10.00h12.0v0s0b3T"},
                                            {"F 10.00CPI 12.0PT Bd Courier PC-850", "\\(12U\\(s0p10.00h12.0v0s3b3T"}};
  // Density first, then portrait before landscape: the index is (lpi - 1) * 2, plus 1 for
  // landscape. Density 3 in portrait gives index 4, "115". The leading zeros keep each length at
  // three characters.
  static const char* const kPageLengths[6] = {"057", "042", "077", "057", "115", "085"};

  ConfigurationRecord r;
  r.profile.profileId.Assign("XELCFG");
  r.profile.printerName.Assign("HP LaserJet IID Default");
  for (int i = 0; i < 16; ++i) r.profile.controlStrings[i].Assign(kControlStrings[i]);
  for (int i = 0; i < 6; ++i) r.profile.pageLengthTable[i].Assign(kPageLengths[i]);
  PrintSettings& s = r.settings;
  s.columns.Assign("2");
  s.printHeading.Assign("Y");
  s.duplex.Assign("Y");
  s.headingFont.Assign("01");
  s.detailFont.Assign("02");
  s.lpiCode.Assign("3");
  s.cpiCode.Assign("3");
  // The built-in destination is the disk file named below; the port is filled in as well, so that
  // it has a value when output is changed to "P".
  s.output.Assign("D");
  s.orientation.Assign("P");
  s.diskFileName.Assign("DOVRIN.PRT");
  s.columnDivider.Assign("|");
  s.blankFileName.Assign("Y");
  s.stopBeforePrint.Assign("N");
  s.printerPort.Assign("PRN");
  r.reserved.Blank();
  for (int i = 0; i < 20; ++i) {
    r.fonts.entries[i].description.Assign(kFonts[i][0]);
    r.fonts.entries[i].selection.Assign(kFonts[i][1]);
  }
  // The record returned still holds backslashes. LoadTheConfiguration calls ConvertEscapes only
  // after loading, so built-in values and values from the file can share one notation until then.
  return r;
}

// Every backslash of an area becomes ESC: the file's escape notation.
inline void BackslashesToEscape(char* area, std::size_t n) {
  // One character replaces one, so lengths and offsets stay as they were, and a second pass finds
  // nothing to change. A backslash meant as itself cannot survive in the area. The length is given
  // because the area has no terminator; zero changes nothing.
  for (std::size_t i = 0; i < n; ++i)
    if (area[i] == '\\') area[i] = '\x1b';
}

}  // namespace dovrin
