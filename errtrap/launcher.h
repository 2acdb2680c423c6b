// The redirecting launcher: sends a command's standard error and standard output
// to files, runs the command, and removes the files again when it succeeds.
#pragma once

#include <sys/types.h>

namespace errtrap {

/// How many arguments the launcher needs after its own name: error file, error mode,
/// output file, output mode and program.
constexpr int REQUIRED_ARGS = 5;

/// A standard handle re-opened onto a redirection file. Null (handle < 0) when the
/// handle was left as inherited or its re-open failed; only a non-null stream is
/// closed at clean-up, and only its file is ever removed.
struct stream {
  int handle = -1;  ///< 2 or 1 while the redirection file is open there, else -1
  int dir = -1;     ///< held handle of the file's directory (AT_FDCWD: the working one), else -1
  const char* last = nullptr;  ///< the name's last part, relative to dir
  dev_t dev = 0;               ///< device of the file that was opened
  ino_t ino = 0;               ///< inode of the file that was opened
  bool shared = false;         ///< the output stream holds the error stream's open file
  /// True when the stream holds a redirection file.
  bool is_open() const { return handle >= 0; }
};

/// Everything one run keeps between redirecting and cleaning up.
struct launcher {
  stream err_stream;  ///< standard error after its re-open
  stream out_stream;  ///< standard output after its re-open
  /// A test's step run between the check of a file and its removal, when set.
  void (*before_removal)(void* context) = nullptr;
  void* removal_context = nullptr;  ///< handed to before_removal
};

/// Re-opens handle err_handle onto the error file (args[0]) with the error mode
/// (args[1]) unless that begins with "-", then out_handle onto the output file
/// (args[2]) with the output mode (args[3]) likewise, and returns the state for
/// clean_up. When the output name is the error name, or leads (through links) to
/// the file the error stream opened, out_handle shares that open file, which gets
/// what both modes ask. A re-open that fails leaves its handle on the null device
/// and is told in one line on the standard error err_handle held on entry
/// (`errtrap: cannot open "NAME": REASON`, or `... : invalid mode "MODE"`).
launcher redirect(char* const args[], int err_handle, int out_handle);

/// Writes the texts parts[0] to parts[count - 1] (at most 8 of them) in one write
/// on handle, so that a line of errtrap's is never split by other output. A
/// failure is ignored: there is nowhere left to tell it.
void write_line(int handle, const char* const parts[], int count);

/// Closes the error stream, then the output stream, when open; when status is 0
/// removes each redirection name that, in the directory held since the re-open,
/// still names the regular file that was opened or is a link still leading to it,
/// never while one of the two handles still holds it (both names of a shared file
/// are checked before either goes); closes the directory handles. Results of
/// closing and removing are ignored.
void clean_up(launcher& state, int status);

/// One whole run over the arguments that follow the program's name (at least
/// REQUIRED_ARGS of them, null-terminated): re-opens standard error onto the first
/// argument with the mode of the second unless that begins with "-", then standard
/// output onto the third with the mode of the fourth likewise; starts the program
/// of the fifth argument, found as execvp finds it, with the fifth argument on as
/// its argument vector, and the signal dispositions and mask errtrap was started
/// with; waits for it with SIGINT and SIGQUIT ignored, passing SIGTERM and SIGHUP
/// on to it; cleans up. A re-open that fails leaves its handle on the null device
/// and is told on errtrap's own standard error, before the command runs. A program that cannot be
/// started is reported in one line on handle 2 (`errtrap: cannot run "PROGRAM": REASON`). Returns 0
/// when the command ended normally with exit code 0 and no signal was passed on, -1 when it ended
/// otherwise or could not be started.
int run(char* const args[]);

}  // namespace errtrap
