// The main options screen over the real handler: what it shows, what it
// stores, and every validation message with its blinking field.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "forms_fixture.h"

namespace dovrin {
namespace {

using testing::FormsTest;

class MainScreenTest : public FormsTest {
 protected:
  // Attribute of a field's first cell on the physical screen.
  uint8_t ShownAttribute(int field) {
    const int start = MainMap().Start(field) - 1;
    return h.console.AttributeAt(start / 80, start % 80);
  }
};

TEST_F(MainScreenTest, TheFirstDisplayShowsFrameTextsAndSettings) {
  run->fileName.Assign("REPORT.TXT");
  h.F(3);
  RunMain();
  ASSERT_FALSE(h.ranOut);
  // The frame: double lines, the divider at column 58, separators on rows 4, 14, 21.
  const std::string top = h.Row(1);
  EXPECT_EQ(static_cast<uint8_t>(top[0]), 0xC9);
  EXPECT_EQ(static_cast<uint8_t>(top[1]), 0xCD);
  EXPECT_EQ(static_cast<uint8_t>(top[57]), 0xCB);
  EXPECT_EQ(static_cast<uint8_t>(top[79]), 0xBB);
  const std::string bottom = h.Row(24);
  EXPECT_EQ(static_cast<uint8_t>(bottom[0]), 0xC8);
  EXPECT_EQ(static_cast<uint8_t>(bottom[57]), 0xCA);
  EXPECT_EQ(static_cast<uint8_t>(bottom[79]), 0xBC);
  for (int row = 2; row <= 23; ++row) {
    const std::string line = h.Row(row);
    const bool separator = row == 4 || row == 14 || row == 21;
    EXPECT_EQ(static_cast<uint8_t>(line[0]), separator ? 0xCC : 0xBA) << "row " << row;
    EXPECT_EQ(static_cast<uint8_t>(line[57]), separator ? 0xB9 : 0xBA) << "row " << row;
    EXPECT_EQ(static_cast<uint8_t>(line[79]), 0xBA) << "row " << row;
    if (separator) { EXPECT_EQ(line.substr(1, 56), std::string(56, '\xCD')); }
  }
  // Texts and settings where the user looks for them.
  EXPECT_EQ(h.Row(2).substr(2, 14), "DOVRIN Version");
  EXPECT_EQ(h.Row(2).substr(17, 6), std::string(DOVRIN_VERSION_TEXT).append(6, ' ').substr(0, 6));
  EXPECT_EQ(h.Row(3).substr(16, 10), DOVRIN_BUILD_DATE);
  EXPECT_EQ(h.Row(5).substr(2, 13), "Filename/Ext:");
  EXPECT_EQ(h.Row(5).substr(19, 10), "REPORT.TXT");
  EXPECT_EQ(h.Row(9).substr(2, 7), "LPI: 3 ");
  EXPECT_EQ(h.Row(10).substr(2, 20), "1=  6 LPI  1= 10 CPI");
  // Empty positions of input fields show the fill character.
  EXPECT_EQ(h.Row(13).substr(24, 32),
            "Heading Font: \xFE"
            "1 Detail Font: \xFE"
            "2");
  EXPECT_EQ(h.Row(15).substr(2, 51), "(Enter CTL in Filename/Ext to read DOVRIN.CTL File)");
  EXPECT_EQ(h.Row(16).substr(2, 39), "Enter Configuration Path and File Name:");
  EXPECT_EQ(h.Row(17).substr(2, 10), "XELCFG.CFG");
  EXPECT_EQ(h.Row(18).substr(2, 29), "OUTPUT: D   D=Disk, P=Printer");
  EXPECT_EQ(h.Row(19).substr(14, 24), "Disk File:    DOVRIN.PRT");
  EXPECT_EQ(h.Row(20).substr(14, 18), "Printer Port: PRN\xFE");
  EXPECT_EQ(h.Row(23).substr(2, 54), "(En) Print (F1) Fonts (F2) CFG   (F3) Exit  (F4) Dir  ");
  EXPECT_EQ(h.Row(2).substr(59, 20), Padded("help line 1", 20));
  EXPECT_EQ(h.Row(23).substr(59, 20), Padded("help line 22", 20));
  // Background and field colours from the palette.
  EXPECT_EQ(h.console.AttributeAt(0, 0), 0x1F);
  EXPECT_EQ(ShownAttribute(main_field::kFileName), 0x1E);  // yellow on blue
  EXPECT_EQ(ShownAttribute(main_field::kMessage), 0x1C);   // red on blue
}

TEST_F(MainScreenTest, ZerosOfTheSettingsAreShownAsSpaces) {
  config.settings.columns.Assign("0");
  config.settings.headingFont.Assign("05");
  config.settings.detailFont.Assign("00");
  config.settings.lpiCode.Assign("4");
  FillMainScreen(*mainScreen, data);
  EXPECT_EQ(MainMap().FieldText(main_field::kLpi), "4");
  EXPECT_EQ(MainMap().FieldText(main_field::kColumns), " ");
  EXPECT_EQ(MainMap().FieldText(main_field::kHeadingFont), " 5");
  EXPECT_EQ(MainMap().FieldText(main_field::kDetailFont), "  ");
}

TEST_F(MainScreenTest, EnterStoresTheFormIntoTheSettings) {
  config.settings.blankFileName.Assign("N");
  h.Type(std::string(31, 'a'));  // a 31st character is dropped
  h.Type("y");                   // upper-case field: Blank File Name
  h.Tab(8);                      // on to Heading Font
  h.Type("7 ");
  h.Enter();
  EXPECT_EQ(RunMain(), 0);
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(run->fileName.Trimmed(), std::string(30, 'a'));
  EXPECT_EQ(config.settings.blankFileName.Str(), "Y");
  EXPECT_EQ(config.settings.headingFont.Str(), "07");
  EXPECT_EQ(config.settings.columns.Str(), "2");
  EXPECT_EQ(config.settings.lpiCode.Str(), "3");
  EXPECT_TRUE(run->messageLine.IsBlank());
}

TEST_F(MainScreenTest, SettingsOutsideTheChecksAreStoredAsGiven) {
  config.settings.orientation.Assign("Z");
  config.settings.lpiCode.Assign("4");
  config.settings.headingFont.Assign("99");
  config.settings.detailFont.Assign("00");
  h.Enter();
  EXPECT_EQ(RunMain(), 0);
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(config.settings.orientation.Str(), "Z");
  EXPECT_EQ(config.settings.lpiCode.Str(), "4");
  EXPECT_EQ(config.settings.headingFont.Str(), "99");
  EXPECT_EQ(config.settings.detailFont.Str(), "00");
}

struct ValidationCase {
  const char* what;
  std::function<void(PrintSettings&)> spoil;
  const char* message;
  std::vector<int> blinking;  // the first is where the cursor goes
  std::function<bool(const PrintSettings&)> stored;
};

TEST_F(MainScreenTest, EveryFailedCheckBlinksAndTheFirstOneSpeaks) {
  using namespace main_field;
  const ValidationCase cases[] = {
      {"columns 3",
       [](PrintSettings& s) { s.columns.Assign("3"); },
       main_message::kColumns.data(),
       {kColumns},
       [](const PrintSettings& s) { return s.columns.Is("3"); }},
      {"columns blank",
       [](PrintSettings& s) { s.columns.Assign("0"); },
       main_message::kColumns.data(),
       {kColumns},
       [](const PrintSettings& s) { return s.columns.Is("0"); }},
      {"lpi lone minus",
       [](PrintSettings& s) { s.lpiCode.Assign("-"); },
       main_message::kLpi.data(),
       {kLpi},
       [](const PrintSettings& s) { return s.lpiCode.Is("0"); }},
      {"lpi 7 and duplex Q",
       [](PrintSettings& s) {
         s.lpiCode.Assign("7");
         s.duplex.Assign("Q");
       },
       main_message::kLpi.data(),
       {kLpi, kDuplex},
       nullptr},
      {"duplex Q",
       [](PrintSettings& s) { s.duplex.Assign("Q"); },
       main_message::kYesCommaNo.data(),
       {kDuplex},
       nullptr},
      {"cpi 5", [](PrintSettings& s) { s.cpiCode.Assign("5"); }, main_message::kCpi.data(), {kCpi}, nullptr},
      {"blank file name x",
       [](PrintSettings& s) { s.blankFileName.Assign("x"); },
       main_message::kYesNo.data(),
       {kBlankFileName},
       nullptr},
      {"stop before print Q",
       [](PrintSettings& s) { s.stopBeforePrint.Assign("Q"); },
       main_message::kYesNo.data(),
       {kStopBeforePrint},
       nullptr},
      {"print heading Q",
       [](PrintSettings& s) { s.printHeading.Assign("Q"); },
       main_message::kYesNo.data(),
       {kPrintHeading},
       nullptr},
      {"heading font -1",
       [](PrintSettings& s) { s.headingFont.Assign("-1"); },
       main_message::kConversionFailed.data(),
       {kHeadingFont},
       [](const PrintSettings& s) { return s.headingFont.Is("01"); }},
      {"detail font -5",
       [](PrintSettings& s) { s.detailFont.Assign("-5"); },
       main_message::kConversionFailed.data(),
       {kDetailFont},
       nullptr},
      {"output Z",
       [](PrintSettings& s) { s.output.Assign("Z"); },
       main_message::kOutput.data(),
       {kOutput},
       [](const PrintSettings& s) { return s.output.Is("Z"); }},
      {"columns comma",
       [](PrintSettings& s) { s.columns.Assign(","); },
       main_message::kConversionFailed.data(),
       {kColumns},
       [](const PrintSettings& s) { return s.columns.Is("0"); }},
      {"lpi comma",
       [](PrintSettings& s) { s.lpiCode.Assign(","); },
       main_message::kConversionFailed.data(),
       {kLpi},
       nullptr},
      {"cpi comma",
       [](PrintSettings& s) { s.cpiCode.Assign(","); },
       main_message::kConversionFailed.data(),
       {kCpi},
       nullptr},
      {"conversion before range: font and columns",
       [](PrintSettings& s) {
         s.columns.Assign("3");
         s.detailFont.Assign("-2");
       },
       main_message::kConversionFailed.data(),
       {kDetailFont, kColumns},
       nullptr},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(c.what);
    config = BuiltInConfigurationRecord();
    c.spoil(config.settings);
    h.calls.clear();
    d.lastShownScreen.Blank();
    PlaceCursorOnFileName(*mainScreen);
    h.Enter();
    h.F(3);
    EXPECT_EQ(RunMain(), 3);
    ASSERT_FALSE(h.ranOut);
    const auto entries = h.Entries();
    ASSERT_EQ(entries.size(), 2u);
    const auto& second = *entries[1];
    // Redisplayed without clearing, the cursor on the first failure.
    EXPECT_EQ(h.calls[2].functions, 2);
    EXPECT_EQ(second.cursor, MainMap().Start(c.blinking[0]));
    EXPECT_EQ(FieldAt(second, MainMap(), kMessage), Padded(c.message, 55));
    for (int field = kFileName; field <= kPrinterPort; ++field) {
      const bool expected = std::find(c.blinking.begin(), c.blinking.end(), field) != c.blinking.end();
      EXPECT_EQ((second.flags[field - 1] & kBlink) != 0, expected) << "field " << field;
    }
    EXPECT_NE(ShownAttribute(c.blinking[0]) & 0x80, 0) << "the user sees it blink";
    EXPECT_EQ(h.Row(22).substr(2, 55), Padded(c.message, 55));
    if (c.stored) { EXPECT_TRUE(c.stored(config.settings)); }
    // The mark lasts one entry.
    EXPECT_EQ(MainMap().Flags(c.blinking[0]) & kBlink, 0);
  }
}

TEST_F(MainScreenTest, ATypedLowerCaseLetterIsCheckedAsItsCapital) {
  h.Type(std::string(31, ' '));
  h.Type("x");
  h.Enter();
  h.F(3);
  RunMain();
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(config.settings.blankFileName.Str(), "X");
  EXPECT_EQ(h.Entries()[1]->cursor, MainMap().Start(main_field::kBlankFileName));
  EXPECT_EQ(FieldAt(*h.Entries()[1], MainMap(), main_field::kMessage), Padded(main_message::kYesNo, 55));
}

TEST_F(MainScreenTest, ShowMainScreenDisplaysWithoutReading) {
  list.entries[0].Assign("NOW.TXT");
  ShowMainScreen(d, *mainScreen, data);
  EXPECT_EQ(h.Functions(), (std::vector<uint16_t>{3}));
  EXPECT_EQ(h.Row(2).substr(59, 20), Padded("NOW.TXT", 20));
  EXPECT_EQ(h.keyboard.reads, 0);
}

// Names are held as the file system spells them: a name typed in a UTF-8
// locale as each screen character's UTF-8 form, in any other as the bytes
// typed. The field shows the name back in screen characters.
class TypedNameTest : public MainScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TypedNameTest, ATypedNameIsSpeltForTheLocale) {
  const bool utf8 = GetParam();
  run->utf8Names = utf8;
  config.settings.blankFileName.Assign("N");
  h.Type("caf\x82\xC4.txt");  // code page 437: e acute, a box line
  h.Enter();
  EXPECT_EQ(RunMain(), 0);
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(run->fileName.Trimmed(), utf8 ? "caf\xC3\xA9\xE2\x94\x80.txt" : "caf\x82\xC4.txt");
  ShowMainScreen(d, *mainScreen, data);
  EXPECT_EQ(h.Row(5).substr(19, 9), "caf\x82\xC4.txt");
}
INSTANTIATE_TEST_SUITE_P(Locales, TypedNameTest, ::testing::Bool());

// A name with characters the screen cannot show (from the control file or
// the directory) shows them as "?", and a field left as shown keeps the
// name as it was, not one spelt with "?".
TEST_F(MainScreenTest, ANameTheScreenCannotShowIsKeptWhenLeftAsShown) {
  run->utf8Names = true;
  config.settings.blankFileName.Assign("N");
  run->fileName.Assign("\xC5\x91z\xC3\xA9\x0A.txt");  // o double acute, z, e acute, a line feed
  h.Enter();
  EXPECT_EQ(RunMain(), 0);
  ASSERT_FALSE(h.ranOut);
  EXPECT_EQ(h.Row(5).substr(19, 8), "?z\x82?.txt");
  EXPECT_EQ(run->fileName.Trimmed(), "\xC5\x91z\xC3\xA9\x0A.txt");
  // Changed, the field's characters are what is stored.
  h.Type("x");
  h.Enter();
  EXPECT_EQ(RunMain(), 0);
  EXPECT_EQ(run->fileName.Trimmed(), "xz\xC3\xA9?.txt");
}

}  // namespace
}  // namespace dovrin
