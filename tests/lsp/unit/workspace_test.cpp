// The workspace's RCL files as the server reads them: once for completion,
// again after the client says one changed; and file URIs both ways.
#include "lsp/workspace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "run_program.h"

namespace {

using nlohmann::json;

// The labels of the names completion offers after "debug : " in a.rcl.
std::vector<std::string> offered_names(lsp::server& s) {
  std::vector<std::string> out;
  lsp::handle_message(
      s,
      R"({"jsonrpc":"2.0","id":1,"method":"textDocument/completion","params":{"textDocument":{"uri":"file:///w/a.rcl"},"position":{"line":0,"character":8}}})",
      out);
  std::vector<std::string> names;
  const json reply = json::parse(out.back());
  for (const json& item : reply["result"])
    if (item["kind"] == 6) names.push_back(item["label"].get<std::string>());
  return names;
}

TEST(Workspace, CompletionReadsTheFilesAgainAfterAChange) {
  testsupport::temp_dir dir;
  ASSERT_TRUE(testsupport::write_file(dir.file("b.rcl"), "trace : first\n"));
  lsp::server s;
  std::vector<std::string> out;
  json init = {{"jsonrpc", "2.0"},
               {"id", 0},
               {"method", "initialize"},
               {"params", {{"rootUri", "file://" + dir.path()}, {"capabilities", json::object()}}}};
  lsp::handle_message(s, init.dump(), out);
  lsp::handle_message(
      s,
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///w/a.rcl","version":1,"text":"debug : \n"}}})",
      out);
  EXPECT_EQ(offered_names(s), std::vector<std::string>{"first"});
  ASSERT_TRUE(testsupport::write_file(dir.file("b.rcl"), "trace : second\n"));
  // Read once: without a word from the client, the change is not seen.
  EXPECT_EQ(offered_names(s), std::vector<std::string>{"first"});
  lsp::handle_message(
      s,
      R"({"jsonrpc":"2.0","method":"workspace/didChangeWatchedFiles","params":{"changes":[{"uri":"file:///b.rcl","type":2}]}})",
      out);
  EXPECT_EQ(offered_names(s), std::vector<std::string>{"second"});
}

TEST(Workspace, FileUrisBothWays) {
  struct uri_case {
    const char* path;
    const char* uri;
  };
  const uri_case cases[] = {
      {"/a/b.rcl", "file:///a/b.rcl"},
      {"/a b/c%d.rcl", "file:///a%20b/c%25d.rcl"},
      {"/\xC3\xA9.rcl", "file:///%C3%A9.rcl"},
  };
  for (const uri_case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(lsp::uri_of(c.path), c.uri);
    EXPECT_EQ(lsp::path_of(c.uri), c.path);
  }
  // Lower-case hex, and a "%" without two hex digits taken as it stands.
  EXPECT_EQ(lsp::path_of("file:///%c3%a9"), "/\xC3\xA9");
  EXPECT_EQ(lsp::path_of("file:///100%zz"), "/100%zz");
  EXPECT_EQ(lsp::path_of("untitled:Untitled-1"), "");
  // No local file: another host's, a path that is not absolute, a NUL.
  EXPECT_EQ(lsp::path_of("file://server/w/a.rcl"), "");
  EXPECT_EQ(lsp::path_of("file:w/a.rcl"), "");
  EXPECT_EQ(lsp::path_of("file://localhost.example/w/a.rcl"), "");
  EXPECT_EQ(lsp::path_of("files:///w/a.rcl"), "");
  EXPECT_EQ(lsp::path_of("file:///w/a.rcl%00.txt"), "");
  // Two spellings of one path: the hex digits in either case, "+" as itself
  // or as %2B; and the host a client may name.
  const uri_case spellings[] = {
      {"/caf\xC3\xA9.rcl", "file:///caf%c3%a9.rcl"},
      {"/caf\xC3\xA9.rcl", "file:///caf%C3%A9.rcl"},
      {"/a+b.rcl", "file:///a+b.rcl"},
      {"/a+b.rcl", "file:///a%2Bb.rcl"},
      {"/a+b.rcl", "file:///a%2bb.rcl"},
      {"/w/a.rcl", "file://localhost/w/a.rcl"},
      {"/50%", "file:///50%"},
      {"/5%A", "file:///5%A"},
      // The scheme without the empty host, and in capitals; the host too.
      {"/w/a.rcl", "file:/w/a.rcl"},
      {"/w/a.rcl", "FILE:///w/a.rcl"},
      {"/w/a.rcl", "File://LocalHost/w/a.rcl"},
      // The query and the fragment are no part of the path.
      {"/w/a.rcl", "file:///w/a.rcl?x=1"},
      {"/w/a.rcl", "file:///w/a.rcl#top"},
      {"/w/a?b.rcl", "file:///w/a%3Fb.rcl"},
  };
  for (const uri_case& c : spellings) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(lsp::path_of(c.uri), c.path);
  }
}

