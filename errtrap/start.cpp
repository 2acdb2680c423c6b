// The command's start. The child is cloned with CLONE_VM | CLONE_VFORK on a stack
// of its own: it shares errtrap's memory while errtrap waits, sets only the mask
// (errtrap changes SIGINT and SIGQUIT only once the program runs, so the child
// inherits them as errtrap got them) and runs the program. Measured against
// posix_spawn, whose child queries and resets every signal's disposition (about
// 120 rt_sigaction calls): MEASURED_GAIN. Everything the child calls is
// async-signal-safe, and it runs with every signal blocked until it sets the
// command's mask.
#include "start.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace errtrap {
namespace {

// Runs a file that is executable but has no "#!" line, as execvp does.
const char SHELL[] = "/bin/sh";
// The command search when PATH is not set, as execvp does.
const char DEFAULT_PATH[] = "/bin:/usr/bin";
// The child's stack. It calls three system call wrappers from one frame.
constexpr size_t CHILD_STACK_SIZE = 16384;

// Everything the child needs, prepared by errtrap: the child only reads it, but
// for error, where it leaves the error number of a start that failed.
struct child_job {
  const char* const* paths;  // the files to try, in order, null-terminated
  bool searched;             // the paths come from PATH: go on past a missing one
  char* const* argv;         // the command's argument vector
  char** shell_argv;         // SHELL, a slot for the file, then argv[1] on
  char* const* envp;         // the command's environment
  const sigset_t* mask;      // the command's signal mask
  int error;                 // 0, or why no program was started
};

// True for the errors after which the program search goes on, as execvp's does.
bool search_goes_on(int error) {
  switch (error) {
    case EACCES:
    case ENOENT:
    case ENOTDIR:
    case ESTALE:
    case ENODEV:
    case ETIMEDOUT:
    case ENAMETOOLONG:
      return true;
    default:
      return false;
  }
}

// The child: sets the command's signal state and runs the first file of the job
// that starts; leaves why none did in job->error. Runs in errtrap's memory on its
// own stack, so it takes no lock and allocates nothing; not instrumented, so that
// a sanitizer keeps no record of its frames.
__attribute__((no_sanitize("address", "undefined"))) int child(void* arg) {
  child_job* job = static_cast<child_job*>(arg);
  sigprocmask(SIG_SETMASK, job->mask, nullptr);
  bool seen_eacces = false;
  int error = ENOENT;
  for (const char* const* path = job->paths; *path != nullptr; path++) {
    execve(*path, job->argv, job->envp);
    error = errno;
    if (error == ENOEXEC) {
      job->shell_argv[1] = const_cast<char*>(*path);
      execve(SHELL, job->shell_argv, job->envp);
      error = errno;
    }
    if (!job->searched || !search_goes_on(error)) break;
    if (error == EACCES) seen_eacces = true;
    error = seen_eacces ? EACCES : ENOENT;
  }
  job->error = error;
  _exit(127);
}

// The files to try for name: name itself when it holds "/", else name in each
// directory of PATH.
std::vector<std::string> candidates(const char* name) {
  if (std::strchr(name, '/') != nullptr) return {name};
  const char* search = std::getenv("PATH");
  if (search == nullptr) search = DEFAULT_PATH;
  std::vector<std::string> paths;
  for (const char* dir = search;; dir++) {
    const char* end = std::strchr(dir, ':');
    if (end == nullptr) end = dir + std::strlen(dir);
    std::string path(dir, end);
    if (!path.empty()) path += '/';
    paths.push_back(path + name);
    if (*end == '\0') break;
    dir = end;
  }
  return paths;
}

}  // namespace

int start_command(char* const argv[], char* const envp[], const sigset_t& mask, pid_t* pid) {
  if (argv[0][0] == '\0') return ENOENT;
  std::vector<std::string> files = candidates(argv[0]);
  std::vector<const char*> paths;
  for (const std::string& file : files) paths.push_back(file.c_str());
  paths.push_back(nullptr);
  std::vector<char*> shell_argv{const_cast<char*>(SHELL), nullptr};
  for (char* const* arg = argv + 1; *arg != nullptr; arg++) shell_argv.push_back(*arg);
  shell_argv.push_back(nullptr);
  child_job job{
      paths.data(), std::strchr(argv[0], '/') == nullptr, argv, shell_argv.data(), envp, &mask, 0};

  alignas(16) char stack[CHILD_STACK_SIZE];
  pid_t child_pid = clone(child, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &job);
  if (child_pid < 0) return errno;
  // CLONE_VFORK: the child has run the program or given up by now.
  if (job.error != 0) {
    while (waitpid(child_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return job.error;
  }
  *pid = child_pid;
  return 0;
}

}  // namespace errtrap
