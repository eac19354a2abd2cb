// The dialogue every form runs around the screen handler: fill the map from
// the program state and show it, let the user edit until a key ends the
// entry, look the key up in the form's key table, run the form's accept
// step, and answer any key the form does not take with one fixed message.
//
// The handler is reached only through the WSIO entry of the library
// binding; BITOP of the same binding marks a field in error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/fixed_text.h"
#include "run/run_state.h"
#include "run/vivoraru_services.h"
#include "screenio/key_codes.h"
#include "screens/screen_map.h"

namespace dovrin {

// What the current key means to a form, or where its dialogue stands.
enum class ActionCode : char {
  kAccept = ' ',     // run the accept step, then leave unless it found an error
  kLeave = 'X',      // leave at once, nothing taken over
  kInvalid = '0',    // not a key of this form
  kDisabled = 'D',   // a key of this form, disabled for now (treated as invalid)
  kListening = 'L',  // just displayed, waiting for input
  kError = 'E',      // the accept step found a field in error
};

// One key a form takes: its key code, what it does in the dialogue, the
// field that shows its legend (0 for none) with the legend's text, and what
// the form, or its caller, does once the dialogue has ended with it. A
// form's keys are one table of these, from which its KeyActionTable is
// built and its legends drawn; a key not in it is invalid on the form.
template <class Command>
struct FormKey {
  int16_t code;
  ActionCode action;
  int legendField;
  std::string_view legend;
  Command command;
};

// The command of a key in a form's key table, or `otherwise` for a key the
// table does not list.
template <class Command, std::size_t N>
constexpr Command CommandOf(const FormKey<Command> (&keys)[N], int16_t code, Command otherwise) {
  for (const FormKey<Command>& k : keys)
    if (k.code == code) return k.command;
  return otherwise;
}

// One action per key code 0 to count-1, and the field of its legend; any
// other code counts as invalid.
struct KeyActionTable {
  static constexpr int kMaxKeys = 10;
  ActionCode actions[kMaxKeys];
  int legendFields[kMaxKeys] = {};
  int count = 0;

  ActionCode For(int keyCode) const {
    return keyCode >= 0 && keyCode < count ? actions[keyCode] : ActionCode::kInvalid;
  }
  void Set(int keyCode, ActionCode action) {
    if (keyCode >= 0 && keyCode < count) actions[keyCode] = action;
  }
  int LegendField(int keyCode) const { return keyCode >= 0 && keyCode < count ? legendFields[keyCode] : 0; }
};

// Per-form dialogue state, alive for the whole run.
struct ScreenState {
  ScreenMap map;
  Text<6> screenName;
  ActionCode action = ActionCode::kListening;
  KeyActionTable keyTable;
  int16_t messageCount = 0;
  char messageShown = 'N';
  int messageField = 0;                 // field number of the form's message field
  bool pageKeysAsFunctionKeys = false;  // the directory browser's PgUp/PgDn as F7/F8

  int16_t KeyCode() const { return map.control.keyCode.signedValue(); }
};

// The dialogue state shared by all forms, owned by program control.
struct Dialogue {
  const VivoraruBinding& binding;
  RunState& run;
  Text<6> lastShownScreen;  // blank: none shown, or a full redraw is asked for
  int16_t lastKey = 0;
  Text<3> keyName;

  Dialogue(const VivoraruBinding& b, RunState& r) : binding(b), run(r) {
    lastShownScreen.Blank();
    keyName.Blank();
  }
};

// A form's own steps around the common dialogue.
class FormSteps {
 public:
  virtual ~FormSteps() = default;
  virtual void Fill(ScreenState& screen) = 0;
  virtual void Accept(ScreenState& screen) = 0;
};

// A form's steps from two callables (fill, accept).
template <class FillStep, class AcceptStep>
class StepsOf : public FormSteps {
 public:
  StepsOf(FillStep fill, AcceptStep accept) : fill_(fill), accept_(accept) {}
  void Fill(ScreenState&) override { fill_(); }
  void Accept(ScreenState&) override { accept_(); }

 private:
  FillStep fill_;
  AcceptStep accept_;
};

// A form's map from its description, its name and its message field, no
// key taken yet; the message state reset.
void InitScreenState(ScreenState& screen, const FormLayout& layout, std::string_view name, int messageField);
// One key of the form's key table: its action, and its legend drawn.
void TakeKey(ScreenState& screen, int16_t code, ActionCode action, int legendField, std::string_view legend);

// A form's map with its whole key table.
template <class Command, std::size_t N>
void InitScreenState(ScreenState& screen, const FormLayout& layout, std::string_view name,
                     const FormKey<Command> (&keys)[N], int messageField) {
  InitScreenState(screen, layout, name, messageField);
  for (const FormKey<Command>& k : keys) TakeKey(screen, k.code, k.action, k.legendField, k.legend);
}
// The key stays on the form but does nothing for now (it is answered as
// an invalid key), and its legend is blanked.
void DisableKey(ScreenState& screen, int16_t keyCode);

void RunScreen(Dialogue& d, ScreenState& screen, FormSteps& steps);
void ShowScreen(Dialogue& d, ScreenState& screen, FormSteps& steps);
void DisplayScreen(Dialogue& d, ScreenState& screen);
void InteractOnce(Dialogue& d, ScreenState& screen, FormSteps& steps);

// The message line's one rule, carried out here and nowhere else: a message
// is shown at one display of a form, then cleared. PostMessage shows it
// unless this display cycle has shown it already; ClearMessage ends it after
// the user's next key (and before the first display); ForgetShownMessage ends
// one that another display showed (the main screen shown while a file
// prints, or before program control acts on its key), with the form's copy
// blanked and the whole screen drawn again at its next display;
// KeepMessageForNextDisplay has a message left by printing reach the next
// display instead of being cleared unseen.
void PostMessage(Dialogue& d, ScreenState& screen);
void ClearMessage(Dialogue& d, ScreenState& screen);
void ForgetShownMessage(Dialogue& d, ScreenState& screen);
void KeepMessageForNextDisplay(const RunState& run, ScreenState& screen);

void ReportInvalidKey(Dialogue& d, ScreenState& screen);
void MarkFieldInError(Dialogue& d, ScreenState& screen, int field);
void EndScreen(Dialogue& d, ScreenState& screen);

// "En ", "F7 ", "S1 ", "A0 ", "Up " ..., or the numeric form for any other code.
Text<3> BuildKeyName(int16_t keyCode);

// One call of the handler with the given function bits; the function word
// is set back to 0 afterwards. The handler's result is not examined.
void CallScreenHandler(Dialogue& d, ScreenState& screen, uint16_t functions);

}  // namespace dovrin
