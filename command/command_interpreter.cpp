// The commands of our own command interpreter.
#include "command/command_interpreter.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/terminal/command_launch.h"
#include "platform/terminal/printer_device.h"
#include "screen/error_halt_screen.h"
#include "shared/run_time_error.h"

namespace frame::command {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUnknownCommand = "Bad command or file name";

// Shifts only the letters a to z and leaves other bytes alone, whatever the locale. It is used to
// recognise verbs and "/C"; file and program names keep the case they were typed in.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks and tabs separate words, a run of them counting as one. There is no quoting, so a file
// name with a space in it becomes two words and fails the argument counts in ParseCommand.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// stat follows links, so a link to an executable file counts. The plain-file test is needed
// because execute permission on a directory only means that it may be entered.
bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Compares device and inode rather than text, so the current directory is recognised under another
// spelling or through a link. The answer is false when either stat fails.
bool IsCurrentDirectory(const std::string& directory) {
  struct stat here {
  }, there{};
  return ::stat(".", &here) == 0 && ::stat(directory.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
         here.st_ino == there.st_ino;
}

void Say(std::ostream& out, std::string_view text) { out << text << kLineEnd << std::flush; }
}  // namespace

Command ParseCommand(std::string_view line) {
  Command command;
  std::string_view body = line;
  const std::size_t redirect = line.find('>');
  // The line is cut at the first ">", with or without blanks around it: "TYPE A.TXT>PRN" gives
  // body "TYPE A.TXT" and target "PRN". A second ">" falls into the target part, where the test
  // below turns it down.
  if (redirect != std::string_view::npos) {
    body = line.substr(0, redirect);
    const std::vector<std::string> target = Words(line.substr(redirect + 1));
    // One device after one ">", nothing else.
    if (target.size() != 1 || target[0].find('>') != std::string::npos) {
      command.kind = CommandKind::Unknown;
      return command;
    }
    command.target = target[0];
  }
  command.words = Words(body);
  if (command.words.empty()) {
    // A blank line is harmless and ends with status 0, but a ">" with no command before it is an
    // error.
    command.kind = redirect == std::string_view::npos ? CommandKind::Empty : CommandKind::Unknown;
    return command;
  }
  if (body.find_first_of("<|") != std::string_view::npos) {
    command.kind = CommandKind::Unknown;
    return command;
  }
  const std::string verb = Upper(command.words[0]);
  const std::size_t arguments = command.words.size() - 1;
  const bool redirected = redirect != std::string_view::npos;
  if (verb == "TYPE") {
    // Without a redirection the target stays empty, which TypeFile takes to mean the screen.
    const bool toPrinter = !redirected || platform::IsPrinterDevice(command.target);
    command.kind = arguments == 1 && toPrinter ? CommandKind::Type : CommandKind::Unknown;
  } else if (verb == "DEL") {
    command.kind = arguments == 1 && !redirected ? CommandKind::Delete : CommandKind::Unknown;
  } else if (verb == "CLS") {
    command.kind = arguments == 0 && !redirected ? CommandKind::ClearScreen : CommandKind::Unknown;
  } else {
    // The suite's programs take no arguments.
    command.kind =
        IsPlainName(command.words[0]) && arguments == 0 && !redirected ? CommandKind::Program : CommandKind::Unknown;
  }
  return command;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
  // Lets "*.*" match "README": the ending ".*" is dropped and "*" is tried on the name. The
  // recursion ends because the pattern gets two characters shorter each time.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos &&
      WildcardMatch(pattern.substr(0, pattern.size() - 2), name)) {
    return true;
  }
  // Greedy matching with one point to come back to after the last "*".
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last "*" takes in one more character and matching restarts after it.
      // With "*.TMP" and "A.B.TMP", the first "." matches but "B" is not "T"; the "*" then grows
      // to "A.B" and the rest fits. resume only moves forward, so the loop ends.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so whatever is left of the pattern must have been stars: "A*" matches
  // "A", "A?" does not.
  return p == pattern.size();
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos;
}

