// The main options screen ("Z1"): the file to print, every print setting,
// the configuration and output area, the message line, the key legend and
// the printed-files list. Enter, F1, F2 and F4 validate the form and store
// it into fileName and the settings; F3 leaves without storing anything.
#pragma once
#include <cstdint>
#include <string_view>

#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "screens/dialogue.h"
#include "settings/settings_checks.h"

namespace dovrin {

// Field numbers of the main options screen.
namespace main_field {
constexpr int kTitle = 1;
constexpr int kVersion = 2;
constexpr int kRelease = 3;
constexpr int kMessage = 4;
constexpr int kLegendEnter = 5;  // legends of Enter and F1 to F4: 5 to 9
constexpr int kLegendF1 = 6;
constexpr int kLegendF2 = 7;
constexpr int kLegendF3 = 8;
constexpr int kLegendF4 = 9;
constexpr int kFileName = 10;
constexpr int kBlankFileName = 11;
constexpr int kStopBeforePrint = 12;
constexpr int kColumns = 13;
constexpr int kLpi = 14;
constexpr int kCpi = 15;
constexpr int kPrintHeading = 16;
constexpr int kDuplex = 17;
constexpr int kOrientation = 18;
constexpr int kColumnDivider = 19;
constexpr int kHeadingFont = 20;
constexpr int kDetailFont = 21;
constexpr int kHint = 22;
constexpr int kConfigurationLine = 23;
constexpr int kConfigFileName = 24;
constexpr int kOutputLabel = 25;
constexpr int kOutput = 26;
constexpr int kOutputHelp = 27;
constexpr int kDiskFileLabel = 28;
constexpr int kDiskFileName = 29;
constexpr int kPrinterPortLabel = 30;
constexpr int kPrinterPort = 31;
constexpr int kFirstListLine = 32;  // printed-files list: 32 to 53
constexpr int kLastListLine = 53;
}  // namespace main_field

constexpr int kMainScreenFields = 106;

// What program control does with the key that ended the main screen.
enum class MainCommand : uint8_t {
  kPrint,          // Enter: print the named file, or run the control file
  kFonts,          // F1: the font selection screen
  kConfiguration,  // F2: read the configuration file named on the screen
  kExit,           // F3: end the run
  kDirectory,      // F4: the directory browser
};

// The command of a key code from the main screen's key table (a code the
// screen does not take: kPrint).
MainCommand MainCommandOf(int16_t keyCode);

constexpr std::string_view kConfigurationPrompt = "Enter Configuration Path and File Name:";

struct MainScreen {
  ScreenState state;
  // Field 23's text: the prompt until the configuration area is locked,
  // then the printer name.
  Text<52> configurationLine;
};

// Builds the map, the key table and the screen's texts.
void InitMainScreen(MainScreen& screen);

// What the main screen shows and stores.
struct MainScreenData {
  RunState& run;
  ConfigurationRecord& config;
  const PrintedFilesList& printedFiles;
};

void FillMainScreen(MainScreen& screen, const MainScreenData& data);
void AcceptMainScreen(Dialogue& d, MainScreen& screen, const MainScreenData& data);

// The whole dialogue; the key code is in the control block afterwards.
int16_t RunMainScreen(Dialogue& d, MainScreen& screen, const MainScreenData& data);
// Fill, post the pending message, display; no input.
void ShowMainScreen(Dialogue& d, MainScreen& screen, const MainScreenData& data);
// Where the next entry starts: the "Filename/Ext:" field.
void PlaceCursorOnFileName(MainScreen& screen);
// After a file has been printed: the screen shown for it used up the
// posting of this interaction, so a message the printing left (a file not
// found, a write that failed) reaches the next display instead of being
// cleared unseen by the next read.

}  // namespace dovrin
