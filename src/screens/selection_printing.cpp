// Printing the directory browser's selection: every marked entry in list
// order through the main options screen and the print engine, with the
// main screen's F1 to F4 out of reach meanwhile.
#include "screens/directory_screen.h"

namespace dovrin {

namespace {

constexpr int16_t kFirstKey = kKeyF1;  // F1 to F4 and their legends
constexpr int kKeys = 4;

// The main screen's F1 to F4 as they were before the printing.
struct SavedKeys {
  ActionCode actions[kKeys];
  Text<10> legends[kKeys];
};

SavedKeys DisableFunctionKeys(MainScreen& main) {
  SavedKeys saved;
  const KeyActionTable& keys = main.state.keyTable;
  for (int i = 0; i < kKeys; ++i) {
    const auto code = static_cast<int16_t>(kFirstKey + i);
    saved.actions[i] = keys.For(code);
    saved.legends[i].Assign(main.state.map.FieldText(keys.LegendField(code)));
    DisableKey(main.state, code);
  }
  return saved;
}

// Each key and legend goes back to exactly what it was, so a key the
// program had disabled (F2 once the output is open) stays disabled.
void RestoreFunctionKeys(MainScreen& main, const SavedKeys& saved) {
  KeyActionTable& keys = main.state.keyTable;
  for (int i = 0; i < kKeys; ++i) {
    const auto code = static_cast<int16_t>(kFirstKey + i);
    keys.Set(code, saved.actions[i]);
    main.state.map.SetFieldText(keys.LegendField(code), saved.legends[i].View());
  }
}

}  // namespace

void PrintSelection(BrowserContext& browser) {
  RunState& run = browser.d.run;
  MainScreen& main = browser.mainScreen;
  const SavedKeys saved = DisableFunctionKeys(main);
  const Text<1>& stopBeforePrint = browser.mainData.config.settings.stopBeforePrint;

  for (DirectoryEntry& e : browser.screen.list.entries) {
    if (!e.IsMarked()) continue;
    // A marked empty line names no file: there is nothing to print and
    // nothing to report.
    if (e.IsEmpty()) {
      e.mark.Blank();
      continue;
    }
    // The name as shown, in the file system's spelling (an alias finds its
    // file when it is opened).
    const std::string_view shown(e.Bytes() + offsetof(DirectoryEntry, name), 15);
    char spelt[kFileNameBytes];
    run.fileName.Assign(std::string_view(spelt, SpellNameForFiles(shown.substr(0, shown.find_last_not_of(' ') + 1),
                                                                  run.utf8Names, spelt, sizeof spelt)));
    // Asked for each file: a user who sets it to N at one stop has the rest
    // printed without stopping.
    if (stopBeforePrint.Is("Y")) {
      // Only Enter ends the screen now, after the form has been checked:
      // the settings, and even the name, may be changed for this file.
      PlaceCursorOnFileName(main);
      RunMainScreen(browser.d, main, browser.mainData);
    } else {
      ShowMainScreen(browser.d, main, browser.mainData);
    }
    // A name blanked at the stop prints nothing, as on the main screen.
    if (!run.fileName.IsBlank()) {
      PrintOneFile(browser.print);
      KeepMessageForNextDisplay(run, main.state);
    }
    e.mark.Blank();
    // Stopped by the user: the files still marked are not printed.
    if (browser.print.engine.fileStopped) break;
  }

  RestoreFunctionKeys(main, saved);
}

}  // namespace dovrin
