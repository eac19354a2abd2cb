// The forms over the real screen handler: a main options screen and a font
// screen with the state they show, and the dialogue that runs them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "handler_harness.h"
#include "print/print_engine.h"
#include "run/configuration_record.h"
#include "screens/dialogue.h"
#include "screens/font_screen.h"
#include "screens/main_screen.h"

namespace dovrin::testing {

class FormsTest : public ::testing::Test {
 protected:
  FormsTest() {
    BackslashesToEscape(config.Bytes(), sizeof config);
    for (int k = 0; k < 22; ++k) list.entries[k].Assign("help line " + std::to_string(k + 1));
    InitMainScreen(*mainScreen);
    InitFontScreen(*fontScreen);
    PlaceCursorOnFileName(*mainScreen);
  }

  int16_t RunMain() { return RunMainScreen(d, *mainScreen, data); }
  ScreenMap& MainMap() { return mainScreen->state.map; }
  // A field's text as it was when a recorded call began.
  std::string FieldAt(const HandlerHarness::Call& call, const ScreenMap& map, int field) const {
    return call.data.substr(map.dataOffset[field - 1], static_cast<std::size_t>(map.Length(field)));
  }
  static std::string Padded(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
  }

  HandlerHarness h;
  std::unique_ptr<RunState> run = std::make_unique<RunState>();
  Dialogue d{h.binding, *run};
  ConfigurationRecord config = BuiltInConfigurationRecord();
  PrintedFilesList list;
  std::unique_ptr<MainScreen> mainScreen = std::make_unique<MainScreen>();
  std::unique_ptr<FontScreen> fontScreen = std::make_unique<FontScreen>();
  MainScreenData data{*run, config, list};
};

}  // namespace dovrin::testing
