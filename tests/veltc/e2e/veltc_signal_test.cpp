// veltc's temporary files under signals, run through the test build of veltc:
// VELTC_SEAM_SIGNAL=N raises signal N on itself once a replacement file is
// complete and before it is put in place; VELTC_SEAM_NAMED_TEMP=1 makes it
// use a named temporary file even where an unnamed one could be had.
// rclfmt --write replaces its file through the same code: its rows run the
// test build rclfmt_seams, with RCLFMT_SEAM_SIGNAL and RCLFMT_SEAM_NAMED_TEMP.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

struct seam_case {
  std::string what;
  int signal;
  bool named_temp;
};

class VeltcSignals : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;

  testsupport::run_result run(const seam_case& c, std::vector<std::string> args,
                              const std::string& input = "", bool ignore_signal = false,
                              bool block_signal = false, const std::string& program = "veltc") {
    const std::string prefix = program == "veltc" ? "VELTC_SEAM_" : "RCLFMT_SEAM_";
    args.insert(args.begin(), program == "veltc" ? VELTC_SEAMS_PATH : RCLFMT_SEAMS_PATH);
    return testsupport::run_program(
        args, dir.path(), input, [c, ignore_signal, block_signal, prefix] {
          // QUIT and XCPU dump core by default: not into the test's directory.
          struct rlimit no_core = {0, 0};
          setrlimit(RLIMIT_CORE, &no_core);
          setenv((prefix + "SIGNAL").c_str(), std::to_string(c.signal).c_str(), 1);
          if (c.named_temp) setenv((prefix + "NAMED_TEMP").c_str(), "1", 1);
          if (ignore_signal) std::signal(c.signal, SIG_IGN);
          if (block_signal) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, c.signal);
            sigprocmask(SIG_BLOCK, &set, nullptr);
          }
        });
  }
  std::vector<std::string> entries() { return testsupport::list_dir(dir.path()); }
};

// Every signal whose default action ends veltc and that it guards, with an
// unnamed and with a named temporary file: HUP, INT, QUIT, TERM, USR1, USR2,
// ALRM, VTALRM, PROF, XCPU, IO, PWR, STKFLT and the real-time signals as the
// C library gives them.
std::vector<seam_case> terminations() {
  const std::pair<const char*, int> fixed[] = {
      {"SIGHUP", SIGHUP},       {"SIGINT", SIGINT},       {"SIGQUIT", SIGQUIT},
      {"SIGTERM", SIGTERM},     {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2},
      {"SIGALRM", SIGALRM},     {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF},
      {"SIGXCPU", SIGXCPU},     {"SIGIO", SIGIO},
#ifdef SIGPWR
      {"SIGPWR", SIGPWR},
#endif
#ifdef SIGSTKFLT
      {"SIGSTKFLT", SIGSTKFLT},
#endif
  };
  std::vector<std::pair<std::string, int>> signals(std::begin(fixed), std::end(fixed));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
    signals.push_back({"SIGRTMIN+" + std::to_string(sig - SIGRTMIN), sig});
  std::vector<seam_case> cases;
  for (const auto& [name, sig] : signals) {
    cases.push_back({name, sig, false});
    cases.push_back({name + ", named", sig, true});
  }
  return cases;
}
const std::vector<seam_case> TERMINATIONS = terminations();

// A termination signal removes the temporary file and ends veltc as the
// signal would; the old RCB file stays.
TEST_F(VeltcSignals, TerminationRemovesTheTemporary) {
  for (const seam_case& c : TERMINATIONS) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug : a\n"));
    ASSERT_TRUE(write_file(dir.file("app.rcb"), "old content"));
    auto r = run(c, {"app"});
    EXPECT_EQ(r.term_signal, c.signal);
    EXPECT_EQ(read_file(dir.file("app.rcb")), "old content");
    EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
  }
}

// The same while the default RCL file is written: no file is left at all.
TEST_F(VeltcSignals, TerminationWhileWritingTheDefaultFile) {
  for (const seam_case& c : TERMINATIONS) {
    SCOPED_TRACE(c.what);
    auto r = run(c, {"app"}, "y\n");
    EXPECT_EQ(r.term_signal, c.signal);
    EXPECT_TRUE(entries().empty());
  }
}

// A signal that was ignored when veltc started stays ignored.
TEST_F(VeltcSignals, IgnoredSignalStaysIgnored) {
  for (const seam_case& c : TERMINATIONS) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(dir.file("app.rcl"), ""));
    unlink(dir.file("app.rcb").c_str());
    auto r = run(c, {"--quiet", "app"}, "", true);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("app.rcb")).size(), 132u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
  }
}

// A signal that was blocked when veltc started stays blocked: it is still
// pending when veltc ends.
TEST_F(VeltcSignals, BlockedSignalStaysBlocked) {
  for (const seam_case& c : TERMINATIONS) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(dir.file("app.rcl"), ""));
    unlink(dir.file("app.rcb").c_str());
    auto r = run(c, {"--quiet", "app"}, "", false, true);
    EXPECT_EQ(r.term_signal, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("app.rcb")).size(), 132u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
  }
}

// Where an unnamed temporary file can be had, even SIGKILL leaves nothing;
// the named one it falls back to is what SIGKILL leaves behind.
TEST_F(VeltcSignals, KillLeavesOnlyANamedTemporary) {
  ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug : a\n"));
  auto r = run({"unnamed", SIGKILL, false}, {"app"});
  EXPECT_EQ(r.term_signal, SIGKILL);
  EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcl"}));

  r = run({"named", SIGKILL, true}, {"app"});
  EXPECT_EQ(r.term_signal, SIGKILL);
  std::vector<std::string> left = entries();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].substr(0, 7), ".veltc-");
  EXPECT_EQ(read_file(dir.file(left[0])).size(), 134u);
}

// Both ways write the same file.
TEST_F(VeltcSignals, NamedAndUnnamedTemporariesWriteTheSameFile) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named);
    ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug : a\n"));
    unlink(dir.file("app.rcb").c_str());
    auto r = run({"no signal", 0, named}, {"app"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("app.rcb")).size(), 134u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));
  }
}

// rclfmt --write under the same signals: the formatted file was complete
// beside the user's file, and nothing of it is left; the file stays as it
// was and rclfmt ends as the signal would.
TEST_F(VeltcSignals, RclfmtTerminationRemovesTheTemporary) {
  for (const seam_case& c : TERMINATIONS) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug:a\n"));
    auto r = run(c, {"--write", "app.rcl"}, "", false, false, "rclfmt");
    EXPECT_EQ(r.term_signal, c.signal);
    EXPECT_EQ(read_file(dir.file("app.rcl")), "debug:a\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"app.rcl"});
  }
}

// As veltc's: SIGKILL leaves nothing of an unnamed temporary file, and the
// named one, with rclfmt's prefix, is all it can leave.
TEST_F(VeltcSignals, RclfmtKillLeavesOnlyANamedTemporary) {
  ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug:a\n"));
  auto r = run({"unnamed", SIGKILL, false}, {"--write", "app.rcl"}, "", false, false, "rclfmt");
  EXPECT_EQ(r.term_signal, SIGKILL);
  EXPECT_EQ(entries(), std::vector<std::string>{"app.rcl"});

  r = run({"named", SIGKILL, true}, {"--write", "app.rcl"}, "", false, false, "rclfmt");
  EXPECT_EQ(r.term_signal, SIGKILL);
  std::vector<std::string> left = entries();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].substr(0, 8), ".rclfmt-");
  EXPECT_EQ(read_file(dir.file("app.rcl")), "debug:a\n");
}

}  // namespace
