// Starting the command: the program search, and the child that sets the signal
// state the command gets before it runs the program.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace errtrap {

/// What the command gets of the signal state that errtrap was started with.
struct start_signals {
  sigset_t mask;             ///< the signal mask errtrap was started with
  bool int_default = true;   ///< SIGINT was not ignored at start (errtrap ignores it now)
  bool quit_default = true;  ///< SIGQUIT likewise
};

/// Starts the program argv[0] (argv null-terminated) as execvp finds it: a name
/// holding "/" as given, any other in the directories of PATH in order (an empty
/// entry is the current directory; /bin:/usr/bin without PATH), going on past a
/// directory where it is missing or not executable; a file the kernel refuses as
/// no executable format runs through /bin/sh. The command gets envp, the mask of
/// signals, and the default action for SIGINT and SIGQUIT where signals says so;
/// every other disposition is inherited. Must be called with SIGINT and SIGQUIT
/// ignored and no signal handler of errtrap's own. Returns 0 and sets *pid, or the
/// error number of the start, no child being left then.
int start_command(char* const argv[], char* const envp[], const start_signals& signals, pid_t* pid);

}  // namespace errtrap
