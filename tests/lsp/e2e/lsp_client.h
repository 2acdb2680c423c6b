// A scripted client of rcl-language-server: framed messages written to the
// real program's standard input, every reply read from its standard output.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_program.h"

namespace lsp_client {

inline std::string frame_text(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

inline std::string frame(const nlohmann::json& message) { return frame_text(message.dump()); }

/// The bodies of the framed messages in out; a fault in the framing fails.
inline std::vector<nlohmann::json> replies(const std::string& out) {
  std::vector<nlohmann::json> messages;
  size_t at = 0;
  while (at < out.size()) {
    const std::string head = "Content-Length: ";
    EXPECT_EQ(out.compare(at, head.size(), head), 0) << out.substr(at);
    size_t end = out.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    size_t length = std::stoul(out.substr(at + head.size(), end - at - head.size()));
    messages.push_back(nlohmann::json::parse(out.substr(end + 4, length)));
    at = end + 4 + length;
  }
  return messages;
}

/// An initialize request; encodings: the client's positionEncodings as JSON, or nullptr.
inline nlohmann::json initialize(const char* encodings) {
  nlohmann::json params = {{"capabilities", nlohmann::json::object()}};
  if (encodings)
    params["capabilities"]["general"]["positionEncodings"] = nlohmann::json::parse(encodings);
  return {{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", params}};
}

/// A didOpen of text as file:///w/a.rcl.
inline nlohmann::json open(const std::string& text) {
  return {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/didOpen"},
      {"params",
       {{"textDocument",
         {{"uri", "file:///w/a.rcl"}, {"languageId", "rcl"}, {"version", 1}, {"text", text}}}}}};
}

struct run {
  int status = -1;
  std::vector<nlohmann::json> messages;
};

/// The server's exit status and replies for input, run in a fresh directory.
inline run drive(const std::string& input) {
  testsupport::temp_dir dir;
  testsupport::run_result r = testsupport::run_program({LSP_PATH}, dir.path(), input);
  return {r.exit_status, replies(r.out)};
}

// A session: initialize (with the encodings offered), the messages, then
// shutdown and exit. expected: the replies after initialize's, before shutdown's.
struct session_case {
  const char* name;
  const char* encodings;  // the client's positionEncodings, or nullptr
  std::string text;       // opened as file:///w/a.rcl first, unless empty
  std::vector<const char*> send;
  std::vector<const char*> expected;
};

inline std::string script(const session_case& c) {
  std::string input = frame(initialize(c.encodings));
  input +=
      frame({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", nlohmann::json::object()}});
  if (!c.text.empty()) input += frame(open(c.text));
  for (const char* m : c.send) input += frame_text(m);  // as written: some are not JSON
  input += frame({{"jsonrpc", "2.0"}, {"id", 99}, {"method", "shutdown"}});
  input += frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  return input;
}

inline const char* const DOC = R"("textDocument":{"uri":"file:///w/a.rcl"})";

inline std::string with_doc(const char* format) {
  std::string s = format;
  size_t at = s.find("DOC");
  return s.replace(at, 3, DOC);
}

// Runs each case's session and compares the replies.
inline void expect_sessions(const session_case* cases, size_t count) {
  for (size_t k = 0; k < count; k++) {
    const session_case& c = cases[k];
    SCOPED_TRACE(c.name);
    run r = drive(script(c));
    EXPECT_EQ(r.status, 0);
    // initialize's reply first, shutdown's last.
    ASSERT_GE(r.messages.size(), 2u);
    EXPECT_EQ(r.messages.front()["id"], 0);
    EXPECT_EQ(r.messages.back(),
              nlohmann::json::parse(R"({"jsonrpc":"2.0","id":99,"result":null})"));
    std::vector<nlohmann::json> middle(r.messages.begin() + 1, r.messages.end() - 1);
    ASSERT_EQ(middle.size(), c.expected.size()) << nlohmann::json(middle).dump(1);
    for (size_t i = 0; i < middle.size(); i++) {
      const char* want = c.expected[i];
      if (!want) continue;  // a diagnostic this case is not about
      if (std::string(want).rfind("INVALID_PARAMS ", 0) == 0) {
        EXPECT_EQ(middle[i]["id"], std::stoi(want + 15));
        EXPECT_EQ(middle[i]["error"]["code"], -32602);
        continue;
      }
      EXPECT_EQ(middle[i], nlohmann::json::parse(want)) << middle[i].dump();
    }
  }
}

}  // namespace lsp_client
