// Esc Esc during field entry: the command shell. The screen is cleared, the
// terminal given back as it was before the program started, the program
// named by COMSPEC run and waited for, and then the terminal is taken again
// and the screen repainted in full, with entry going on where it was.
#include <cstdlib>

#include "platform/command_shell.h"
#include "screenio/screen_handler.h"

namespace dovrin {
namespace {

// The DOS build starts the interpreter only with this much memory free.
constexpr std::size_t kShellMemoryBytes = 32 * 1024;

}  // namespace

void ScreenHandler::StartCommandShell() {
  if (build_ == HandlerBuild::Dos && !MoreMemoryFreeThan(kShellMemoryBytes)) {
    BeepOnce();
    return;
  }
  console_.SetCursorShape(CursorShape::Normal);
  console_.Clear(' ', backgroundAttribute_);
  console_.SetCursorPosition(0, 0);
  screenCursorRow_ = screenCursorColumn_ = 0;
  // The image follows the cleared screen, so the next display draws every
  // cell that is not blank again.
  for (int cell = 0; cell < kScreenCells; ++cell) {
    image_[cell * 2] = ' ';
    image_[cell * 2 + 1] = backgroundAttribute_;
  }
  const char* comspec = std::getenv("COMSPEC");
  if (comspec == nullptr || *comspec == '\0') {
    // The prefix stays: a further Esc tries again.
    BeepOnce();
    return;
  }
  console_.GiveBack();
  const bool started = RunProgramAndWait(comspec);
  console_.TakeBack();
  escPrefix_ = false;
  console_.SetCursorShape(insertMode_ ? CursorShape::Insert : CursorShape::Normal);
  // Whatever happened to the terminal meanwhile (a resize, which this
  // process was not told of) is covered by this repaint: the size is read
  // again first.
  console_.TakeRepaintRequest();
  FullRepaint();
  // A COMSPEC that names no program would otherwise show no sign at all.
  if (!started) BeepOnce();
}

}  // namespace dovrin
