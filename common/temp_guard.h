// Removal of a replacement's named temporary file when a termination signal
// ends the program.
#pragma once

#include <csignal>

namespace velt {

/// Catches the termination signals (HUP, INT, QUIT, TERM, USR1, USR2, ALRM,
/// VTALRM, PROF, XCPU, IO, PWR, STKFLT and the real-time ones), each unless it
/// is ignored already: the handler removes the watched temporary file, if
/// any, and then ends the process as the signal would have. Only a named
/// temporary file needs it; a second call does nothing.
void install_temp_guard();

/// Holds back those signals until release_signals, which is given the
/// returned mask; taken around every step that creates, watches, renames or
/// forgets a temporary file, so that a signal never finds one that exists
/// unwatched.
sigset_t hold_signals();
void release_signals(const sigset_t& previous);

/// Watches the temporary file name (at most 63 bytes) in directory dir_fd.
/// Call with the signals held.
void watch_temp(int dir_fd, const char* name);

/// Forgets the watched file (it has been renamed or removed). Call with the
/// signals held.
void forget_temp();

}  // namespace velt
