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
  int handle = -1;      ///< 2 or 1 while the redirection file is open there, else -1
  dev_t dev = 0;        ///< device of the file that was opened
  ino_t ino = 0;        ///< inode of the file that was opened
  bool shared = false;  ///< the output stream holds the error stream's open file
  /// True when the stream holds a redirection file.
  bool is_open() const { return handle >= 0; }
};

/// Everything one run keeps between redirecting and cleaning up.
struct launcher {
  stream err_stream;               ///< standard error after its re-open
  stream out_stream;               ///< standard output after its re-open
  const char* err_name = nullptr;  ///< the error-file argument as given
  const char* out_name = nullptr;  ///< the output-file argument as given
};

/// Closes the error stream, then the output stream, when open; when status is 0
/// removes each redirection file whose name still names the regular file that was
/// opened, never while one of the two handles still holds it. Results of closing
/// and removing are ignored.
void clean_up(launcher& state, int status);

/// One whole run over the arguments that follow the program's name (at least
/// REQUIRED_ARGS of them, null-terminated): re-opens standard error onto the first
/// argument with the mode of the second unless that begins with "-", then standard
/// output onto the third with the mode of the fourth likewise; starts the program
/// of the fifth argument, found as execvp finds it, with the fifth argument on as
/// its argument vector; waits for it with SIGINT and SIGQUIT ignored; cleans up.
/// A re-open that fails leaves its handle on the null device and is not reported.
/// Returns 0 when the command ended normally with exit code 0, -1 when it ended
/// otherwise or could not be started. Prints nothing.
int run(char* const args[]);

}  // namespace errtrap
