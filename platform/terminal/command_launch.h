// Starting the command interpreter: the program file named by COMSPEC, or
// our own interpreter beside the running program, with "/C" and the command
// text as its arguments. The command text is one argument: it never reaches
// a system shell.
#pragma once

#include <string>
#include <string_view>

namespace frame::platform {

// The file name of our own command interpreter program.
inline constexpr std::string_view kOwnInterpreter = "KVCMD";

// The directory of the running program's file (where the suite is
// installed); empty when it cannot be told.
std::string OwnDirectory();

// The interpreter to run: the value of COMSPEC when it is set and not empty,
// otherwise our own interpreter in the directory of the running program.
std::string CommandInterpreter();

// How a command ended: with an exit status, or by a signal.
struct CommandEnding {
  int status = 0;  // the exit status; 0 when a signal ended it
  int signal = 0;  // the signal that ended it, 0 when it exited
  bool succeeded() const { return status == 0 && signal == 0; }
  // Ended by the user at the terminal, with Ctrl-C or Ctrl-\.
  bool interrupted() const;
};

// Runs interpreter with the arguments "/C" and commandText, waits for it to
// end and returns how it ended. While it runs, Ctrl-C and Ctrl-\ reach the
// command alone. Raises RunTimeError: "Out of memory" (F6700) when the
// system lacks the memory or the processes to start it, "Illegal function
// call" for any other reason it cannot be started.
CommandEnding RunCommandInterpreter(const std::string& interpreter, std::string_view commandText);

}  // namespace frame::platform
