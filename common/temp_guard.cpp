#include "common/temp_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace velt {

namespace {

// The signals whose default action ends the process and that nothing else
// owns. Not PIPE and XFSZ (ignored from the start, so that a failed write is
// reported), not KILL and STOP (they cannot be caught), not SEGV, BUS, ILL,
// FPE, ABRT, TRAP and SYS (a fault: the sanitizers' handlers own them).
const int GUARDED[] = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// A signal handler can reach no state but this: the one file to remove.
struct watched_temp {
  volatile sig_atomic_t active;
  int dir_fd;
  char name[64];
};
watched_temp watched;

void on_termination(int sig) {
  if (watched.active) unlinkat(watched.dir_fd, watched.name, 0);
  // End as the signal would have: its default action, delivered once the
  // handler has unblocked it.
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The fixed ones and the real-time signals, whose range the C library
// settles at run time (it keeps some for itself).
const sigset_t& guarded_set() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : GUARDED) sigaddset(&s, sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) sigaddset(&s, sig);
    return s;
  }();
  return set;
}

}  // namespace

void install_temp_guard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const sigset_t& guarded = guarded_set();
  for (int sig = 1; sig < NSIG; sig++) {
    if (sigismember(&guarded, sig) != 1) continue;
    struct sigaction old;
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = on_termination;
    act.sa_mask = guarded;
    sigaction(sig, &act, nullptr);
  }
}

sigset_t hold_signals() {
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &guarded_set(), &previous);
  return previous;
}

// The mask as it was: a signal that the program's parent left blocked stays
// blocked.
void release_signals(const sigset_t& previous) { sigprocmask(SIG_SETMASK, &previous, nullptr); }

void watch_temp(int dir_fd, const char* name) {
  watched.dir_fd = dir_fd;
  std::strncpy(watched.name, name, sizeof watched.name - 1);
  watched.name[sizeof watched.name - 1] = '\0';
  watched.active = 1;
}

void forget_temp() { watched.active = 0; }

}  // namespace velt
