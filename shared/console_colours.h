// The colours that the console of a line-oriented program sets on a
// terminal, and their reset at every ending, so that the terminal is left in
// its own colours (the shell's prompt after a stage is not white on blue).
#pragma once

namespace frame {

// Notes that colours were sent to the terminal on the standard output. The
// first call also arranges that a signal ending the process (Ctrl-C,
// Ctrl-\, a hang-up, a termination) resets them on its way out.
void NoteTerminalColours();

// Sends the reset of the colours to the standard output when colours were
// noted and not reset since. Writes with one system call and nothing else,
// so that it serves in a signal handler and after a trap; what the program
// has buffered for the standard output is to be flushed before.
void ResetTerminalColours();

}  // namespace frame
