// The run's own state: the file to print, the pending message, whether the
// output is still to be opened, the key that ended the main screen, the
// configuration file name and the program's three files.
#pragma once
#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/line_input.h"
#include "platform/utf8_text.h"

namespace dovrin {

// Every configuration file read in the run (at start-up and by F2), by
// device and inode, so the output never overwrites one under any name.
struct ReadConfigurations {
  static constexpr int kCapacity = 32;
  uint64_t device[kCapacity] = {};
  uint64_t inode[kCapacity] = {};
  int count = 0;

  void Add(uint64_t dev, uint64_t ino) {
    if (Holds(dev, ino)) return;
    // Full: the newest takes the last place.
    const int at = count < kCapacity ? count++ : kCapacity - 1;
    device[at] = dev;
    inode[at] = ino;
  }
  bool Holds(uint64_t dev, uint64_t ino) const {
    for (int i = 0; i < count; ++i)
      if (device[i] == dev && inode[i] == ino) return true;
    return false;
  }
};

// Names are held as the file system spells them: typed ones in their
// UTF-8 form in a UTF-8 locale, names from the control file and the
// directory as they stand. 30 characters of up to four bytes each.
constexpr std::size_t kFileNameCharacters = 30;
constexpr std::size_t kFileNameBytes = 4 * kFileNameCharacters;

struct RunState {
  Text<kFileNameBytes> fileName;
  Text<80> messageLine;
  bool outputPending = true;
  int16_t mainKey = 0;
  Text<52> configFileName;
  // The run's control file, as it is named; the output never empties it.
  NameField controlFileName;
  int16_t lastReturnCode = 0;  // result of the last library service call
  ReadConfigurations readConfigurations;
  // How text files are read (DOVRIN_TEXT), and whether the locale spells
  // names in UTF-8 (as the terminal is spoken to); set at start-up.
  TextMode textMode = TextMode::kAuto;
  bool utf8Names = false;

  // The text being printed, the printer stream, the configuration file.
  LineInput textFile{"XELRCD", 200};
  LineInput configFile{"XELCNF", 1720};

  RunState() {
    fileName.Blank();
    messageLine.Blank();
    configFileName.Assign("XELCFG.CFG");
    controlFileName.Assign("DOVRIN.CTL");
    GiveInitialFileNames();
  }
  void GiveInitialFileNames() {
    textFile.nameField.Assign("XELRCD.DAT");
    configFile.nameField.Assign("XELCFG.CFG");
  }
};

}  // namespace dovrin
