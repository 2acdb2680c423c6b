// The frames and ids as clients write them: blanks around a Content-Length's
// value, and ids that are JSON numbers beyond 64 bits, answered as written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "run_program.h"

namespace {

using lsp_client::frame;
using lsp_client::initialize;
using nlohmann::json;

// The bodies of the framed messages in out, as the server wrote them.
std::vector<std::string> bodies(const std::string& out) {
  std::vector<std::string> found;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    const size_t length = std::stoul(out.substr(at + 16, end - at - 16));
    found.push_back(out.substr(end + 4, length));
    at = end + 4 + length;
  }
  return found;
}

std::string run_server(const std::string& input) {
  testsupport::temp_dir dir;
  testsupport::run_result r = testsupport::run_program({LSP_PATH}, dir.path(), input);
  EXPECT_EQ(r.exit_status, 0);
  return r.out;
}

const std::string SHUTDOWN = R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})";
const std::string EXIT = R"({"jsonrpc":"2.0","method":"exit"})";

// Each header's message is read whole, and the next one after it: a header
// refused would take the body for header lines and swallow what follows.
TEST(LanguageServerFraming, BlanksAroundTheLengthAreAccepted) {
  const char* const headers[] = {
      "Content-Length: %zu \r\n\r\n",   "Content-Length:  %zu  \r\n\r\n",
      "Content-Length:\t%zu\t\r\n\r\n", "content-length: %zu \r\nX-Other: 1\r\n\r\n",
      "Content-Length:%zu  \t\r\n\r\n",
  };
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    auto framed = [header](const std::string& body) {
      char head[128];
      std::snprintf(head, sizeof head, header, body.size());
      return head + body;
    };
    std::string out =
        run_server(frame(initialize(nullptr)) + framed(SHUTDOWN) + frame(json::parse(EXIT)));
    std::vector<std::string> got = bodies(out);
    ASSERT_EQ(got.size(), 2u) << out;
    EXPECT_EQ(json::parse(got[1]), json::parse(R"({"jsonrpc":"2.0","id":9,"result":null})"));
  }
}

TEST(LanguageServerFraming, AnIdBeyond64BitsIsAnsweredAsWritten) {
  // Each id as the client writes it; replies with it before shutdown's.
  const char* const ids[] = {
      "18446744073709551616",  // 2 to the 64th
      "-9223372036854775809",
      "123456789012345678901234567890",
      "1.5",
      "1e3",
      "1e400",  // beyond a double: the JSON reader refuses it
      "-2E+999",
      "18446744073709551615",  // fits: as it came
      "-7",
      "\"7\"",
  };
  const std::string hover =
      R"(,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///n.rcl"},"position":{"line":0,"character":0}}})";
  std::string input = frame(initialize(nullptr));
  for (const char* id : ids)
    input += lsp_client::frame_text(R"({"jsonrpc":"2.0","id":)" + std::string(id) + hover);
  // An error reply carries it too, with blanks around it in the request.
  input += lsp_client::frame_text(
      R"({"jsonrpc":"2.0", "id" : 36893488147419103232 , "method":"no/such"})");
  input += lsp_client::frame_text(SHUTDOWN) + lsp_client::frame_text(EXIT);
  std::vector<std::string> got = bodies(run_server(input));
  ASSERT_EQ(got.size(), std::size(ids) + 3);
  for (size_t i = 0; i < std::size(ids); i++) {
    SCOPED_TRACE(ids[i]);
    const std::string& reply = got[i + 1];
    EXPECT_NE(reply.find("\"id\":" + std::string(ids[i]) + ","), std::string::npos) << reply;
    // Read as text: the JSON reader here refuses the largest ids too.
    EXPECT_NE(reply.find("\"result\":null"), std::string::npos) << reply;
  }
  const std::string& error = got[std::size(ids) + 1];
  EXPECT_NE(error.find("\"id\":36893488147419103232,"), std::string::npos) << error;
  EXPECT_EQ(json::parse(error)["error"]["code"], -32601) << error;
}

}  // namespace
