// The order of a replacement's steps and its failures that a run cannot show
// by itself, through the test build of veltc: VELTC_SEAM_TRACE=PATH appends
// each step's name to PATH, VELTC_SEAM_FAIL_SYNC=1 fails the flush to the
// disk, VELTC_SEAM_FAIL_CLOSE=1 fails the close of the new file,
// VELTC_SEAM_FAIL_DIR_SYNC=1 fails the flush of the directory after the rename,
// VELTC_SEAM_NAMED_TEMP=1 takes a named temporary file where an unnamed one
// could be had; and, not a replacement's, VELTC_SEAM_FAIL_READ_AT=N fails the
// read of the RCL file at its byte N. rclfmt --write replaces its file
// through the same code: its rows run the test build rclfmt_seams, whose
// RCLFMT_SEAM_* variables are these.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"
#include "veltc_expected.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;
using namespace veltc_expected;

class VeltcReplace : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;
  testsupport::temp_dir trace_dir;  // the trace is kept out of the directory under test

  std::string trace_path() { return trace_dir.file("trace"); }
  testsupport::run_result run(std::vector<std::string> args, const std::string& input,
                              const std::vector<std::string>& seams) {
    args.insert(args.begin(), VELTC_SEAMS_PATH);
    unlink(trace_path().c_str());
    std::string trace = trace_path();
    return testsupport::run_program(args, dir.path(), input, [seams, trace] {
      // "NAME" or "NAME=VALUE"; a NAME alone is set to 1.
      for (const std::string& seam : seams) {
        const size_t equals = seam.find('=');
        setenv(seam.substr(0, equals).c_str(),
               equals == std::string::npos ? "1" : seam.c_str() + equals + 1, 1);
      }
      setenv("VELTC_SEAM_TRACE", trace.c_str(), 1);
    });
  }
  // rclfmt_seams with args in dir; seams named without their prefix
  // ("NAMED_TEMP", "SIGNAL=15").
  testsupport::run_result run_rclfmt(std::vector<std::string> args,
                                     const std::vector<std::string>& seams,
                                     const std::string& cwd = "") {
    args.insert(args.begin(), RCLFMT_SEAMS_PATH);
    unlink(trace_path().c_str());
    std::string trace = trace_path();
    return testsupport::run_program(args, cwd.empty() ? dir.path() : cwd, "", [seams, trace] {
      for (const std::string& seam : seams) {
        const size_t equals = seam.find('=');
        setenv(("RCLFMT_SEAM_" + seam.substr(0, equals)).c_str(),
               equals == std::string::npos ? "1" : seam.c_str() + equals + 1, 1);
      }
      setenv("RCLFMT_SEAM_TRACE", trace.c_str(), 1);
    });
  }
  // What rclfmt makes of MESSY, from standard output.
  std::string formatted() {
    testsupport::run_result r = testsupport::run_program({RCLFMT_SEAMS_PATH}, dir.path(), MESSY);
    return r.out;
  }
  static constexpr const char* MESSY = "debug:a\ntrace   :   b\n";
  std::vector<std::string> entries() { return testsupport::list_dir(dir.path()); }
  void clear() {
    for (const std::string& name : entries()) unlink(dir.file(name).c_str());
  }
};

