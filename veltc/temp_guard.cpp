/*
 * Removes one registered temporary file when SIGTERM, SIGINT or SIGHUP ends the process.
 * watch_temp records the file in a static that the handler reads, and forget_temp withdraws it.
 * Between hold_signals and release_signals the handler cannot run, so a caller can change files
 * and the record together.
 */
#include "temp_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace veltc {

namespace {

const int GUARDED[] = {SIGTERM, SIGINT, SIGHUP};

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

sigset_t guarded_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : GUARDED) sigaddset(&set, sig);
  return set;
}

}  // namespace

void install_temp_guard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int sig : GUARDED) {
    struct sigaction old;
    // A signal already ignored, as SIGHUP is under nohup, stays ignored.
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = on_termination;
    // Blocks all three, so that a second signal cannot interrupt the removal.
    act.sa_mask = guarded_set();
    sigaction(sig, &act, nullptr);
  }
}

void hold_signals() {
  sigset_t set = guarded_set();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

// Unblocks all three whatever the mask was before hold_signals, so pairs do not nest; a signal
// held back meanwhile arrives here.
void release_signals() {
  sigset_t set = guarded_set();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void watch_temp(int dir_fd, const char* name) {
  watched.dir_fd = dir_fd;
  std::strncpy(watched.name, name, sizeof watched.name - 1);
  watched.name[sizeof watched.name - 1] = '\0';
  // Set last, as the handler trusts the other fields once this is 1.
  watched.active = 1;
}

void forget_temp() { watched.active = 0; }

}  // namespace veltc
