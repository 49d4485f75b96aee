// KVCMD, the suite's own command interpreter: it understands what the menu
// sends and nothing more. A program by its bare name, without arguments
// (looked for in the interpreter's own directory, where the suite is
// installed, then along the search path, never in the current directory,
// which holds the model), "DEL" of a wildcard pattern in the current
// directory, "TYPE" of a file to the screen or the
// printer, and "CLS". Any other command is answered as an unknown one; no
// command ever reaches a system shell.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frame::command {

enum class CommandKind { Empty, Program, Delete, Type, ClearScreen, Unknown };

struct Command {
  CommandKind kind = CommandKind::Empty;
  // The words of the command: the program name, or the verb and its
  // argument.
  std::vector<std::string> words;
  // The device after ">" (TYPE only): PRN, LPT1 or LPT1:.
  std::string target;
};

// Splits a command line into the command it asks for.
Command ParseCommand(std::string_view line);

// Whether name matches a wildcard pattern: "*" any run of characters, "?"
// any one character, everything else itself. A pattern that ends in ".*"
// also matches the name without an extension. Names beginning with a dot
// match only a pattern that does too.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Whether a name stays in the current directory: no "/", "\" or ":" in it,
// and not "." or "..".
bool IsPlainName(std::string_view name);

// Deletes the plain files and links of the current directory that match
// pattern; returns the exit status. A pattern with a path is refused.
int DeleteFiles(std::string_view pattern, std::ostream& out);

// Copies a file to out, or to the printer when target names it; returns the
// exit status.
int TypeFile(const std::string& name, const std::string& target, std::ostream& out);

// The program file for a bare name: an executable plain file of that name
// in ownDirectory (when not empty), else in the directories of searchPath (a
// list separated by ":"). The current directory is never searched: empty and
// relative entries of searchPath are passed over, and so is an entry that
// names the current directory. Nothing for a name with a path in it.
std::optional<std::string> FindProgram(std::string_view name, std::string_view ownDirectory,
                                       std::string_view searchPath);

// The interpreter: args are its arguments after its own name ("/C" and the
// command line, which may come as several arguments). Starts a program in
// its own place (so this returns only when it could not), runs the other
// commands itself; returns the exit status.
int InterpreterMain(const std::vector<std::string>& args, std::ostream& out);

}  // namespace frame::command
