// Spawning the command interpreter directly from its file, without a shell.
#include "platform/terminal/command_launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/terminal/device_errors.h"

extern char** environ;

namespace frame::platform {

namespace {
// Ctrl-C and Ctrl-\ at the terminal reach every process of the foreground
// group; while a command runs they are meant for it, as with a shell.
class IgnoreTerminalSignals {
 public:
  IgnoreTerminalSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &interrupt_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoreTerminalSignals() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

[[noreturn]] void CannotStart(int error, const std::string& interpreter) {
  const bool memory = error == ENOMEM || error == EAGAIN;
  throw RunTimeError(memory ? frame::code::kNoMemory : code::kIllegalFunctionCall, Statement::Open, interpreter);
}
}  // namespace

std::string OwnDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().string();
}

std::string CommandInterpreter() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec != nullptr && *comspec != '\0') return comspec;
  const std::string own = OwnDirectory();
  if (own.empty()) return std::string(kOwnInterpreter);
  return (std::filesystem::path(own) / kOwnInterpreter).string();
}

bool CommandEnding::interrupted() const { return signal == SIGINT || signal == SIGQUIT; }

CommandEnding RunCommandInterpreter(const std::string& interpreter, std::string_view commandText) {
  std::string slashC = "/C";
  std::string command(commandText);
  std::vector<char*> argv = {const_cast<char*>(interpreter.c_str()), slashC.data(), command.data(), nullptr};

  IgnoreTerminalSignals ignore;
  posix_spawnattr_t attributes;
  if (::posix_spawnattr_init(&attributes) != 0) CannotStart(ENOMEM, interpreter);
  // The command starts with the default handling of every signal that this
  // program ignores or catches, and with none blocked.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE}) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t child = 0;
  const int error = ::posix_spawn(&child, interpreter.c_str(), nullptr, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) CannotStart(error, interpreter);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return {};
  }
  CommandEnding ending;
  if (WIFSIGNALED(status)) {
    ending.signal = WTERMSIG(status);
  } else if (WIFEXITED(status)) {
    ending.status = WEXITSTATUS(status);
  }
  return ending;
}

}  // namespace frame::platform