// The new file reaches the disk before it is put in place, and its close is
// checked before that too: write, fdatasync, [link,] close, rename; the
// directory is flushed after the rename, so that a crash after DONE keeps the
// new file. For the RCB file and the default RCL file alike; --no-sync leaves
// out both flushes.
TEST_F(VeltcReplace, StepsComeInTheOrderThatSurvivesACrash) {
  const std::string unnamed = "write\nfdatasync\nlink\nclose\nrename\nfsync-dir\n";
  const std::string named = "write\nfdatasync\nclose\nrename\nfsync-dir\n";
  struct order_case {
    const char* what;
    std::vector<std::string> args;
    std::string input;  // with none, app.rcl is there
    std::vector<std::string> seams;
    std::string trace;
  };
  const order_case cases[] = {
      {"unnamed", {"app"}, "", {}, unnamed},
      {"named", {"app"}, "", {"VELTC_SEAM_NAMED_TEMP"}, named},
      {"unnamed, --no-sync", {"--no-sync", "app"}, "", {}, "write\nlink\nclose\nrename\n"},
      {"named, --no-sync",
       {"--no-sync", "app"},
       "",
       {"VELTC_SEAM_NAMED_TEMP"},
       "write\nclose\nrename\n"},
      {"the default file, then the RCB file", {"app"}, "y\n", {}, unnamed + unnamed},
      {"the default file, then the RCB file, named",
       {"app"},
       "y\n",
       {"VELTC_SEAM_NAMED_TEMP"},
       named + named},
      {"the default file, then the RCB file, --no-sync",
       {"--no-sync", "app"},
       "y\n",
       {},
       "write\nlink\nclose\nrename\nwrite\nlink\nclose\nrename\n"},
      {"standard output", {"--rcb=-", "app"}, "", {}, "write\n"},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    if (c.input.empty()) {
      ASSERT_TRUE(write_file(dir.file("app.rcl"), ""));
    }
    auto r = run(c.args, c.input, c.seams);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(read_file(trace_path()), c.trace);
    const std::vector<std::string> after = c.args[0] == "--rcb=-"
                                               ? std::vector<std::string>{"app.rcl"}
                                               : std::vector<std::string>{"app.rcb", "app.rcl"};
    EXPECT_EQ(entries(), after);
  }
}

// A failed flush or close: the message, status 255, the old file as it was
// and no temporary file; a default RCL file is not left behind.
TEST_F(VeltcReplace, AFailedSyncOrCloseKeepsTheOldFile) {
  const std::string cannot_write = BANNER + "Error : Cannot write RCB file \"app\".\n";
  const std::string cannot_create = BANNER + "\nName of the RCL file       : app\n" + YN_PROMPT +
                                    "\nCannot create RCL-file \"app\".\n";
  for (const char* seam : {"VELTC_SEAM_FAIL_SYNC", "VELTC_SEAM_FAIL_CLOSE"}) {
    for (bool named : {false, true}) {
      SCOPED_TRACE(std::string(seam) + (named ? ", named" : ", unnamed"));
      std::vector<std::string> seams = {seam};
      if (named) seams.push_back("VELTC_SEAM_NAMED_TEMP");
      clear();
      ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug : a\n"));
      ASSERT_TRUE(write_file(dir.file("app.rcb"), "old content"));
      auto r = run({"app"}, "", seams);
      EXPECT_EQ(r.out, cannot_write);
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(read_file(dir.file("app.rcb")), "old content");
      EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));

      clear();
      r = run({"app"}, "y\n", seams);
      EXPECT_EQ(r.out, cannot_create);
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_TRUE(entries().empty());

      // The editors' form gives the system's reason.
      ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug : a\n"));
      r = run({"--diagnostics=gnu", "app"}, "", seams);
      EXPECT_EQ(r.err, "app.rcb: error: Cannot write RCB file \"app\": Input/output error\n");
    }
  }
}

