// The language server's state and its message handling: one JSON-RPC message
// in, the messages to send back out. Nothing here reads or writes a stream.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/document.h"
#include "lsp/workspace.h"

namespace lsp {

/// A text larger than this is not compiled; a diagnostic says so.
constexpr size_t MAX_DOCUMENT = 16u << 20;

/// An open document and what the server knows of it.
struct open_document {
  document doc;
  analysis result;
  bool too_large = false;  // not compiled; changes wait for a whole new text
  std::string published;   // the diagnostics last sent, as JSON; "" before the first
};

struct server {
  bool initialized = false;  // initialize has been answered
  bool shut_down = false;    // shutdown has been answered
  bool exited = false;       // exit came: the program ends
  position_encoding encoding = UTF16;
  std::map<std::string, open_document> documents;  // by URI
  std::vector<std::string> roots;                  // the workspace's directories
  bool watch_files = false;  // the client takes a registration to watch the RCL files
  bool workspace_read = false;
  // The names in each of the workspace's RCL files, as written.
  std::map<file_id, std::set<std::string>> workspace_names;
};

/// Handles one message body; appends each message to send (a JSON text) to out.
/// The body is taken by value so that a caller can move a large one in, to be
/// freed once it is parsed.
void handle_message(server& s, std::string body, std::vector<std::string>& out);

/// The error reply to a message that could not be read (code: a JSON-RPC
/// error code), with a null id.
std::string error_reply(int code, const std::string& message);

/// The exit status once exit has come or the input has ended: 0 after
/// shutdown, else 1.
int exit_status(const server& s);

}  // namespace lsp
