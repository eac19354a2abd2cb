// The run's own state: the file to print, the pending message, whether the
// output is still to be opened, the key that ended the main screen, the
// configuration file name and the program's three files.
#pragma once
#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/line_file.h"

namespace dovrin {

struct RunState {
  Text<30> fileName;
  Text<80> messageLine;
  bool outputPending = true;
  int16_t mainKey = 0;
  Text<52> configFileName;
  int16_t lastReturnCode = 0;   // result of the last library service call

  // The text being printed, the printer stream, the configuration file.
  LineSequentialFile textFile{"XELRCD", 200};
  LineSequentialFile outputFile{"XELOUT", 200};
  LineSequentialFile configFile{"XELCNF", 1720};

  RunState() {
    fileName.Blank();
    messageLine.Blank();
    configFileName.Assign("XELCFG.CFG");
    GiveInitialFileNames();
  }
  void GiveInitialFileNames() {
    textFile.nameField.Assign("XELRCD.DAT");
    outputFile.nameField.Assign("XELOUT.PRT");
    configFile.nameField.Assign("XELCFG.CFG");
  }
  void PostMessage(std::string_view text) { messageLine.Assign(text); }
};

}  // namespace dovrin
