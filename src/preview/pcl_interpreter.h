// What the printer does with each event of the reader: control codes move
// the cursor, text bytes become characters of the selected symbol set, and
// each command it knows becomes an operation of the page model, looked up
// in one table. Commands it does not render are counted, for one report at
// the end.
//
// Beside PCL a stream may hold what the preview reads past without drawing:
// a PJL job wrapper after the universal exit (its "@PJL" lines, up to the
// switch to PCL; a job in another language up to the next exit), and
// HP-GL/2 graphics between the commands that enter and leave it. Macros
// are kept as the events they hold, and run where the stream executes or
// calls them.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "preview/page_model.h"
#include "preview/pcl_parser.h"
#include "print/symbol_sets.h"

namespace dovrin::preview {

class PclInterpreter : public PclEvents {
 public:
  explicit PclInterpreter(PageModel& model) : model_(model) {
    rowData_.reserve(kMaxRowTransfer);
    SelectSymbolSet(SymbolSet::kRoman8);
  }

  void Text(std::uint8_t byte) override;
  void Escape(std::uint8_t command) override;
  void Command(const PclCommand& command) override;
  void Data(const PclCommand& command, std::span<const std::uint8_t> bytes) override;
  void Malformed(std::uint8_t byte) override;

  // Each command or part of the stream skipped, in the printer's notation
  // ("ESC*c#A"), with how often it came, and why when the reason is other
  // than "not rendered".
  const std::map<std::string, long>& Skipped() const { return skipped_; }
  const char* SkipReason(const std::string& name) const;
  long MalformedCount() const { return malformed_; }
  SymbolSet CurrentSymbolSet() const { return symbolSet_; }

 private:
  enum class Mode { kPcl, kPjl, kHpgl, kOtherLanguage };
  // A stored macro: its events, each a kind byte and what it carries.
  struct Macro {
    std::vector<std::uint8_t> events;
    bool permanent = false;
  };
  static constexpr std::size_t kMaxRowTransfer = 65535;
  static constexpr std::size_t kMaxMacroBytes = 1 << 20;
  static constexpr std::size_t kMaxMacros = 64;
  static constexpr int kMaxMacroNesting = 2;
  // The events all macro runs of a stream may replay, so that macros
  // running each other many times over cannot hold the preview up.
  static constexpr std::size_t kMacroRunBudget = 32 << 20;

  void Skip(const std::string& name, const char* reason = nullptr);
  void SelectSymbolSet(SymbolSet set);
  void PclText(std::uint8_t byte);
  void PjlText(std::uint8_t byte);
  void LeavePjl();
  bool ModeCommand(const PclCommand& c);
  void MacroControl(int code);
  void Record(std::uint8_t kind, const void* what, std::size_t size);
  void RunMacro(int id, bool call);
  void UniversalExit();

  PageModel& model_;
  SymbolSet symbolSet_ = SymbolSet::kRoman8;
  char32_t characters_[256] = {};  // of each byte in the set in force
  std::map<std::string, long> skipped_;
  std::map<std::string, const char*> reasons_;
  long malformed_ = 0;
  Mode mode_ = Mode::kPcl;
  // The PJL line being read (its first bytes; the rest is only passed).
  std::string pjlLine_;
  // The raster row being received.
  std::vector<std::uint8_t> rowData_;
  std::size_t rowLeft_ = 0;
  // Macros.
  std::map<int, Macro> macros_;
  int macroId_ = 0;
  bool defining_ = false;
  bool definitionTooLarge_ = false;
  Macro definition_;
  int macroDepth_ = 0;
  std::size_t macroBytesRun_ = 0;
};

}  // namespace dovrin::preview
