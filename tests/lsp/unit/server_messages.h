// Messages handed to a server in the test's own process, and its answers as
// JSON: for the tests that drive lsp::server without pipes.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/server.h"

namespace lsp_test {

/// The messages s sends for message, as JSON.
inline std::vector<nlohmann::json> send(lsp::server& s, const nlohmann::json& message) {
  std::vector<std::string> out;
  lsp::handle_message(s, message.dump(), out);
  std::vector<nlohmann::json> replies;
  for (const std::string& m : out) replies.push_back(nlohmann::json::parse(m));
  return replies;
}

/// Sends each request (a method and its params) to s in turn, numbered from
/// 1 as a client numbers them, and gives every message s sends for them.
template <size_t N>
std::vector<nlohmann::json> send_requests(lsp::server& s, const nlohmann::json (&requests)[N]) {
  std::vector<nlohmann::json> all;
  int id = 1;
  for (nlohmann::json r : requests) {
    r["jsonrpc"] = "2.0";
    r["id"] = id++;
    for (const nlohmann::json& reply : send(s, r)) all.push_back(reply);
  }
  return all;
}

/// Initializes s with a client that offers nothing.
inline void initialize(lsp::server& s) {
  send(s, {{"jsonrpc", "2.0"},
           {"id", 0},
           {"method", "initialize"},
           {"params", nlohmann::json::object()}});
}

/// A didOpen of text_document, as given.
inline nlohmann::json did_open(const nlohmann::json& text_document) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params", {{"textDocument", text_document}}}};
}

}  // namespace lsp_test