int DeleteFiles(std::string_view pattern, std::ostream& out) {
  if (!IsPlainName(pattern)) {
    Say(out, "Invalid path: DEL deletes files of the current directory only");
    return 1;
  }
  DIR* directory = ::opendir(".");
  if (directory == nullptr) {
    Say(out, "File not found");
    return 1;
  }
  // Names are gathered first and deleted after the scan, because removing entries while readdir is
  // running may change what it returns.
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !WildcardMatch(pattern, name)) continue;
    struct stat info {};
    // lstat looks at a link itself, as unlink does, so a matching link is removed and its target
    // stays. Directories are passed over without a message.
    if (::lstat(name.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
      matches.push_back(name);
    }
  }
  ::closedir(directory);
  if (matches.empty()) {
    Say(out, "File not found");
    return 1;
  }
  int status = 0;
  // One failure does not stop the rest; it is reported by name and makes the final status 1.
  for (const std::string& name : matches) {
    if (::unlink(name.c_str()) != 0) {
      Say(out, "Access denied - " + name);
      status = 1;
    }
  }
  return status;
}

int TypeFile(const std::string& name, const std::string& target, std::ostream& out) {
  std::ifstream in(name, std::ios::binary);
  struct stat info {};
  // Opening a directory as a stream can succeed, hence the separate test for a plain file.
  if (!in || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Say(out, "File not found - " + name);
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (target.empty()) {
    out << bytes << std::flush;
    return 0;
  }
  try {
    // Opening, writing and closing share one try block, so an error that shows up only at close is
    // reported too.
    platform::PrinterDevice printer(target);
    printer.write(bytes);
    printer.close();
  } catch (const RunTimeError& error) {
    Say(out, std::string(ErrorHaltText(error.code())) + " writing to " + target);
    return 1;
  }
  return 0;
}

std::optional<std::string> FindProgram(std::string_view name, std::string_view ownDirectory,
                                       std::string_view searchPath) {
  if (!IsPlainName(name)) return std::nullopt;
  const std::string file(name);
  // The interpreter's own directory comes first, so a program there wins over one of the same name
  // on the search path.
  if (!ownDirectory.empty()) {
    const std::string path = std::string(ownDirectory) + "/" + file;
    if (IsExecutableFile(path)) return path;
  }
  std::size_t start = 0;
  // For "/bin:/usr/bin", 13 characters long, start goes 0, 5, 14 and the loop ends. An empty
  // search path gives one empty entry, which is passed over.
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string_view::npos) end = searchPath.size();
    const std::string directory(searchPath.substr(start, end - start));
    // An empty or relative entry names a place in the current directory,
    // and an entry may name the current directory itself: the model
    // directory's files are never run.
    if (!directory.empty() && directory.front() == '/' && !IsCurrentDirectory(directory)) {
      const std::string path = directory + "/" + file;
      if (IsExecutableFile(path)) return path;
    }
    start = end + 1;
  }
  return std::nullopt;
}

int InterpreterMain(const std::vector<std::string>& args, std::ostream& out) {
  std::size_t first = 0;
  if (!args.empty() && Upper(args[0]) == "/C") first = 1;
  std::string line;
  for (std::size_t i = first; i < args.size(); ++i) {
    // Joining with single blanks makes "DEL" "*.TMP" as two arguments the same as "DEL *.TMP" as
    // one.
    if (i > first) line += ' ';
    line += args[i];
  }
  const Command command = ParseCommand(line);
  switch (command.kind) {
    case CommandKind::Empty: return 0;
    case CommandKind::ClearScreen:
      // The terminal's own colours, so that the screen left behind at the
      // end of the menu is the terminal's again.
      out << "\x1b[0m\x1b[2J\x1b[H" << std::flush;
      return 0;
    // ParseCommand gives the Delete and Type kinds only with exactly one argument, so words[1]
    // exists here and in the next case.
    case CommandKind::Delete: return DeleteFiles(command.words[1], out);
    case CommandKind::Type: return TypeFile(command.words[1], command.target, out);
    case CommandKind::Program: {
      const char* path = std::getenv("PATH");
      const std::optional<std::string> program =
          FindProgram(command.words[0], platform::OwnDirectory(), path != nullptr ? path : "");
      if (!program) break;
      std::string name = command.words[0];
      char* argv[] = {name.data(), nullptr};
      // A successful execv replaces this process and would lose output still in the buffer. If it
      // returns, it has failed, and the command is answered as an unknown one.
      out.flush();
      ::execv(program->c_str(), argv);
      break;
    }
    case CommandKind::Unknown: break;
  }
  Say(out, kUnknownCommand);
  return 1;
}

}  // namespace frame::command
