// The terminal of a menu program: standard input in single-key mode (no
// echo, no line editing) while the program waits for keys, the cursor hidden,
// and the screen's text window on rows 1 to 24; the terminal's own modes back
// before a command runs and on every way out (the normal end, an error halt,
// Ctrl-C, a closed terminal).
//
// The modes belong to the terminal, not to one object of the program, and a
// signal handler must be able to put them back: the state is the process's.
#pragma once

namespace frame::platform {

// Whether standard input and standard output are both the terminal.
bool IsConsole();

// Takes the terminal for single keys. The first call saves the terminal's
// modes and arranges that they come back at the end of the process and on a
// signal that ends it. Does nothing to what is not a terminal.
void EnterKeyMode();

// Gives the terminal back in its own modes (before a command runs): line
// editing and echo, cursor shown, the whole screen to scroll.
void LeaveKeyMode();

}  // namespace frame::platform