// A read that fails in the middle of the RCL file, in each way veltc reports:
// the statements read whole before it keep their messages, the one it cut
// off gets none (nor does the end of input it made), then the failed read.
TEST_F(VeltcReplace, AReadFailureIsToldAsOneAndNotAsAnEndOfTheText) {
  struct read_case {
    std::vector<std::string> args;
    std::string rcl;
    size_t fail_at;   // the byte whose read fails
    std::string out;  // after the banner
    std::string err;
  };
  const std::string cannot_read = "Error : Cannot read RCL file \"app\".\n";
  const std::string errors = "threshold : x\ndebug : a $ b\ntrace : \"open and closed\"\n";
  const size_t in_literal = errors.find("open") + 4;
  const read_case cases[] = {
      {{"app"}, "threshold : 12\ncollect : on\n", 18, cannot_read, ""},
      {{"app"}, "debug : a\nthreshold : 12\n", 21, cannot_read, ""},
      {{"app"},
       errors,
       in_literal,
       "Error in line 1 : Number expected after \"threshold\".\n" + cannot_read,
       ""},
      {{"--check", "app"},
       errors,
       in_literal,
       "Error in line 1 : Number expected after \"threshold\".\n"
       "Lexical error in line 2 : Unrecognized symbol.\n" +
           cannot_read,
       ""},
      {{"--check", "--diagnostics=gnu", "app"},
       errors,
       in_literal,
       "",
       "app.rcl:1:13: error: Number expected after \"threshold\".\n"
       "app.rcl:2:11: error: Unrecognized symbol.\n"
       "app.rcl: error: Cannot read RCL file \"app\": Input/output error\n"},
      {{"--diagnostics=gnu", "app"},
       "threshold : 12\ncollect : on\n",
       18,
       "",
       "app.rcl: error: Cannot read RCL file \"app\": Input/output error\n"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.rcl.substr(0, c.fail_at) + " with " + c.args[0]);
    clear();
    ASSERT_TRUE(write_file(dir.file("app.rcl"), c.rcl));
    auto r = run(c.args, "", {"VELTC_SEAM_FAIL_READ_AT=" + std::to_string(c.fail_at)});
    EXPECT_EQ(r.out, BANNER + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(entries(), std::vector<std::string>{"app.rcl"});
  }
}

// A failed flush of the directory: the rename is done, so the new file is in
// place, but the run does not say DONE: it fails as a failed write does
// (status 255, the system's reason in the editors' form), since a crash of
// the machine may still bring the old file back.
TEST_F(VeltcReplace, AFailedDirectorySyncIsAFailure) {
  const std::string cannot_write = BANNER + "Error : Cannot write RCB file \"app\".\n";
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    std::vector<std::string> seams = {"VELTC_SEAM_FAIL_DIR_SYNC"};
    if (named) seams.push_back("VELTC_SEAM_NAMED_TEMP");
    clear();
    ASSERT_TRUE(write_file(dir.file("app.rcl"), "debug : a\n"));
    ASSERT_TRUE(write_file(dir.file("app.rcb"), "old content"));
    auto r = run({"app"}, "", seams);
    EXPECT_EQ(r.out, cannot_write);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_NE(read_file(dir.file("app.rcb")), "old content");
    EXPECT_EQ(entries(), (std::vector<std::string>{"app.rcb", "app.rcl"}));

    r = run({"--diagnostics=gnu", "app"}, "", seams);
    EXPECT_EQ(r.err, "app.rcb: error: Cannot write RCB file \"app\": Input/output error\n");

    // --no-sync flushes nothing, so nothing can fail.
    r = run({"--no-sync", "app"}, "", seams);
    EXPECT_EQ(r.exit_status, 0);
  }
}

// rclfmt --write takes veltc's steps, in veltc's order, through either
// temporary file (rclfmt has no --no-sync: it always flushes); a failed
// flush or close leaves the old file and nothing beside it.
TEST_F(VeltcReplace, RclfmtTakesTheSameSteps) {
  struct rclfmt_case {
    const char* what;
    std::vector<std::string> seams;
    std::string trace;
    bool replaced;
  };
  const rclfmt_case cases[] = {
      {"unnamed", {}, "write\nfdatasync\nlink\nclose\nrename\nfsync-dir\n", true},
      {"named", {"NAMED_TEMP"}, "write\nfdatasync\nclose\nrename\nfsync-dir\n", true},
      {"failed sync", {"FAIL_SYNC"}, "write\nfdatasync\n", false},
      {"failed sync, named", {"FAIL_SYNC", "NAMED_TEMP"}, "write\nfdatasync\nclose\n", false},
      {"failed close", {"FAIL_CLOSE"}, "write\nfdatasync\nlink\nclose\n", false},
      {"failed close, named", {"FAIL_CLOSE", "NAMED_TEMP"}, "write\nfdatasync\nclose\n", false},
  };
  for (const rclfmt_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    ASSERT_TRUE(write_file(dir.file("app.rcl"), MESSY));
    const std::string tidy = formatted();
    ASSERT_NE(tidy, MESSY);
    auto r = run_rclfmt({"--write", "app.rcl"}, c.seams);
    EXPECT_EQ(read_file(trace_path()), c.trace);
    EXPECT_EQ(r.err, c.replaced ? "" : "rclfmt: app.rcl: cannot write: Input/output error\n");
    EXPECT_EQ(r.exit_status, c.replaced ? 0 : 255);
    EXPECT_EQ(read_file(dir.file("app.rcl")), c.replaced ? tidy : MESSY);
    EXPECT_EQ(entries(), std::vector<std::string>{"app.rcl"});
  }
}

