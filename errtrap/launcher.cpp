// The launcher's run: preparing the process, starting the command and waiting for
// it; the redirection files are opened and removed in redirect.cpp.
#include "launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/retry.h"
#include "common/standard_handles.h"
#include "start.h"

extern char** environ;

namespace errtrap {
namespace {

// The signals passed on to the command.
const int PASSED_ON[] = {SIGTERM, SIGHUP};
// Open-file information for another platform's start-up; the command never sees it.
const char HIDDEN_ENV_PREFIX[] = "_C_FILE_INFO";

// What errtrap keeps of its signals for the run.
struct signal_plan {
  sigset_t start_mask;  // the mask errtrap was started with, which the command gets
  sigset_t waited;      // SIGCHLD, and SIGTERM and SIGHUP unless ignored at start
};

// Blocks every signal until the command has started, so that none is lost and no
// handler runs in the child, keeps the mask errtrap was started with for the
// command, and fills the set that the wait takes: SIGCHLD, and SIGTERM and SIGHUP
// unless they were ignored at start (as under nohup; they then stay ignored and
// are not passed on). SIGCHLD gets its default action, because an inherited
// "ignore" would reap the command before it could be waited for. SIGINT and
// SIGQUIT are left as they were, for the command; ignore_interrupts changes them
// once it runs. False when a signal cannot be set.
bool prepare_signals(signal_plan& plan) {
  sigset_t all;
  sigfillset(&all);
  if (sigprocmask(SIG_BLOCK, &all, &plan.start_mask) != 0) return false;
  struct sigaction action = {};
  struct sigaction old = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  if (sigaction(SIGCHLD, &action, nullptr) != 0) return false;
  sigemptyset(&plan.waited);
  sigaddset(&plan.waited, SIGCHLD);
  for (int sig : PASSED_ON) {
    if (sigaction(sig, nullptr, &old) != 0) return false;
    if (old.sa_handler != SIG_IGN) sigaddset(&plan.waited, sig);
  }
  return true;
}

// Ignores SIGINT and SIGQUIT for the rest of the run, as system(3) does while it
// waits: an interrupt from the terminal then ends the command, not errtrap. An
// interrupt that came while every signal was blocked is dropped with them. Then
// lets every signal through again but those the wait takes. Should a call fail,
// the wait still works (its signals stay blocked either way), and a command left
// unwaited-for would be worse than interrupts as inherited.
void ignore_interrupts(const signal_plan& plan) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  sigset_t mask = plan.start_mask;
  sigaddset(&mask, SIGCHLD);
  for (int sig : PASSED_ON) {
    if (sigismember(&plan.waited, sig)) sigaddset(&mask, sig);
  }
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
}

// Drops from the environment, in place, the entries whose name begins with
// HIDDEN_ENV_PREFIX (errtrap itself reads none of them), and returns it for the
// command.
char** command_environment() {
  static char* empty[] = {nullptr};
  if (environ == nullptr) return empty;
  char** kept = environ;
  for (char** entry = environ; *entry != nullptr; entry++) {
    if (std::strncmp(*entry, HIDDEN_ENV_PREFIX, sizeof HIDDEN_ENV_PREFIX - 1) != 0) {
      *kept++ = *entry;
    }
  }
  *kept = nullptr;
  return environ;
}

// Tells in one write on handle 2, where the command's standard error would have
// gone, that the program could not be started, and why.
void report_start_failure(const char* program, int error) {
  const char* parts[] = {"errtrap: cannot run \"", program, "\": ", std::strerror(error), "\n"};
  write_line(2, parts, 5);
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
  if (velt::retry_on_eintr([&] { return waitpid(pid, &status, 0); }) < 0) return 1;
  return !passed_on && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

void write_line(int handle, const char* const parts[], int count) {
  constexpr int MOST_PARTS = 8;
  struct iovec line[MOST_PARTS];
  if (count > MOST_PARTS) count = MOST_PARTS;
  for (int i = 0; i < count; i++) {
    line[i].iov_base = const_cast<char*>(parts[i]);
    line[i].iov_len = std::strlen(parts[i]);
  }
  // A line that cannot be written has nowhere else to go; the exit status
  // still tells the failure.
  if (writev(handle, line, count) < 0) return;
}

int run(char* const args[]) {
  signal_plan plan;
  if (!velt::fill_standard_handles().filled || !prepare_signals(plan)) return -1;
  launcher state = redirect(args, 2, 1);
  pid_t pid = -1;
  int error = start_command(args + 4, command_environment(), plan.start_mask, &pid);
  ignore_interrupts(plan);
  int status = -1;
  if (error != 0) {
    report_start_failure(args[4], error);
  } else {
    status = wait_for(pid, plan) == 0 ? 0 : -1;
  }
  clean_up(state, status);
  return status;
}

}  // namespace errtrap
