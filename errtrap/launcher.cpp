// The launcher's run: preparing the process, starting the command and waiting for
// it; the redirection files are opened and removed in redirect.cpp.
#include "launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "start.h"

extern char** environ;

namespace errtrap {
namespace {

const char NULL_DEVICE[] = "/dev/null";
// Open-file information for another platform's start-up; the command never sees it.
const char HIDDEN_ENV_PREFIX[] = "_C_FILE_INFO";

// What errtrap keeps of its signals for the wait: the command's start state, and
// the signals it waits for.
struct signal_plan {
  start_signals command;  // what the command gets back
  sigset_t waited;        // SIGCHLD, and SIGTERM and SIGHUP unless ignored at start
};

// Gives the null device to each of handles 0 to 2 that the process was started
// without, so that no file opened later lands on a standard handle. False when
// that cannot be done.
bool open_standard_handles() {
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
  return true;
}

// Sets the signals for the run and fills plan. SIGINT and SIGQUIT are ignored, as
// system(3) does while it waits: an interrupt from the terminal then ends the
// command, not errtrap. SIGCHLD gets its default action, because an inherited
// "ignore" would reap the command before it could be waited for. SIGCHLD, and
// SIGTERM and SIGHUP unless they were ignored at start (as under nohup; they then
// stay ignored and are not passed on), are blocked from here on and taken by the
// wait, so that a termination signal that comes before the command runs is not
// lost but passed on. False when a signal cannot be set.
bool prepare_signals(signal_plan& plan) {
  struct sigaction action = {};
  struct sigaction old = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  if (sigaction(SIGINT, &action, &old) != 0) return false;
  plan.command.int_default = old.sa_handler != SIG_IGN;
  if (sigaction(SIGQUIT, &action, &old) != 0) return false;
  plan.command.quit_default = old.sa_handler != SIG_IGN;
  action.sa_handler = SIG_DFL;
  if (sigaction(SIGCHLD, &action, nullptr) != 0) return false;
  sigemptyset(&plan.waited);
  sigaddset(&plan.waited, SIGCHLD);
  for (int sig : {SIGTERM, SIGHUP}) {
    if (sigaction(sig, nullptr, &old) != 0) return false;
    if (old.sa_handler != SIG_IGN) sigaddset(&plan.waited, sig);
  }
  return sigprocmask(SIG_BLOCK, &plan.waited, &plan.command.mask) == 0;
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

// Tells on handle 2, where the command's standard error would have gone, that the
// program could not be started, and why.
void report_start_failure(const char* program, int error) {
  std::string line =
      std::string("errtrap: cannot run \"") + program + "\": " + std::strerror(error) + "\n";
  write(2, line.data(), line.size());  // nothing more can be done if even this fails
}

// Waits for the command pid to end, passing each waited-for SIGTERM and SIGHUP on
// to it. Returns 0 when it ended normally with exit code 0 and no signal was passed
// on, 1 otherwise.
int wait_for(pid_t pid, const signal_plan& plan) {
  bool passed_on = false;
  int status = 0;
  for (;;) {
    int sig = sigwaitinfo(&plan.waited, nullptr);
    if (sig == SIGTERM || sig == SIGHUP) {
      kill(pid, sig);
      passed_on = true;
      continue;
    }
    if (sig < 0 && errno != EINTR) break;  // cannot happen; waitpid below waits anyway
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return !passed_on && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    if (ended < 0 && errno != EINTR) return 1;  // its end is lost: not a success
  }
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return !passed_on && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int run(char* const args[]) {
  signal_plan plan;
  if (!open_standard_handles() || !prepare_signals(plan)) return -1;
  launcher state = redirect(args, 2, 1);
  std::vector<char*> env = command_environment();
  pid_t pid = -1;
  int status = -1;
  if (int error = start_command(args + 4, env.data(), plan.command, &pid)) {
    report_start_failure(args[4], error);
  } else {
    status = wait_for(pid, plan) == 0 ? 0 : -1;
  }
  clean_up(state, status);
  return status;
}

}  // namespace errtrap
