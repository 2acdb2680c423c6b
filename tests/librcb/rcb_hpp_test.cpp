// rcb.hpp over librcb: the handle's ownership (ASan sees a double close or a
// leak), the result of a failed open, and the queries through string_view and
// optional; and the version that the header and the library state.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "handmade_rcb.h"
#include "rcb.hpp"
#include "run_program.h"

namespace {

using namespace rcbtest;

static_assert(!std::is_copy_constructible_v<rcb::file> && !std::is_copy_assignable_v<rcb::file>);
static_assert(std::is_nothrow_move_constructible_v<rcb::file> &&
              std::is_nothrow_move_assignable_v<rcb::file>);
static_assert(noexcept(rcb::open("app.rcb")) && noexcept(rcb::load(nullptr, 0, "x")));

rcb::file load(const std::string& bytes) {
  rcb::opened result = rcb::load(bytes.data(), bytes.size(), "mem.rcb");
  EXPECT_TRUE(result.ok()) << result.message();
  return result.take();
}

TEST(RcbHpp, QueriesGiveTheListsNumbersAndSwitches) {
  rcb::file file = load(image()
                            .set(rcb_word_all(RCB_PRECONDITION), 1)
                            .names(RCB_DEBUG, {"Parser", "scan_token"})
                            .set(RCB_WORD_THRESHOLD, 100)
                            .set(RCB_WORD_SYS_VAL_CHK, 1)
                            .bytes());
  ASSERT_TRUE(file);
  EXPECT_TRUE(file.all(RCB_PRECONDITION));
  EXPECT_FALSE(file.all(RCB_DEBUG));
  EXPECT_EQ(file.count(RCB_DEBUG), 2u);
  std::vector<std::string_view> names(file.names(RCB_DEBUG).begin(), file.names(RCB_DEBUG).end());
  EXPECT_EQ(names, (std::vector<std::string_view>{"Parser", "scan_token"}));
  EXPECT_EQ(file.name(RCB_DEBUG, 1), "scan_token");
  EXPECT_EQ(file.name(RCB_DEBUG, 2), "");
  EXPECT_TRUE(file.names(RCB_TRACE).empty());
  EXPECT_TRUE(file.enabled(RCB_DEBUG, "Parser"));
  EXPECT_FALSE(file.enabled(RCB_DEBUG, "parser"));  // byte for byte: no folding
  // A view that is not NUL-terminated is taken at its length.
  std::string_view longer = "scan_token_x";
  EXPECT_TRUE(file.enabled(RCB_DEBUG, longer.substr(0, 10)));
  EXPECT_FALSE(file.enabled(RCB_DEBUG, longer));
  EXPECT_TRUE(file.enabled(RCB_PRECONDITION, "anything"));
  EXPECT_EQ(file.number(RCB_THRESHOLD), 100);
  EXPECT_EQ(file.number(RCB_CACHE_SIZE), std::nullopt);
  EXPECT_TRUE(file.on(RCB_COLLECT));
  EXPECT_TRUE(file.on(RCB_SYS_VAL_CHK));
}

TEST(RcbHpp, AFailedOpenCarriesTheLibrarysCodeAndMessage) {
  std::string bad = image().set(RCB_WORD_MAGIC, 824).bytes();
  rcb::opened result = rcb::load(bad.data(), bad.size(), "bad.rcb");
  EXPECT_FALSE(result);
  EXPECT_EQ(result.code(), RCB_ERROR_FORMAT);
  EXPECT_EQ(result.message(), "bad.rcb: the magic number is 824, not 823: this is no RCB file");
  rcb::file none = result.take();
  EXPECT_FALSE(none);
  // No file reads as the C functions read a null one.
  EXPECT_EQ(none.count(RCB_DEBUG), 0u);
  EXPECT_FALSE(none.enabled(RCB_DEBUG, "a"));
  EXPECT_EQ(none.number(RCB_THRESHOLD), std::nullopt);
  EXPECT_FALSE(none.on(RCB_COLLECT));

  testsupport::temp_dir dir;
  rcb::opened missing = rcb::open(dir.path() + "/absent.rcb");
  EXPECT_EQ(missing.code(), RCB_ERROR_SYSTEM);
  EXPECT_EQ(missing.system_errno(), ENOENT);
  EXPECT_EQ(missing.message(),
            dir.path() + "/absent.rcb: cannot open the file: No such file or directory");
}

TEST(RcbHpp, OpensFilesAndDescriptors) {
  testsupport::temp_dir dir;
  std::string path = dir.path() + "/app.rcb";
  ASSERT_TRUE(testsupport::write_file(path, image().names(RCB_DEBUG_KEY, {"verbose"}).bytes()));
  rcb::opened by_path = rcb::open(path);
  ASSERT_TRUE(by_path) << by_path.message();
  EXPECT_EQ(by_path.message(), "");
  EXPECT_TRUE(by_path.take().enabled(RCB_DEBUG_KEY, "verbose"));
  int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  rcb::opened by_fd = rcb::open_fd(fd, "stdin");
  ::close(fd);
  ASSERT_TRUE(by_fd) << by_fd.message();
  EXPECT_EQ(by_fd.take().name(RCB_DEBUG_KEY, 0), "verbose");
}

TEST(RcbHpp, AMoveHandsTheFileOnAndClosesTheOneReplaced) {
  rcb::file a = load(image().names(RCB_DEBUG, {"a"}).bytes());
  rcb::file b = load(image().names(RCB_DEBUG, {"b"}).bytes());
  const rcb_file* handle_a = a.get();
  rcb::file c(std::move(a));
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from file is empty
  EXPECT_EQ(c.get(), handle_a);
  b = std::move(c);  // closes b's own file: the leak checker sees it otherwise
  EXPECT_FALSE(c);   // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(b.enabled(RCB_DEBUG, "a"));
  rcb::file& same = b;
  b = std::move(same);  // a self-move keeps the file
  EXPECT_TRUE(b.enabled(RCB_DEBUG, "a"));
}

TEST(RcbVersion, TheLibraryStatesTheHeadersAndTheProjectsVersion) {
  EXPECT_STREQ(rcb_version(), RCB_VERSION);
  EXPECT_EQ(rcb::version(), VELT_PROJECT_VERSION);
}

}  // namespace
