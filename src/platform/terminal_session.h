// The process's hold on its terminal. The screen handler's first call takes
// the terminal (raw mode, alternate screen, the keyboard's modes), and it is
// given back exactly as it was found however the process ends: normal exit,
// exit() from anywhere, SIGTERM, SIGHUP, SIGINT, SIGQUIT, or a crash signal
// (given back, then the signal is raised again with its default action so a
// core dump still happens). SIGTSTP gives the terminal back before the stop
// and SIGCONT takes it again; both, and SIGWINCH, ask for a full repaint.
//
// Everything that runs on the way out is async-signal-safe: the byte strings
// are prepared in advance and written with write(), the modes are put back
// with tcsetattr().
//
// A terminating or crash signal is passed on, after the terminal is given
// back, to the action the session replaced (raised again under it): a
// program that installs its own handler for it before the first screen
// call (to end its output, say) still gets it called; that handler is to
// end the process, as one that returns leaves it running without its
// terminal. SIGTSTP, SIGCONT and SIGWINCH are the session's own
// and are not passed on.
//
// One session per process image; all functions are free functions because
// signal handlers have to reach the same state. (A program that loads the
// handler as a shared library has the library's session, not its own copy.)
#pragma once
#include <cstddef>

namespace dovrin::terminal {

// Opens the terminal (/dev/tty, or standard input and output when they are
// terminals), saves its modes, installs the exit and signal handlers and
// enters raw mode and the alternate screen. Later calls do nothing. Returns
// false when the process has no terminal: then nothing is changed, the
// screen goes to standard output and there is no key input.
bool StartSession();

// True after StartSession found a terminal and the terminal is held now
// (false while stopped, after the end, or without a terminal).
bool SessionActive();

// The descriptor keys are read from: the terminal, or -1 without one.
// It stays open for the whole run.
int InputFd();

// The descriptor the screen is written to.
int OutputFd();

// The keyboard's own terminal modes (keypad mode, Alt as Esc prefix,
// modifyOtherKeys, the kitty keyboard push/pop ...): `enable` is written
// each time the terminal is taken, `disable` each time it is given back,
// before everything else is undone. Each is copied, at most 255 bytes (a
// longer string is cut). May be called before or after StartSession; when
// the terminal is held, `enable` is written at once.
void SetKeyboardModes(const char* enable, const char* disable);

// Readable when a repaint is due (terminal resized, process continued
// after a stop). A key wait polls it beside InputFd so it wakes for a
// resize; then TakeRepaintRequest() tells whether to repaint.
int WakeFd();

// True once for each pending repaint request; clears the request and
// drains WakeFd.
bool TakeRepaintRequest();

// Counts SIGWINCH signals; the console compares it to know when to read
// the terminal size again.
unsigned ResizeGeneration();

// The terminal's size now (TIOCGWINSZ); 80 x 25 when it cannot be read.
void TerminalSize(int& rows, int& columns);

// The cursor shape the screen wants (DECSCUSR number: 4 underline, 2
// block), written again whenever the terminal is taken back after a stop.
void SetCursorStyle(int decscusr);

// Gives the terminal back / takes it again while the process goes on (for
// running a command shell). EnterTerminal also asks for a repaint, and
// takes the terminal's foreground back for this process's group when it
// had it at LeaveTerminal and the shell did not give it back.
void LeaveTerminal();
void EnterTerminal();

// Writes all bytes to the screen, going on after partial writes and
// interruptions. While it waits for a slow terminal, the session's signals
// get in (a signal that gives the terminal back sends the rest first).
// False when the terminal refused them.
bool WriteScreen(const char* bytes, std::size_t length);

}  // namespace dovrin::terminal
