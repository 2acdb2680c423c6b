// A fixture for running the built errtrap in a fresh temporary directory and
// comparing everything it leaves there.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

namespace errtrap_test {

/// Entries of a directory tree by relative path: a regular file maps to its bytes, a
/// directory is written "name/" and maps to "", a symbolic link maps to "-> target"
/// and anything else to "<special>".
using file_map = std::map<std::string, std::string>;

/// One run of errtrap and everything it must leave behind.
struct run_case {
  const char* name;                       // what the row shows, for SCOPED_TRACE
  std::vector<std::string> args;          // the arguments after errtrap's own name
  file_map before;                        // created in the directory before the run
  int status;                             // errtrap's exit status
  file_map after;                         // the whole directory after the run
  std::string out = "";                   // what reached errtrap's own standard output
  std::string err = "";                   // what reached errtrap's own standard error
  std::function<void()> setup = nullptr;  // runs in the child just before errtrap starts
  std::string input = "";                 // errtrap's standard input
};

/// errtrap's arguments for running script through /bin/sh -c with the given files
/// and modes.
inline std::vector<std::string> sh_run(const std::string& err_file, const std::string& err_mode,
                                       const std::string& out_file, const std::string& out_mode,
                                       const std::string& script) {
  return {err_file, err_mode, out_file, out_mode, "/bin/sh", "-c", script};
}

class errtrap_fixture : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;
  /// Entries that every row finds in place (made by a fixture's SetUp): clearing
  /// between rows keeps them, and the rows' `after` leaves them out.
  file_map fixed;

  /// Replaces every "@" in text by the directory's path.
  std::string at_dir(std::string text) const {
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
      text.replace(at, 1, dir.path());
      at += dir.path().size();
    }
    return text;
  }

  /// Runs errtrap with args (each through at_dir) in the directory, standard input
  /// read from input; setup runs in the child just before errtrap starts.
  testsupport::run_result run(const std::vector<std::string>& args, const std::string& input = "",
                              const std::function<void()>& setup = nullptr) const {
    std::vector<std::string> argv{ERRTRAP_PATH};
    for (const std::string& arg : args) argv.push_back(at_dir(arg));
    return testsupport::run_program(argv, dir.path(), input, setup);
  }

  /// Creates the entries of files: directories (names ending in "/"), symbolic
  /// links (content "-> target", as contents() shows them) and files.
  void create(const file_map& files) const {
    for (const auto& [name, content] : files) {
      if (!name.empty() && name.back() == '/') {
        ASSERT_EQ(mkdir(dir.file(name).c_str(), 0755), 0) << name;
      } else if (content.rfind("-> ", 0) == 0) {
        ASSERT_EQ(symlink(content.c_str() + 3, dir.file(name).c_str()), 0) << name;
      } else {
        ASSERT_TRUE(testsupport::write_file(dir.file(name), content)) << name;
      }
    }
  }

  /// Creates an executable file name holding text.
  void create_script(const std::string& name, const std::string& text, mode_t mode = 0755) const {
    ASSERT_TRUE(testsupport::write_file(dir.file(name), text)) << name;
    ASSERT_EQ(chmod(dir.file(name).c_str(), mode), 0) << name;
  }

  /// Everything in the directory, as a file_map.
  file_map contents() const {
    file_map found;
    collect("", found);
    return found;
  }

  /// Runs each row in a directory emptied before it, and checks errtrap's status,
  /// its own two outputs and the whole directory afterwards.
  void check(const std::vector<run_case>& rows) {
    for (const run_case& row : rows) {
      SCOPED_TRACE(row.name);
      clear();
      create(row.before);
      testsupport::run_result result = run(row.args, row.input, row.setup);
      EXPECT_EQ(result.term_signal, 0);
      EXPECT_EQ(result.exit_status, row.status);
      EXPECT_EQ(result.out, at_dir(row.out));
      EXPECT_EQ(result.err, at_dir(row.err));
      file_map expected = fixed;
      for (const auto& [name, content] : row.after) expected[name] = at_dir(content);
      EXPECT_EQ(contents(), expected);
    }
  }

 private:
  void collect(const std::string& prefix, file_map& found) const {
    for (const std::string& name : testsupport::list_dir(dir.file(prefix))) {
      std::string path = dir.file(prefix + name);
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        found[prefix + name + "/"] = "";
        collect(prefix + name + "/", found);
      } else if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        found[prefix + name] = "-> " + std::string(target, n > 0 ? n : 0);
      } else if (S_ISREG(st.st_mode)) {
        found[prefix + name] = testsupport::read_file(path);
      } else {
        found[prefix + name] = "<special>";
      }
    }
  }

  // Empties the directory, so that the next row starts as the first did.
  void clear(const std::string& prefix = "") const {
    for (const std::string& name : testsupport::list_dir(dir.file(prefix))) {
      std::string path = dir.file(prefix + name);
      struct stat st;
      if (fixed.count(prefix + name) != 0 || fixed.count(prefix + name + "/") != 0) continue;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        clear(prefix + name + "/");
        rmdir(path.c_str());
      } else {
        unlink(path.c_str());
      }
    }
  }
};

}  // namespace errtrap_test
