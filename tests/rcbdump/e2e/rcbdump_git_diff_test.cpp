// rcbdump --one-per-line as git's textconv for *.rcb files, set up as the
// README says, in a throw-away repository: a change of one name is a change of
// one line in `git diff`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "shell_command.h"

namespace {

using namespace rcbtest;

std::string names(const char* stem, int first, int last, int skip = 0) {
  std::string text;
  for (int i = first; i <= last; i++) {
    if (i != skip) text += std::string(" ") + stem + std::to_string(i);
  }
  return text;
}

struct diff_case {
  const char* what;
  std::string before;  // RCL text
  std::string after;
  std::vector<std::string> changes;  // the diff's - and + lines, in order
};

// git reads no configuration but the repository's.
const char* const GIT = "GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git";

class RcbdumpGitDiff : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;

  void SetUp() override {
    if (!have_program("git")) GTEST_SKIP() << "git is not installed";
    std::string setup = std::string(GIT) + " init -q . && " + GIT + " config diff.rcb.textconv " +
                        shell_quote(shell_quote(RCBDUMP_PATH) + " --one-per-line") +
                        " && echo '*.rcb diff=rcb' > .gitattributes";
    shell_result r = run_shell(setup, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Compiles text into app.rcb in the repository.
  void compile(const std::string& text) {
    ASSERT_TRUE(testsupport::write_file(dir.file("app.rcl"), text));
    ASSERT_EQ(testsupport::run_program({VELTC_PATH, "app"}, dir.path()).exit_status, 0);
  }

  // The - and + lines of `git diff` between the staged app.rcb and the one in
  // the work tree.
  std::vector<std::string> changes() {
    shell_result r =
        run_shell(std::string(GIT) + " diff -U0 --no-color --no-ext-diff -- app.rcb", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = r.out.substr(start, end - start);
      if (line.rfind("---", 0) == 0 || line.rfind("+++", 0) == 0) continue;
      if (line[0] == '-' || line[0] == '+') lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(RcbdumpGitDiff, ShowsAOneNameChangeAsOneLine) {
  const diff_case cases[] = {
      {"one name of 300 removed",
       "debug :" + names("n", 1, 300),
       "debug :" + names("n", 1, 300, 150),
       {"-                 n150"}},
      {"one name added at the end",
       "debug :" + names("n", 1, 300),
       "debug :" + names("n", 1, 301),
       {"+                 n301"}},
      {"a quoted name removed from the front",
       "check : \"Big\" a b",
       "check : a b",
       {"-                 \"Big\""}},
      {"a list stops being empty",
       "debug_key : none",
       "debug_key : verbose",
       {"-debug_key      : none", "+debug_key      :", "+                 verbose"}},
      {"a list becomes empty",
       "trace : a",
       "trace : none",
       {"-trace          :", "-                 a", "+trace          : none"}},
      {"the first postcondition name, beside precondition names",
       "precondition : a b",
       "postcondition : x\nprecondition : none\nprecondition : a b",
       {"-postcondition  : none", "+postcondition  :", "+                 x"}},
      {"the last precondition name, after postcondition names",
       "postcondition : x\nprecondition : none\nprecondition : a",
       "postcondition : x\nprecondition : none",
       {"-precondition   :", "-                 a"}},
  };
  for (const diff_case& c : cases) {
    SCOPED_TRACE(c.what);
    compile(c.before);
    shell_result staged = run_shell(std::string(GIT) + " add app.rcb", dir.path());
    ASSERT_EQ(staged.status, 0) << staged.err;
    compile(c.after);
    EXPECT_EQ(changes(), c.changes);
  }
}

}  // namespace
