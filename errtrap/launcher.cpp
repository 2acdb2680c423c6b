// The launcher's run: preparing the process, starting the command and waiting for
// it; the redirection files are opened and removed in redirect.cpp.
#include "launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace errtrap {
namespace {

const char NULL_DEVICE[] = "/dev/null";
// Runs a file that is executable but has no "#!" line, as execvp does.
const char SHELL[] = "/bin/sh";
// The command search when PATH is not set, as execvp does.
const char DEFAULT_PATH[] = "/bin:/usr/bin";
// Open-file information for another platform's start-up; the command never sees it.
const char HIDDEN_ENV_PREFIX[] = "_C_FILE_INFO";

// Gives the null device to each of handles 0 to 2 that the process was started
// without, so that no file opened later lands on a standard handle, and the default
// action to SIGCHLD, because an inherited "ignore" would reap the command before
// it could be waited for. False when either could not be done.
bool prepare_process() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lower handles are open by now, so the lowest free handle is fd itself.
    int null_fd = open(NULL_DEVICE, O_RDWR);
    if (null_fd < 0) return false;
    if (null_fd != fd) {
      bool moved = dup2(null_fd, fd) == fd;
      close(null_fd);
      if (!moved) return false;
    }
  }
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGCHLD, &action, nullptr) == 0;
}

// The environment less the entries whose name begins with HIDDEN_ENV_PREFIX,
// null-terminated; the texts are the process's own.
std::vector<char*> command_environment() {
  std::vector<char*> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
    if (std::strncmp(*entry, HIDDEN_ENV_PREFIX, sizeof HIDDEN_ENV_PREFIX - 1) != 0) {
      env.push_back(*entry);
    }
  }
  env.push_back(nullptr);
  return env;
}

// Starts the file at path; one that the kernel refuses as no executable format (a
// script without "#!" line) runs through SHELL with path as its script. Returns 0
// or the error number of the start.
int spawn_file(pid_t* pid, const char* path, char* const argv[], const posix_spawnattr_t* attr,
               char* const envp[]) {
  int error = posix_spawn(pid, path, nullptr, attr, argv, envp);
  if (error != ENOEXEC) return error;
  std::vector<char*> shell_argv{const_cast<char*>(SHELL), const_cast<char*>(path)};
  for (char* const* arg = argv + 1; *arg != nullptr; arg++) shell_argv.push_back(*arg);
  shell_argv.push_back(nullptr);
  return posix_spawn(pid, SHELL, nullptr, attr, shell_argv.data(), envp);
}

// Starts argv[0] as execvp would find it: a name holding "/" as given, any other in
// the directories of PATH in order (an empty entry is the current directory),
// going on past a directory where it is missing or not executable. Returns 0 or
// the error number of the start.
int spawn_program(pid_t* pid, char* const argv[], const posix_spawnattr_t* attr,
                  char* const envp[]) {
  const char* name = argv[0];
  if (*name == '\0') return ENOENT;
  if (std::strchr(name, '/') != nullptr) return spawn_file(pid, name, argv, attr, envp);
  const char* search = std::getenv("PATH");
  if (search == nullptr) search = DEFAULT_PATH;
  bool seen_eacces = false;
  std::string path;
  for (const char* dir = search;; dir++) {
    const char* end = std::strchr(dir, ':');
    if (end == nullptr) end = dir + std::strlen(dir);
    path.assign(dir, end);
    if (!path.empty()) path += '/';
    path += name;
    switch (int error = spawn_file(pid, path.c_str(), argv, attr, envp)) {
      case 0:
        return 0;
      case EACCES:
        seen_eacces = true;
        break;
      case ENOENT:
      case ENOTDIR:
      case ESTALE:
      case ENODEV:
      case ETIMEDOUT:
      case ENAMETOOLONG:
        break;
      default:
        return error;
    }
    if (*end == '\0') break;
    dir = end;
  }
  return seen_eacces ? EACCES : ENOENT;
}

// Ignores SIGINT and SIGQUIT for the rest of the run, as system(3) does while it
// waits: an interrupt from the terminal then ends the command, not the launcher.
bool ignore_interrupts() {
  struct sigaction action = {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGQUIT, &action, nullptr) == 0;
}

// Starts the command of argv (null-terminated) with the default action for the
// signals the launcher changes and an empty signal mask, and waits for its end.
// Returns 0 when it ended normally with exit code 0, 1 when it ended otherwise,
// -1 when it was not started.
int start_and_wait(char* const argv[]) {
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return -1;
  sigset_t defaults;
  sigset_t mask;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGCHLD);
  sigemptyset(&mask);
  std::vector<char*> env = command_environment();
  pid_t pid = -1;
  bool started =
      posix_spawnattr_setsigdefault(&attr, &defaults) == 0 &&
      posix_spawnattr_setsigmask(&attr, &mask) == 0 &&
      posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0 &&
      ignore_interrupts() && spawn_program(&pid, argv, &attr, env.data()) == 0;
  posix_spawnattr_destroy(&attr);
  if (!started) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;  // its end is lost: not a success
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int run(char* const args[]) {
  if (!prepare_process()) return -1;
  launcher state = redirect(args, 2, 1);
  int status = start_and_wait(args + 4) == 0 ? 0 : -1;
  clean_up(state, status);
  return status;
}

}  // namespace errtrap
