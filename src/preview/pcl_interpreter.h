// What the printer does with each event of the reader: control codes move
// the cursor, text bytes become characters of the selected symbol set, and
// each command it knows becomes an operation of the page model, looked up
// in one table. Commands it does not render are counted, for one report at
// the end.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "preview/page_model.h"
#include "preview/pcl_parser.h"
#include "preview/symbol_sets.h"

namespace dovrin::preview {

class PclInterpreter : public PclEvents {
 public:
  explicit PclInterpreter(PageModel& model) : model_(model) {}

  void Text(std::uint8_t byte) override;
  void Escape(std::uint8_t command) override;
  void Command(const PclCommand& command) override;
  void Data(const PclCommand& command, std::span<const std::uint8_t> bytes) override;
  void Malformed(std::uint8_t byte) override;

  // Each command skipped, in the printer's notation ("ESC*c#A"), with how
  // often it came.
  const std::map<std::string, long>& Skipped() const { return skipped_; }
  long MalformedCount() const { return malformed_; }
  SymbolSet CurrentSymbolSet() const { return symbolSet_; }

 private:
  void Skip(const std::string& name);

  PageModel& model_;
  SymbolSet symbolSet_ = SymbolSet::kRoman8;
  std::map<std::string, long> skipped_;
  long malformed_ = 0;
};

}  // namespace dovrin::preview
