// The workspace's RCL files as the server reads them: once for completion,
// again after the client says one changed; and file URIs both ways.
#include "workspace.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"
#include "server.h"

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
}

}  // namespace
