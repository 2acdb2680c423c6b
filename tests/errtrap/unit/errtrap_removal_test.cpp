// errtrap's clean-up driven directly, with a step between its check of a
// redirection file and the removal: what a process racing it could do there.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "launcher.h"
#include "run_program.h"

namespace {

// Handles far from the standard ones, so that the test's own output stays.
constexpr int ERR_HANDLE = 20;
constexpr int OUT_HANDLE = 21;

// Between the check and the removal, the directory that held the file is moved
// away and a link to another directory holding a file of the same name takes its
// place: the removal must still concern the file that was opened.
void swap_parent(void* context) {
  const testsupport::temp_dir& dir = *static_cast<const testsupport::temp_dir*>(context);
  ASSERT_EQ(rename(dir.file("d").c_str(), dir.file("moved").c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("other").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::write_file(dir.file("other/e"), "victim\n"));
  ASSERT_EQ(symlink("other", dir.file("d").c_str()), 0);
}

TEST(ErrtrapRemoval, ASwappedParentDirectoryCannotRedirectTheRemoval) {
  testsupport::temp_dir dir;
  ASSERT_EQ(mkdir(dir.file("d").c_str(), 0755), 0);
  std::string err_name = dir.file("d/e");
  char* args[] = {err_name.data(), const_cast<char*>("w"), const_cast<char*>("o"),
                  const_cast<char*>("-"), nullptr};
  errtrap::launcher state = errtrap::redirect(args, ERR_HANDLE, OUT_HANDLE);
  ASSERT_TRUE(state.err_stream.is_open());
  state.before_removal = swap_parent;
  state.removal_context = &dir;
  errtrap::clean_up(state, 0);
  EXPECT_EQ(testsupport::read_file(dir.file("other/e")), "victim\n");
  EXPECT_FALSE(testsupport::path_exists(dir.file("moved/e")));
  EXPECT_EQ(testsupport::list_dir(dir.file("moved")), std::vector<std::string>{});
}

}  // namespace
