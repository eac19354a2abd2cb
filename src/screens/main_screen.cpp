// The main options screen: its description, fill and accept steps.
#include "screens/main_screen.h"

namespace dovrin {

namespace {

#ifndef DOVRIN_VERSION_TEXT
#define DOVRIN_VERSION_TEXT "0.0.0"
#endif
#ifndef DOVRIN_BUILD_DATE
#define DOVRIN_BUILD_DATE "0000-00-00"
#endif

constexpr const char* kTitleText = "DOVRIN Version";
constexpr const char* kHintText = "(Enter CTL in Filename/Ext to read DOVRIN.CTL File)";

// The variable fields, in field-table order; the order fixes where each
// field's characters lie in the field data.
constexpr FieldSpec kMainFields[] = {
    {2, 3, 14, kFlagsOutput, kColourRed, kTitleText},
    {2, 18, 6, kFlagsOutput, kColourRed, DOVRIN_VERSION_TEXT},
    {3, 17, 10, kFlagsOutput, kColourWhite, DOVRIN_BUILD_DATE},
    {22, 3, 55, kFlagsOutput, kColourRed, nullptr},  // message field
    // The legends of Enter and F1 to F4, from the key table.
    {23, 3, 10, kFlagsOutput, kColourGreen, nullptr},
    {23, 14, 10, kFlagsOutput, kColourGreen, nullptr},
    {23, 25, 10, kFlagsOutput, kColourGreen, nullptr},
    {23, 36, 10, kFlagsOutput, kColourGreen, nullptr},
    {23, 47, 10, kFlagsOutput, kColourGreen, nullptr},
    {5, 20, 31, kFlagsInput, kColourYellow, nullptr},         // file name
    {6, 20, 1, kFlagsInputUpper, kColourYellow, nullptr},     // blankFileName
    {6, 50, 1, kFlagsInputUpper, kColourYellow, nullptr},     // stopBeforePrint
    {7, 22, 1, kFlagsInputNumeric, kColourYellow, nullptr},   // columns
    {9, 8, 1, kFlagsInputNumeric, kColourYellow, nullptr},    // lpiCode
    {9, 19, 1, kFlagsInputNumeric, kColourYellow, nullptr},   // cpiCode
    {9, 41, 1, kFlagsInputUpper, kColourYellow, nullptr},     // printHeading
    {10, 41, 1, kFlagsInputUpper, kColourYellow, nullptr},    // duplex
    {11, 41, 1, kFlagsInputUpper, kColourYellow, nullptr},    // orientation
    {12, 41, 1, kFlagsInput, kColourYellow, nullptr},         // columnDivider
    {13, 39, 2, kFlagsInputNumeric, kColourYellow, nullptr},  // headingFont
    {13, 55, 2, kFlagsInputNumeric, kColourYellow, nullptr},  // detailFont
    {15, 3, 52, kFlagsOutput, kColourWhite, kHintText},
    {16, 3, 52, kFlagsOutput, kColourWhite, nullptr},  // configuration line
    // configFileName: a path on a file system that tells the cases apart,
    // so what is typed is kept as typed.
    {17, 3, 52, kFlagsInput, kColourYellow, nullptr},
    {18, 3, 7, kFlagsOutput, kColourWhite, "OUTPUT:"},
    {18, 11, 1, kFlagsInputUpper, kColourYellow, nullptr},  // output
    {18, 15, 20, kFlagsOutput, kColourWhite, "D=Disk, P=Printer"},
    {19, 15, 10, kFlagsOutput, kColourWhite, "Disk File:"},
    {19, 29, 12, kFlagsInputUpper, kColourYellow, nullptr},  // diskFileName
    {20, 15, 13, kFlagsOutput, kColourWhite, "Printer Port:"},
    {20, 29, 4, kFlagsInputUpper, kColourYellow, nullptr},  // printerPort
    // The printed-files list, one entry per row.
    {2, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {3, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {4, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {5, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {6, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {7, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {8, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {9, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {10, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {11, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {12, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {13, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {14, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {15, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {16, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {17, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {18, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {19, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {20, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {21, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {22, 60, 20, kFlagsOutput, kColourWhite, nullptr},
    {23, 60, 20, kFlagsOutput, kColourWhite, nullptr},
};
static_assert(sizeof kMainFields / sizeof kMainFields[0] == 53);

constexpr TextSpec kMainTexts[] = {
    // Identification: what the program is for, beside the version.
    {2, 25, "Prints plain text on PCL printers"},
    {3, 3, "Release Date:"},
    {3, 32, "or to a disk file."},
    {5, 3, "Filename/Ext:"},
    {6, 3, "Blank File Name:"},
    {6, 22, "(Y/N)"},
    {6, 31, "Stop Before Print:"},
    {6, 52, "(Y/N)"},
    {7, 3, "Number of Columns:"},
    {7, 24, "(1 or 2)"},
    {9, 3, "LPI:"},
    {9, 14, "CPI:"},
    {9, 26, "Print Heading:"},
    {9, 44, "Y or N"},
    {10, 3, "1=  6 LPI  1= 10 CPI"},
    {10, 33, "Duplex:"},
    {10, 44, "Y or N"},
    {11, 3, "2=  8 LPI  2= 12 CPI"},
    {11, 28, "Orientation:"},
    {11, 44, "P or L"},
    {12, 3, "3= 12 LPI  3= 16 CPI"},
    {12, 25, "Column Dividor:"},
    {13, 25, "Heading Font:"},
    {13, 42, "Detail Font:"},
};

constexpr int kMainSeparatorRows[] = {4, 14, 21};

constexpr FormLayout kMainForm = {kMainFields, kMainTexts, {58, kMainSeparatorRows}, kMainScreenFields};

// Enter, F1, F2 and F4 validate and store the form first; F3 leaves with
// nothing stored.
constexpr FormKey<MainCommand> kMainKeys[] = {
    {kKeyEnter, ActionCode::kAccept, main_field::kLegendEnter, "(En) Print", MainCommand::kPrint},
    {kKeyF1, ActionCode::kAccept, main_field::kLegendF1, "(F1) Fonts", MainCommand::kFonts},
    {kKeyF2, ActionCode::kAccept, main_field::kLegendF2, "(F2) CFG  ", MainCommand::kConfiguration},
    {kKeyF3, ActionCode::kLeave, main_field::kLegendF3, "(F3) Exit ", MainCommand::kExit},
    {kKeyF4, ActionCode::kAccept, main_field::kLegendF4, "(F4) Dir  ", MainCommand::kDirectory},
};

// A one-digit setting, "0" shown as a space.
char ShownDigit(const Text<1>& t) { return t[0] == '0' ? ' ' : t[0]; }

void SetOneCharacter(ScreenMap& map, int field, char c) { map.SetFieldText(field, std::string_view(&c, 1)); }

// The field that shows each checked setting, in the order of SettingItem.
constexpr int kFieldOfSetting[kCheckedSettings] = {
    main_field::kBlankFileName, main_field::kStopBeforePrint, main_field::kColumns, main_field::kLpi,
    main_field::kCpi,           main_field::kPrintHeading,    main_field::kDuplex,  main_field::kOutput};

// Names are held as the file system spells them and shown in screen
// characters: in a UTF-8 locale a typed character is stored as its UTF-8
// form, and a name's characters the screen cannot show appear as "?".
constexpr std::size_t kNameFieldRoom = 52;  // the widest name field

template <std::size_t N>
void ShowName(ScreenMap& m, int field, const Text<N>& name, std::size_t width, bool utf8) {
  char shown[kNameFieldRoom];
  ShowNameOnScreen(name.Trimmed(), utf8, shown, width);
  m.SetFieldText(field, std::string_view(shown, width));
}

// A field left as it was shown keeps the name it showed, so that a name
// with characters the screen has no place for is not changed into "?".
template <std::size_t N>
void StoreName(Text<N>& name, std::string_view field, std::size_t width, bool utf8) {
  field = field.substr(0, width);
  char shown[kNameFieldRoom];
  ShowNameOnScreen(name.Trimmed(), utf8, shown, width);
  const auto trimmed = [](std::string_view t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
  if (trimmed(field) == trimmed(std::string_view(shown, width))) return;
  char spelt[N];
  name.Assign(std::string_view(spelt, SpellNameForFiles(trimmed(field), utf8, spelt, N)));
}

auto MainSteps(Dialogue& d, MainScreen& screen, const MainScreenData& data) {
  return StepsOf([&] { FillMainScreen(screen, data); }, [&] { AcceptMainScreen(d, screen, data); });
}

}  // namespace

void InitMainScreen(MainScreen& screen) {
  InitScreenState(screen.state, kMainForm, "Z1", kMainKeys, main_field::kMessage);
  screen.configurationLine.Assign(kConfigurationPrompt);
}

MainCommand MainCommandOf(int16_t keyCode) { return CommandOf(kMainKeys, keyCode, MainCommand::kPrint); }

void FillMainScreen(MainScreen& screen, const MainScreenData& data) {
  using namespace main_field;
  ScreenMap& m = screen.state.map;
  const PrintSettings& s = data.config.settings;
  m.SetFieldText(kTitle, kTitleText);
  m.SetFieldText(kVersion, DOVRIN_VERSION_TEXT);
  m.SetFieldText(kRelease, DOVRIN_BUILD_DATE);
  const bool utf8 = data.run.utf8Names;
  ShowName(m, kFileName, data.run.fileName, kFileNameCharacters, utf8);  // and one space after it
  m.SetFieldText(kBlankFileName, s.blankFileName.View());
  m.SetFieldText(kStopBeforePrint, s.stopBeforePrint.View());
  SetOneCharacter(m, kColumns, ShownDigit(s.columns));
  SetOneCharacter(m, kLpi, ShownDigit(s.lpiCode));
  SetOneCharacter(m, kCpi, ShownDigit(s.cpiCode));
  m.SetFieldText(kPrintHeading, s.printHeading.View());
  m.SetFieldText(kDuplex, s.duplex.View());
  m.SetFieldText(kOrientation, s.orientation.View());
  m.SetFieldText(kColumnDivider, s.columnDivider.View());
  for (int field : {kHeadingFont, kDetailFont}) {
    const Text<2>& font = field == kHeadingFont ? s.headingFont : s.detailFont;
    // Leading zeros are shown as spaces: "05" as " 5", "00" as two spaces.
    const bool leadingZero = font[0] == '0';
    char shown[2] = {leadingZero ? ' ' : font[0], leadingZero && font[1] == '0' ? ' ' : font[1]};
    m.SetFieldText(field, std::string_view(shown, 2));
  }
  m.SetFieldText(kHint, kHintText);
  m.SetFieldText(kConfigurationLine, screen.configurationLine.View());
  ShowName(m, kConfigFileName, data.run.configFileName, Text<52>::size(), utf8);
  m.SetFieldText(kOutputLabel, "OUTPUT:");
  m.SetFieldText(kOutput, s.output.View());
  m.SetFieldText(kOutputHelp, "D=Disk, P=Printer");
  m.SetFieldText(kDiskFileLabel, "Disk File:");
  ShowName(m, kDiskFileName, s.diskFileName, Text<12>::size(), utf8);
  m.SetFieldText(kPrinterPortLabel, "Printer Port:");
  m.SetFieldText(kPrinterPort, s.printerPort.View());
  for (int k = 0; k < 22; ++k) m.SetFieldText(kFirstListLine + k, data.printedFiles.entries[k].View());
}

void AcceptMainScreen(Dialogue& d, MainScreen& screen, const MainScreenData& data) {
  using namespace main_field;
  ScreenState& st = screen.state;
  const ScreenMap& m = st.map;
  PrintSettings& s = data.config.settings;
  auto fail = [&](std::string_view message, int field) {
    d.run.messageLine.Assign(message);
    MarkFieldInError(d, st, field);
  };

  // Store everything first, then check.
  const bool utf8 = d.run.utf8Names;
  StoreName(d.run.fileName, m.FieldText(kFileName), kFileNameCharacters, utf8);
  s.blankFileName.Assign(m.FieldText(kBlankFileName));
  s.stopBeforePrint.Assign(m.FieldText(kStopBeforePrint));
  if (!ConvertNumber(m.FieldText(kColumns), s.columns.c, 1)) fail(main_message::kConversionFailed, kColumns);
  if (!ConvertNumber(m.FieldText(kLpi), s.lpiCode.c, 1)) fail(main_message::kConversionFailed, kLpi);
  if (!ConvertNumber(m.FieldText(kCpi), s.cpiCode.c, 1)) fail(main_message::kConversionFailed, kCpi);
  s.printHeading.Assign(m.FieldText(kPrintHeading));
  s.duplex.Assign(m.FieldText(kDuplex));
  s.orientation.Assign(m.FieldText(kOrientation));
  s.columnDivider.Assign(m.FieldText(kColumnDivider));
  if (!ConvertNumber(m.FieldText(kHeadingFont), s.headingFont.c, 2))
    fail(main_message::kConversionFailed, kHeadingFont);
  if (!ConvertNumber(m.FieldText(kDetailFont), s.detailFont.c, 2)) fail(main_message::kConversionFailed, kDetailFont);

  StoreName(d.run.configFileName, m.FieldText(kConfigFileName), Text<52>::size(), utf8);
  StoreName(s.diskFileName, m.FieldText(kDiskFileName), Text<12>::size(), utf8);
  s.printerPort.Assign(m.FieldText(kPrinterPort));
  s.output.Assign(m.FieldText(kOutput));

  SettingRefusal refused[kCheckedSettings];
  const int count = CheckSettings(s, refused);
  for (int k = 0; k < count; ++k) fail(refused[k].message, kFieldOfSetting[static_cast<int>(refused[k].item)]);
}

int16_t RunMainScreen(Dialogue& d, MainScreen& screen, const MainScreenData& data) {
  auto steps = MainSteps(d, screen, data);
  RunScreen(d, screen.state, steps);
  return screen.state.KeyCode();
}

void ShowMainScreen(Dialogue& d, MainScreen& screen, const MainScreenData& data) {
  auto steps = MainSteps(d, screen, data);
  ShowScreen(d, screen.state, steps);
}

void PlaceCursorOnFileName(MainScreen& screen) {
  screen.state.map.control.cursor = static_cast<uint16_t>(screen.state.map.Start(main_field::kFileName));
}

}  // namespace dovrin
