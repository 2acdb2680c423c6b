// Starting the command: the program search, and the child that sets the signal
// mask the command gets before it runs the program.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace errtrap {

/// Starts the program argv[0] (argv null-terminated) as execvp finds it: a name
/// holding "/" as given, any other in the directories of PATH in order (an empty
/// entry is the current directory; /bin:/usr/bin without PATH), going on past a
/// directory where it is missing or not executable; a file the kernel refuses as
/// no executable format runs through /bin/sh. The command gets envp and the signal
/// mask `mask`; it inherits every disposition. Must be called with every signal
/// blocked, so that no handler runs in the child before it runs the program.
/// Returns 0 and sets *pid, or the error number of the start, no child being left
/// then.
int start_command(char* const argv[], char* const envp[], const sigset_t& mask, pid_t* pid);

}  // namespace errtrap
