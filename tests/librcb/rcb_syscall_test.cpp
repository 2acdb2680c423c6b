// librcb's open of a small file at the system-call floor: traced with strace
// (skipped where there is none, or where it cannot trace), every open after
// a process's first makes the calls of an open, fstat, read and close, the
// read asking for the whole file; the first draws the process's key.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "handmade_rcb.h"
#include "rcb.h"
#include "run_program.h"

namespace {

using namespace rcbtest;

// One traced system call: its name (fstat's kin as "fstat") and the line.
struct traced_call {
  std::string name;
  std::string line;
};

// The calls of a strace log, cut into the runs between getppid() calls.
std::vector<std::vector<traced_call>> runs_between_marks(const std::string& log) {
  std::vector<std::vector<traced_call>> runs;
  std::istringstream lines(log);
  std::string line;
  bool marked = false;
  while (std::getline(lines, line)) {
    size_t paren = line.find('(');
    if (paren == std::string::npos || line.compare(0, 3, "+++") == 0) continue;
    std::string name = line.substr(0, paren);
    if (name == "getppid") {
      runs.emplace_back();
      marked = true;
      continue;
    }
    if (name == "newfstatat" || name == "fstatat64" || name == "statx" || name == "fstat64")
      name = "fstat";
    if (marked) runs.back().push_back({name, line});
  }
  if (!runs.empty()) runs.pop_back();  // after the last mark: the exit
  return runs;
}

std::string names_of(const std::vector<traced_call>& calls) {
  std::string names;
  for (const traced_call& c : calls) names += (names.empty() ? "" : " ") + c.name;
  return names;
}

TEST(RcbSystemCalls, AnOpenAfterTheFirstMakesTheFloorsFourCalls) {
  if (std::string(VELT_STRACE).empty()) GTEST_SKIP() << "no strace";
  if (testsupport::programs_wrapped()) GTEST_SKIP() << "the programs run under a wrapper";
  testsupport::temp_dir dir;
  std::string path = dir.file("small.rcb");
  std::string bytes =
      image().names(RCB_PRECONDITION, {"deposit"}).names(RCB_DEBUG, {"a", "b"}).bytes();
  ASSERT_TRUE(testsupport::write_file(path, bytes));
  std::string log = dir.file("trace");
  testsupport::run_result r =
      testsupport::run_program({VELT_STRACE, "-o", log, RCB_OPEN_CALLS, path}, dir.path());
  if (r.exit_status != 0 && r.err.find("ptrace") != std::string::npos)
    GTEST_SKIP() << "strace cannot trace here: " << r.err;
  ASSERT_EQ(r.exit_status, 0) << r.err;
  std::vector<std::vector<traced_call>> runs = runs_between_marks(testsupport::read_file(log));
  ASSERT_EQ(runs.size(), 4u) << testsupport::read_file(log);

  // The first open draws the key (getrandom, once); the ones after it do not.
  std::map<std::string, int> first;
  for (const traced_call& c : runs[0]) first[c.name]++;
  EXPECT_EQ(first["getrandom"], 1) << names_of(runs[0]);
  EXPECT_EQ(first["lseek"], 0) << names_of(runs[0]);
  std::string whole = ", " + std::to_string(bytes.size()) + ") = " + std::to_string(bytes.size());
  for (int i : {1, 2}) {
    SCOPED_TRACE("open " + std::to_string(i + 1));
    ASSERT_EQ(names_of(runs[i]), "openat fstat read close");
    EXPECT_NE(runs[i][2].line.find(whole), std::string::npos) << runs[i][2].line;
  }
  // A descriptor of the caller's is read from where it stands: one seek asks.
  EXPECT_EQ(names_of(runs[3]), "openat fstat lseek read close");
  EXPECT_NE(runs[3][3].line.find(whole), std::string::npos) << runs[3][3].line;
}

}  // namespace