TEST(Workspace, OnlyARegularFileIsOpenedAndReadToItsBound) {
  testsupport::temp_dir dir;
  ASSERT_TRUE(testsupport::write_file(dir.file("a.rcl"), "debug : a\n"));
  ASSERT_EQ(symlink("a.rcl", dir.file("link.rcl").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/environ", dir.file("env.rcl").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("k.rcl").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.file("d.rcl").c_str(), 0755), 0);
  for (const char* refused : {"link.rcl", "env.rcl", "k.rcl", "d.rcl", "none.rcl"}) {
    SCOPED_TRACE(refused);
    struct stat st;
    EXPECT_EQ(velt::open_file(AT_FDCWD, dir.file(refused).c_str(), lsp::WORKSPACE_READ, st), -1);
  }
  struct stat st;
  int fd = velt::open_file(AT_FDCWD, dir.file("a.rcl").c_str(), lsp::WORKSPACE_READ, st);
  ASSERT_GE(fd, 0);
  velt::read_options bounded = lsp::WORKSPACE_READ;
  bounded.limit = 10;
  std::string text;
  EXPECT_EQ(velt::read_all(fd, text, bounded).status, velt::READ_WHOLE);
  EXPECT_EQ(text, "debug : a\n");
  close(fd);
  // The link is one file with its target to whoever follows it.
  lsp::file_id linked;
  ASSERT_TRUE(lsp::identify(dir.file("link.rcl"), linked));
  EXPECT_TRUE(st.st_dev == linked.dev && st.st_ino == linked.ino);

  // From a pipe of more bytes than the bound: the bound and one byte are
  // read, the rest is left.
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(write(p[1], "0123456789", 10), 10);
  close(p[1]);
  bounded.limit = 4;
  EXPECT_EQ(velt::read_all(p[0], text, bounded).status, velt::READ_TOO_LARGE);
  char rest[16];
  EXPECT_EQ(read(p[0], rest, sizeof rest), 5);
  close(p[0]);
}

TEST(Workspace, TheWalkMeetsEachDirectoryAndFileOnce) {
  // ws/sub reached as a root of its own, a second spelling of ws, a link to
  // a directory and a hard link: each file once, in the order of the walk.
  testsupport::temp_dir dir;
  ASSERT_EQ(mkdir(dir.file("ws").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("ws/sub").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::write_file(dir.file("ws/sub/s.rcl"), "s"));
  ASSERT_TRUE(testsupport::write_file(dir.file("ws/a.rcl"), "a"));
  ASSERT_EQ(link(dir.file("ws/a.rcl").c_str(), dir.file("ws/sub/hard.rcl").c_str()), 0);
  ASSERT_EQ(symlink("sub", dir.file("ws/again").c_str()), 0);
  std::set<lsp::file_id> seen;
  std::vector<std::string> texts;
  lsp::walk_workspace({dir.file("ws/sub"), dir.file("ws"), dir.file("ws/./")}, seen,
                      [&texts](const std::string&, const std::string& text) {
                        texts.push_back(text);
                        return true;
                      });
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "s"}));
  // A file already seen (an open document) is not read again.
  texts.clear();
  lsp::walk_workspace({dir.file("ws")}, seen, [&texts](const std::string&, const std::string& t) {
    texts.push_back(t);
    return true;
  });
  EXPECT_TRUE(texts.empty());
  // A root that ends in "/" gives paths without a doubled one.
  std::set<lsp::file_id> none;
  std::vector<std::string> paths;
  lsp::walk_workspace({dir.file("ws/sub/")}, none,
                      [&paths](const std::string& path, const std::string&) {
                        paths.push_back(path);
                        return true;
                      });
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths,
            (std::vector<std::string>{dir.file("ws/sub/hard.rcl"), dir.file("ws/sub/s.rcl")}));
}

}  // namespace
