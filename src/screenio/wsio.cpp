// The exported WSIO entry point: one process-wide screen handler on the
// terminal's console and keyboard, created at the first call. It is never
// destroyed, so nothing of it goes away while the exit and signal paths of
// the terminal session may still run.
#include "screenio/wsio.h"

#include "platform/terminal_console.h"
#include "platform/terminal_keyboard.h"
#include "screenio/handler_options.h"
#include "screenio/screen_handler.h"

namespace dovrin {
namespace {

HandlerBuild processBuild = HandlerBuild::Library;

ScreenHandler& ProcessHandler() {
  static TerminalConsole* const console = new TerminalConsole();
  static TerminalKeyboard* const keyboard = new TerminalKeyboard();
  // The user's options (the $WSOPT variable) are read here, at the first
  // call.
  static ScreenHandler* const handler =
      new ScreenHandler(*console, *keyboard, HandlerOptionsFromEnvironment(), processBuild);
  return *handler;
}

}  // namespace

void SelectHandlerBuild(HandlerBuild build) { processBuild = build; }

}  // namespace dovrin

extern "C" __attribute__((visibility("default"))) int16_t WSIO(void* control, void* fields, void* data, void* colours,
                                                               void* palette) {
  return dovrin::ProcessHandler().Call(static_cast<dovrin::MapControl*>(control),
                                       static_cast<dovrin::FieldEntry*>(fields), static_cast<unsigned char*>(data),
                                       static_cast<dovrin::BigEndian16*>(colours),
                                       static_cast<dovrin::Palette*>(palette));
}
