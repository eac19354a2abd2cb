#include "run/configuration_record.h"

#include <gtest/gtest.h>

#include <string>

namespace dovrin {
namespace {

std::string Pad(const std::string& s, std::size_t n) {
  std::string r = s;
  r.resize(n, ' ');
  return r;
}

TEST(ConfigurationRecord, BuiltInProfileAndSettingsByteForByte) {
  // The first 280 characters as the configuration file would hold them.
  std::string expected = "XELCFG" + Pad("HP LaserJet IID Default", 33);
  for (const char* s : {"\\E", "\\&l0S", "\\&l1S", "\\&l1S", "\\&l0O", "\\&l1O", "\\&a10L", "\\&a4L", "\\&a20L",
                        "\\&a4L", "\\&l6D", "\\&l8D", "\\&l12D", "\\&k12H", "\\&k10H", "\\&k7H"})
    expected += Pad(s, 10);
  expected += "057042077057115085";
  expected += "2YY010233DP" + Pad("DOVRIN.PRT", 12) + "|" + "YN" + Pad("PRN", 4) + std::string(33, ' ');
  ASSERT_EQ(expected.size(), 280u);

  const ConfigurationRecord r = BuiltInConfigurationRecord();
  EXPECT_EQ(std::string(r.Bytes(), 280), expected);
}

TEST(ConfigurationRecord, BuiltInFontArea) {
  const ConfigurationRecord r = BuiltInConfigurationRecord();
  const FontTable& f = r.fonts;
  EXPECT_EQ(f.Entry(1).description.View(), "F 10.00CPI 12.0PT    Courier ROMAN-8");
  EXPECT_EQ(f.Entry(1).selection.View(), Pad("\\(8U\\(s0p10.00h12.0v1s0b3T", 36));
  EXPECT_EQ(f.Entry(3).description.View(), Pad("F 12.00CPI 10.0PT Bd Courier PC-8", 36));
  EXPECT_EQ(f.Entry(8).selection.View(), Pad("\\(11U\\(s0p16.67h8.5v0s0b0T", 36));
  EXPECT_EQ(f.Entry(20).description.View(), Pad("F 10.00CPI 12.0PT Bd Courier PC-850", 36));
  EXPECT_EQ(f.Entry(20).selection.View(), Pad("\\(12U\\(s0p10.00h12.0v0s3b3T", 36));
  // The entries sit end to end from offset 280: entry n at 280 + 72 (n - 1).
  EXPECT_EQ(std::string(r.Bytes() + 280 + 72 * 19, 8), "F 10.00C");
  EXPECT_EQ(std::string(r.Bytes() + 280 + 72 * 19 + 36, 6), "\\(12U\\");
  for (int n = 1; n <= 20; ++n) {
    EXPECT_EQ(f.Entry(n).description.View().substr(0, 2), "F ") << n;
    EXPECT_EQ(f.Entry(n).selection.UsedPart().substr(0, 2), "\\(") << n;
  }
}

TEST(ConfigurationRecord, SettingsAreTheRecordsCharacters217To246) {
  ConfigurationRecord r = BuiltInConfigurationRecord();
  struct Case {
    std::size_t offset;
    Text<1>* field;
  };
  PrintSettings& s = r.settings;
  const Case cases[] = {{217, &s.columns},        {218, &s.printHeading},  {219, &s.duplex},
                        {224, &s.lpiCode},        {225, &s.cpiCode},       {226, &s.output},
                        {227, &s.orientation},    {240, &s.columnDivider}, {241, &s.blankFileName},
                        {242, &s.stopBeforePrint}};
  for (const Case& c : cases) {
    c.field->Assign("#");
    EXPECT_EQ(r.Bytes()[c.offset], '#') << c.offset;
  }
  s.printerPort.Assign("LPT1");
  EXPECT_EQ(std::string(r.Bytes() + 243, 4), "LPT1");
  s.diskFileName.Assign("ABCDEFGH.IJK");
  EXPECT_EQ(std::string(r.Bytes() + 228, 12), "ABCDEFGH.IJK");
  s.headingFont.Assign("07");
  s.detailFont.Assign("13");
  EXPECT_EQ(std::string(r.Bytes() + 220, 4), "0713");
  EXPECT_EQ(r.Bytes()[247], ' ') << "reserved area untouched";
}

TEST(ConfigurationRecord, BackslashesToEscape) {
  ConfigurationRecord r = BuiltInConfigurationRecord();
  BackslashesToEscape(r.Bytes(), sizeof r);
  EXPECT_EQ(r.profile.ControlString(1).UsedPart(),
            "\x1b"
            "E");
  EXPECT_EQ(r.profile.ControlString(13).UsedPart(), "\x1b&l12D");
  EXPECT_EQ(r.fonts.Entry(2).selection.UsedPart(), "\x1b(8U\x1b(s0p16.67h8.5v0s0b0T");
  EXPECT_EQ(std::string(r.Bytes(), sizeof r).find('\\'), std::string::npos);
}

}  // namespace
}  // namespace dovrin
