// A request that runs out of memory fails alone: in a child whose address
// space leaves too little room for the walk of a large workspace file, the
// references request is answered with an error, and the requests after it
// are answered as usual.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "address_limit.h"
#include "lsp/server.h"
#include "run_program.h"
#include "server_messages.h"

namespace {

using nlohmann::json;

// What the server answers to each request, in a child limited to what it
// has mapped after the document is open and 16 MiB more: "ID CODE" for an
// error, "ID ok" for a result.
std::string answers_in_little_memory(const std::string& root) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    lsp::server s;
    lsp_test::send(s, {{"jsonrpc", "2.0"},
                       {"id", 0},
                       {"method", "initialize"},
                       {"params", {{"rootUri", "file://" + root}}}});
    lsp_test::send(s, lsp_test::did_open({{"uri", "file:///w/a.rcl"}, {"text", "debug : ab\n"}}));
    const json doc = {{"uri", "file:///w/a.rcl"}};
    const json at = {{"line", 0}, {"character", 8}};
    std::vector<std::string> requests;
    for (int id : {1, 3})
      requests.push_back(json{
          {"jsonrpc", "2.0"},
          {"id", id},
          {"method", "textDocument/references"},
          {"params",
           {{"textDocument", doc}, {"position", at}, {"context", {{"includeDeclaration", true}}}}}}
                             .dump());
    requests.insert(requests.begin() + 1,
                    json{{"jsonrpc", "2.0"},
                         {"id", 2},
                         {"method", "textDocument/documentHighlight"},
                         {"params", {{"textDocument", doc}, {"position", at}}}}
                        .dump());
    std::string said;
    said.reserve(4096);
    std::vector<std::string> out;
    out.reserve(16);
    testsupport::limit_address_space(testsupport::mapped_bytes() + (16u << 20));
    for (std::string& r : requests) {
      out.clear();
      lsp::handle_message(s, std::move(r), out);
      for (const std::string& m : out) {
        json reply = json::parse(m);
        said += reply["id"].dump() + " " +
                (reply.contains("error") ? reply["error"]["code"].dump() : "ok") + "\n";
      }
    }
    ssize_t written = write(fds[1], said.data(), said.size());
    _exit(written == static_cast<ssize_t>(said.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string said;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return said;
}

TEST(MemoryLimit, ARequestThatRunsOutOfMemoryFailsAlone) {
  if (testsupport::ADDRESS_SANITIZED)
    GTEST_SKIP() << "the address sanitizer cannot run under RLIMIT_AS";
  // A file of the largest size the walk reads, every token a name: its
  // token walk alone takes more than the 16 MiB the child has left.
  testsupport::temp_dir dir;
  std::string text;
  while (text.size() + 3 <= (1u << 20)) text += "ab\n";
  ASSERT_TRUE(testsupport::write_file(dir.file("big.rcl"), text));
  // References runs out of memory twice (the second time the room is the
  // same); the highlight between them, on the open document, is answered.
  EXPECT_EQ(answers_in_little_memory(dir.path()), "1 -32603\n2 ok\n3 -32603\n");
}

}  // namespace