// A replaced file keeps its bits, the set-ID ones only while its owner and
// group stay: root formatting another user's set-user-ID file does not make
// a set-user-ID file of root's.
TEST_F(VeltcReplace, RclfmtKeepsSetIdBitsOnlyForTheSameOwner) {
  struct mode_case {
    mode_t old_mode;
    uid_t old_owner;  // as root only: another owner
    mode_t expected;
  };
  const uid_t me = geteuid();
  const mode_case cases[] = {
      {0640, me, 0640},    {06755, me, 06755},  {04755, 4242, 0755},
      {02750, 4242, 0750}, {06711, 4242, 0711},
  };
  for (const mode_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.old_mode) + " " + std::to_string(c.old_owner));
    if (c.old_owner != me && me != 0) {
      std::printf("skipped as not root: a file of another owner\n");
      continue;
    }
    clear();
    ASSERT_TRUE(write_file(dir.file("app.rcl"), MESSY));
    ASSERT_EQ(chown(dir.file("app.rcl").c_str(), c.old_owner, c.old_owner), 0);
    ASSERT_EQ(chmod(dir.file("app.rcl").c_str(), c.old_mode), 0);
    auto r = run_rclfmt({"--write", "app.rcl"}, {});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(read_file(dir.file("app.rcl")), formatted());
    struct stat st;
    ASSERT_EQ(stat(dir.file("app.rcl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    EXPECT_EQ(st.st_uid, me);
    EXPECT_EQ(entries(), std::vector<std::string>{"app.rcl"});
  }
}

// A link given to rclfmt --write is followed only where the protected-links
// rule lets this user follow it, as veltc's RCB file: in a sticky,
// world-writable directory only a link owned by the user or by the
// directory's owner. A refused link: the file it names stays as it was.
TEST_F(VeltcReplace, RclfmtFollowsALinkOnlyWhereTheSystemWould) {
  const uid_t me = geteuid();
  const uid_t other = 4242;
  struct link_case {
    const char* what;
    mode_t dir_mode;
    uid_t dir_owner;
    uid_t link_owner;
    bool followed;
  };
  const link_case cases[] = {
      {"sticky, world-writable, another's link", 01777, me, other, false},
      {"sticky, world-writable, another's link, another's directory", 01777, other, 4343, false},
      {"sticky, world-writable, my link", 01777, me, me, true},
      {"sticky, world-writable, the owner's link", 01777, other, other, true},
      {"sticky, not world-writable", 01755, me, other, true},
      {"world-writable, not sticky", 0777, me, other, true},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.dir_owner != me || c.link_owner != me) && me != 0) {
      std::printf("skipped as not root: %s\n", c.what);
      continue;
    }
    chmod(dir.file("drop").c_str(), 0700);
    unlink(dir.file("drop/app.rcl").c_str());
    rmdir(dir.file("drop").c_str());
    clear();
    ASSERT_TRUE(write_file(dir.file("victim.rcl"), MESSY));
    const std::string tidy = formatted();
    ASSERT_EQ(mkdir(dir.file("drop").c_str(), 0700), 0);
    ASSERT_EQ(symlink("../victim.rcl", dir.file("drop/app.rcl").c_str()), 0);
    ASSERT_EQ(lchown(dir.file("drop/app.rcl").c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(chown(dir.file("drop").c_str(), c.dir_owner, c.dir_owner), 0);
    ASSERT_EQ(chmod(dir.file("drop").c_str(), c.dir_mode), 0);
    auto r = run_rclfmt({"--write", "drop/app.rcl"}, {});
    if (c.followed) {
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_EQ(read_file(dir.file("victim.rcl")), tidy);
    } else {
      EXPECT_EQ(r.err, "rclfmt: drop/app.rcl: cannot replace it: Permission denied\n");
      EXPECT_EQ(r.exit_status, 255);
      EXPECT_EQ(read_file(dir.file("victim.rcl")), MESSY);
    }
    struct stat st;
    ASSERT_EQ(lstat(dir.file("drop/app.rcl").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(testsupport::list_dir(dir.file("drop")), std::vector<std::string>{"app.rcl"});
    EXPECT_EQ(entries(), (std::vector<std::string>{"drop", "victim.rcl"}));
  }
  chmod(dir.file("drop").c_str(), 0700);
}

}  // namespace
