// The launcher's run: re-opening the two standard handles, starting the command and
// waiting for it, and removing the redirection files after a success. Every system
// call of errtrap lives in this file.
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

// The open(2) flags for a mode: a first letter "w" (create or empty), "a" (create if
// missing, every write at the end) or "r" (existing file, read only), then any of
// "+" (read and write), "t", "b", "c", "n" (accepted, no meaning here). -1 for any
// other mode, the empty one included. The mode is decided here rather than handed
// to fopen, whose own extra letters ("e", "x", ...) would change its meaning.
int open_flags(const char* mode) {
  int flags;
  switch (mode[0]) {
    case 'w':
      flags = O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_CREAT | O_APPEND;
      break;
    case 'r':
      flags = 0;
      break;
    default:
      return -1;
  }
  bool update = false;
  for (const char* p = mode + 1; *p != '\0'; p++) {
    switch (*p) {
      case '+':
        update = true;
        break;
      case 't':
      case 'b':
      case 'c':
      case 'n':
        break;
      default:
        return -1;
    }
  }
  if (update) return flags | O_RDWR;
  return flags | (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
}

// Puts the null device on handle. A standard handle left closed would be taken by
// the next file the command opens, and its output would land in that file.
// Should the null device itself fail, the handle stays as inherited: there is
// nothing better to offer and no one to tell.
void put_null_device(int handle) {
  int fd = open(NULL_DEVICE, O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  dup2(fd, handle);
  close(fd);
}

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

// Re-opens standard handle `handle` onto the file `name` with `mode` and returns the
// stream; a null stream when the mode is not one of ours or the file cannot be
// opened, the handle then being left on the null device. A directory is not a file
// to redirect to, even for reading. When `same` is open and `name` names its file,
// the handle gets that very open file, as 2>&1 would, so that the two outputs share
// one position instead of overwriting each other.
stream reopen(int handle, const char* name, const char* mode, const stream& same) {
  stream result;
  int flags = open_flags(mode);
  if (flags < 0) {
    put_null_device(handle);
    return result;
  }
  struct stat st;
  if (same.is_open() && stat(name, &st) == 0 && st.st_dev == same.dev && st.st_ino == same.ino &&
      dup2(same.handle, handle) == handle) {
    result = same;
    result.handle = handle;
    result.shared = true;
    return result;
  }
  // Opened beside the standard handles and moved there only once it is known to
  // be good, so that a failure never leaves the handle closed.
  int fd = open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) {
    if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && dup2(fd, handle) == handle) {
      result.handle = handle;
      result.dev = st.st_dev;
      result.ino = st.st_ino;
    }
    close(fd);
  }
  if (!result.is_open()) put_null_device(handle);
  return result;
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

// Removes name if it still names the regular file that s opened. A file that the
// command renamed, replaced or deleted, a link to the file, and anything that is
// not a regular file (a device, a FIFO, a socket, a directory) stay.
void remove_if_same(const char* name, const stream& s) {
  struct stat st;
  if (lstat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == s.dev && st.st_ino == s.ino) {
    unlink(name);  // a file that cannot be removed stays, and the run still succeeded
  }
}

}  // namespace

void clean_up(launcher& state, int status) {
  // Closing and removing are not checked: the launcher reports nothing, and the
  // status depends on the command alone.
  stream& err = state.err_stream;
  stream& out = state.out_stream;
  if (err.is_open()) {
    close(err.handle);
    err.handle = -1;
    // A file shared with standard output is still held open there; it goes below.
    if (status == 0 && !out.shared) remove_if_same(state.err_name, err);
  }
  if (out.is_open()) {
    close(out.handle);
    out.handle = -1;
    if (status == 0) {
      if (out.shared) remove_if_same(state.err_name, err);
      remove_if_same(state.out_name, out);
    }
  }
}

int run(char* const args[]) {
  if (!prepare_process()) return -1;
  launcher state;
  if (args[1][0] != '-') state.err_stream = reopen(2, args[0], args[1], stream{});
  if (args[3][0] != '-') state.out_stream = reopen(1, args[2], args[3], state.err_stream);
  state.err_name = args[0];
  state.out_name = args[2];
  int status = start_and_wait(args + 4) == 0 ? 0 : -1;
  clean_up(state, status);
  return status;
}

}  // namespace errtrap
