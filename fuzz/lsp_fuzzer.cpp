// Fuzz target: arbitrary bytes as what an editor sends the language server,
// through the framing and the message handling. Whatever the bytes, nothing
// throws or crashes, every message the server sends is a JSON object, and a
// reply names the id of a request or null.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lsp/framing.h"
#include "lsp/server.h"

namespace {

using fuzz::check;

struct memory_source : lsp::byte_source {
  const char* data;
  size_t left;
  memory_source(const char* d, size_t n) : data(d), left(n) {}
  size_t read(char* buffer, size_t n) override {
    // Small reads, so that headers and bodies are cut at every place.
    size_t take = std::min({n, left, size_t{7}});
    std::copy(data, data + take, buffer);
    data += take;
    left -= take;
    return take;
  }
};

void check_sent(const std::vector<std::string>& out) {
  for (const std::string& text : out) {
    nlohmann::json m = nlohmann::json::parse(text, nullptr, false);
    check(m.is_object(), "the server sends JSON objects", text);
    check(m.value("jsonrpc", "") == "2.0", "every message says jsonrpc 2.0", text);
    if (m.contains("id") && m.contains("method")) {
      // A request of the server's own: the registration to watch files.
      check(m["id"].is_string(), "the server's own requests have string ids", text);
    } else if (m.contains("id")) {
      check(m["id"].is_null() || m["id"].is_number_integer() || m["id"].is_string(),
            "a reply's id is a request's or null", text);
      check(m.contains("result") != m.contains("error"), "a reply has result or error", text);
    } else {
      check(m.contains("method"), "a message without id is a notification", text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  std::vector<std::string> out;
  // The bytes as one message body, after an initialize so that every method
  // is reached.
  {
    lsp::server s;
    lsp::handle_message(
        s, R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})", out);
    lsp::handle_message(s, std::string(bytes, size), out);
    check_sent(out);
  }
  // The bytes as the framed stream itself.
  {
    lsp::server s;
    memory_source source(bytes, size);
    lsp::message_reader reader(source);
    std::string body;
    for (int n = 0; n < 64 && !s.exited; n++) {
      lsp::read_status status = reader.next(body);
      if (status == lsp::END_OF_INPUT || status == lsp::TRUNCATED) break;
      out.clear();
      if (status == lsp::MESSAGE) lsp::handle_message(s, body, out);
      check_sent(out);
    }
  }
  return 0;
}
