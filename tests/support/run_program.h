// Helpers for the end-to-end tests: a fresh temporary directory per test and
// a way to run a built program in it with given standard input.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

/// Creates a fresh directory under the system's temporary directory and removes it,
/// with everything in it, when destroyed.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  /// The directory's absolute path.
  const std::string& path() const { return path_; }
  /// The absolute path of name inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// What a finished program left behind.
struct run_result {
  int exit_status = -1;  // the exit code, or -1 when it did not exit normally
  int term_signal = 0;   // the signal that ended it, or 0
  std::string out;       // everything it wrote to standard output
  std::string err;       // everything it wrote to standard error
};

/// Runs argv[0] (a path) with argv in directory cwd, standard input read from the
/// text stdin_text, and waits for it. child_setup, when given, runs in the child
/// just before the program starts (to set a resource limit, say). When the
/// environment variable VELT_TEST_WRAPPER holds words (say "valgrind -q"), they
/// are put in front of argv, the first one looked up on PATH.
run_result run_program(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& stdin_text = "",
                       const std::function<void()>& child_setup = nullptr);

/// The words of VELT_TEST_WRAPPER, split at blanks; empty when it is unset.
std::vector<std::string> program_wrapper();
/// True when run_program puts a wrapper in front of the programs. A resource
/// limit set in child_setup then binds the wrapper too, which may not start
/// under it.
bool programs_wrapped();

/// The whole content of the file at path; empty when it cannot be read.
std::string read_file(const std::string& path);
/// Writes content to the file at path, replacing it; returns false on failure.
bool write_file(const std::string& path, const std::string& content);
/// True when something (a file, a directory, ...) exists at path.
bool path_exists(const std::string& path);
/// The names in directory dir, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string& dir);
/// A printable hex dump of bytes, 16 a line, for failure messages.
std::string hex_dump(const std::string& bytes);

}  // namespace testsupport
