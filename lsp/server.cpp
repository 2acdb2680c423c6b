#include "lsp/server.h"

#include <new>
#include <nlohmann/json.hpp>

#include "lsp/answers.h"
#include "lsp/names.h"
#include "lsp/outline.h"
#include "lsp/request_id.h"
#include "lsp/shown.h"
#include "lsp/workspace.h"
#include "rcl/tokens.h"
#include "velt_version.h"

namespace lsp {

namespace {

using nlohmann::json;

// JSON-RPC's and LSP's error codes.
constexpr int PARSE_ERROR = -32700;
constexpr int INVALID_REQUEST = -32600;
constexpr int METHOD_NOT_FOUND = -32601;
constexpr int INVALID_PARAMS = -32602;
constexpr int INTERNAL_ERROR = -32603;
constexpr int SERVER_NOT_INITIALIZED = -32002;
constexpr int REQUEST_FAILED = -32803;

// LSP's type of a message that warns.
constexpr int MESSAGE_WARNING = 2;

json reply(const json& id, json result) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

json error(const json& id, int code, const std::string& message) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

json notification(const char* method, json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

void send(std::vector<std::string>& out, const json& message) {
  // Replacement characters for bytes that are not UTF-8 (a literal's bytes
  // in a file read from disk): a reply must always go out.
  out.push_back(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The error of a request that ran out of memory. Should even this small
// reply find no memory, the request goes unanswered and the server goes on.
void send_out_of_memory(std::vector<std::string>& out, const json& id) noexcept {
  try {
    send(out, error(id, INTERNAL_ERROR, "The server ran out of memory for this request."));
  } catch (const std::bad_alloc&) {
  }
}

void read_workspace(server& s) {
  if (s.workspace_read) return;
  s.workspace_read = true;
  std::set<file_id> seen;
  walk_workspace(s.roots, seen, [&s](const std::string& path, const std::string& text) {
    file_id id;
    if (!identify(path, id)) return true;
    std::set<std::string>& names = s.workspace_names[id];
    for (const rcl::token& t : rcl::walk_tokens(text).tokens)
      if (t.tok == rcl::TOK_NAME) names.insert(t.text);
    return true;
  });
}

// Makes the walk of every open document, for the requests that read them all.
void ensure_walks(server& s) {
  for (auto& [uri, d] : s.documents) ensure_walk(d.result, d.doc.text);
}

// The names of the workspace's files and of the open documents but asking:
// its own are completion's to offer. An open document's text is taken for
// its file on disk.
std::set<std::string> names_for_completion(server& s, const open_document& asking) {
  read_workspace(s);
  std::set<file_id> open;
  for (const auto& [uri, d] : s.documents) {
    file_id id;
    if (identify(path_of(uri), id)) open.insert(id);
  }
  std::set<std::string> names;
  for (const auto& [id, in_file] : s.workspace_names)
    if (!open.count(id)) names.insert(in_file.begin(), in_file.end());
  ensure_walks(s);
  for (auto& [uri, d] : s.documents) {
    if (&d == &asking) continue;
    for (const rcl::token& t : d.result.walk.tokens)
      if (t.tok == rcl::TOK_NAME) names.insert(t.text);
  }
  return names;
}

void publish(server& s, open_document& d, std::vector<std::string>& out) {
  // Built in place: a text of many findings makes a large array, which a
  // copy into the message would double.
  json message = notification(
      "textDocument/publishDiagnostics",
      {{"uri", d.doc.uri}, {"version", d.doc.version}, {"diagnostics", json::array()}});
  json& diagnostics = message["params"]["diagnostics"];
  if (d.too_large) {
    diagnostics.push_back(
        {{"range", range_json(d.doc, 0, 0, s.encoding)},
         {"severity", 1},
         {"code", "document-too-large"},
         {"source", "rcl"},
         {"message", "The document is larger than " + std::to_string(MAX_DOCUMENT >> 20) +
                         " MiB and is not checked; run veltc --check on the file."}});
  } else {
    diagnostics = diagnostics_json(d.doc, findings_to_show(d.result), s.encoding);
  }
  // Sent again only when they changed: an editor redraws each list it gets.
  std::string sent = diagnostics.dump(-1, ' ', false, json::error_handler_t::replace);
  if (sent == d.published) return;
  d.published = std::move(sent);
  send(out, message);
}

void analyze_document(open_document& d) {
  // The old findings and walk go before the new are made: both at once
  // would double the peak of a large text.
  d.result = analysis{};
  d.too_large = d.doc.text.size() > MAX_DOCUMENT;
  if (d.too_large) {
    // Keep nothing of a text that large: the next whole text replaces it.
    set_text(d.doc, "");
    d.result.has_walk = true;
    return;
  }
  // Only the lints that can be shown are made (lsp/shown.h); a request
  // for every fix makes them all.
  d.result = analyze(d.doc.text, MAX_SHOWN);
}

position position_param(const json& p) {
  return {p.at("line").get<int64_t>(), p.at("character").get<int64_t>()};
}

open_document* find_document(server& s, const json& params) {
  auto it = s.documents.find(params.at("textDocument").at("uri").get<std::string>());
  return it == s.documents.end() ? nullptr : &it->second;
}

// The text of a change or document, moved out of the message: a copy of a
// large text would add its size to the peak.
std::string take_text(json& holder) { return std::move(holder.at("text").get_ref<std::string&>()); }

void did_open(server& s, json& params, std::vector<std::string>& out) {
  json& item = params.at("textDocument");
  // Made whole before it is kept: a field missing or of the wrong type
  // throws, and must leave no document without its text and lines.
  open_document opened;
  opened.doc.uri = item.at("uri").get<std::string>();
  opened.doc.version = item.value("version", 0);
  set_text(opened.doc, take_text(item));
  open_document& d = s.documents[opened.doc.uri] = std::move(opened);
  analyze_document(d);
  publish(s, d, out);
}

// Applies the content changes of a didChange to d's text, and its version.
// Returns the change as one edit when it was one ranged change (edit set).
bool apply_changes(const server& s, open_document& d, json& params, text_edit& edit) {
  const json& changes = params.at("contentChanges");
  bool one_edit = changes.size() == 1 && changes[0].contains("range");
  for (json& change : params.at("contentChanges")) {
    if (!change.contains("range")) {
      set_text(d.doc, take_text(change));
      d.too_large = false;
      continue;
    }
    if (d.too_large) continue;
    size_t start = offset_of(d.doc, position_param(change["range"].at("start")), s.encoding);
    size_t end = offset_of(d.doc, position_param(change["range"].at("end")), s.encoding);
    const std::string& text = change.at("text").get_ref<const std::string&>();
    if (one_edit) {
      start = std::min(start, d.doc.text.size());
      end = std::min(std::max(start, end), d.doc.text.size());
      edit = edit_of(d.doc.text, start, end, text.size());
    }
    replace_range(d.doc, start, end, text);
    if (d.doc.text.size() > MAX_DOCUMENT) {
      d.too_large = true;
      break;
    }
  }
  if (params.at("textDocument").contains("version"))
    d.doc.version = params["textDocument"]["version"].get<int64_t>();
  return one_edit && !d.too_large;
}

void did_change(server& s, json& params, std::vector<std::string>& out) {
  open_document* d = find_document(s, params);
  if (!d) return;
  // The walk of the old text goes before the text changes: a change that
  // makes the text grow copies it, and the old walk beside both copies
  // would be the peak of the session. The rest is kept for an edit that
  // only one list's statements need compiled again (analyze_edit).
  d->result.walk = rcl::token_walk{};
  d->result.has_walk = false;
  text_edit edit;
  bool one_edit = false;
  try {
    one_edit = apply_changes(s, *d, params, edit);
  } catch (...) {
    // The changes before the refused one stay, and what is known of the
    // text must be of that text.
    if (!d->too_large || d->doc.text.size() > MAX_DOCUMENT) analyze_document(*d);
    throw;
  }
  if (one_edit && analyze_edit(d->result, d->doc.text, edit, MAX_SHOWN)) {
    publish(s, *d, out);
    return;
  }
  if (!d->too_large || d->doc.text.size() > MAX_DOCUMENT) analyze_document(*d);
  publish(s, *d, out);
}

void did_close(server& s, const json& params, std::vector<std::string>& out) {
  auto it = s.documents.find(params.at("textDocument").at("uri").get<std::string>());
  if (it == s.documents.end()) return;
  // Its diagnostics go with it.
  send(out, notification("textDocument/publishDiagnostics",
                         {{"uri", it->first}, {"diagnostics", json::array()}}));
  s.documents.erase(it);
}

// The requests on one open document: each answers with its result, given
// the document with its walk made.
size_t offset_param(server& s, open_document& d, const json& params) {
  return offset_of(d.doc, position_param(params.at("position")), s.encoding);
}

// The byte range of the request's "range".
std::pair<size_t, size_t> range_param(server& s, open_document& d, const json& params) {
  const json& range = params.at("range");
  size_t start = offset_of(d.doc, position_param(range.at("start")), s.encoding);
  size_t end = offset_of(d.doc, position_param(range.at("end")), s.encoding);
  return {start, end};
}

json completion_answer(server& s, open_document& d, const json& params) {
  return completion(d, offset_param(s, d, params), names_for_completion(s, d), s.encoding);
}
json hover_answer(server& s, open_document& d, const json& params) {
  return hover(d, offset_param(s, d, params), s.encoding);
}
json symbols_answer(server& s, open_document& d, const json&) {
  return document_symbols(d, s.encoding);
}
json code_action_answer(server& s, open_document& d, const json& params) {
  auto [start, end] = range_param(s, d, params);
  const json only = params.value("context", json::object()).value("only", json());
  return code_actions(d, start, end, only, s.encoding);
}
json formatting_answer(server& s, open_document& d, const json&) {
  return formatting(d, s.encoding);
}
json range_formatting_answer(server& s, open_document& d, const json& params) {
  auto [start, end] = range_param(s, d, params);
  return range_formatting(d, start, end, s.encoding);
}
json folding_answer(server&, open_document& d, const json&) { return folding_ranges(d); }
json selection_answer(server& s, open_document& d, const json& params) {
  std::vector<size_t> offsets;
  for (const json& p : params.at("positions"))
    offsets.push_back(offset_of(d.doc, position_param(p), s.encoding));
  return selection_ranges(d, offsets, s.encoding);
}
json highlight_answer(server& s, open_document& d, const json& params) {
  return document_highlights(d, offset_param(s, d, params), s.encoding);
}
json prepare_rename_answer(server& s, open_document& d, const json& params) {
  return prepare_rename(d, offset_param(s, d, params), s.encoding);
}

// A request on a document: the answer, or null when the server does not
// have it open.
template <json (*answer)(server&, open_document&, const json&)>
void document_request(server& s, const json& id, const json& params,
                      std::vector<std::string>& out) {
  open_document* d = find_document(s, params);
  if (!d) return send(out, reply(id, nullptr));
  ensure_walk(d->result, d->doc.text);
  send(out, reply(id, answer(s, *d, params)));
}

// A formatting that an error keeps from the document answers no edit, and
// a message tells the user why.
template <json (*answer)(server&, open_document&, const json&)>
void formatting_request(server& s, const json& id, const json& params,
                        std::vector<std::string>& out) {
  open_document* d = find_document(s, params);
  json edits = nullptr;
  if (d) {
    ensure_walk(d->result, d->doc.text);
    edits = answer(s, *d, params);
  }
  const std::string why = d && edits.empty() ? formatting_refusal(*d, s.encoding) : "";
  send(out, reply(id, std::move(edits)));
  if (!why.empty())
    send(out, notification("window/showMessage", {{"type", MESSAGE_WARNING}, {"message", why}}));
}

// References are cut at MAX_PLACES, and the client told so.
void references_request(server& s, const json& id, const json& params,
                        std::vector<std::string>& out) {
  open_document* d = find_document(s, params);
  if (!d) return send(out, reply(id, nullptr));
  ensure_walks(s);
  size_t offset = offset_param(s, *d, params);
  bool cut = false;
  send(out, reply(id, references(s, *d, offset, cut)));
  if (cut)
    send(out, notification("window/showMessage",
                           {{"type", MESSAGE_WARNING},
                            {"message", "References: only the first " + std::to_string(MAX_PLACES) +
                                            " places are listed."}}));
}

// A rename answers null off a name, and an error for a name that cannot be
// written or too many places: the editor shows its message.
void rename_request(server& s, const json& id, const json& params, std::vector<std::string>& out) {
  open_document* d = find_document(s, params);
  if (!d) return send(out, reply(id, nullptr));
  ensure_walks(s);
  size_t offset = offset_param(s, *d, params);
  json edit;
  std::string message;
  rename_result r = rename(s, *d, offset, params.at("newName").get<std::string>(), edit, message);
  if (r == NAME_REFUSED) return send(out, error(id, INVALID_PARAMS, message));
  if (r == TOO_MANY_PLACES) return send(out, error(id, REQUEST_FAILED, message));
  send(out, reply(id, edit));
}

void workspace_symbol_request(server& s, const json& id, const json& params,
                              std::vector<std::string>& out) {
  ensure_walks(s);
  send(out, reply(id, workspace_symbols(s, params.value("query", std::string()))));
}

// One request the server answers once initialized: its method, the
// capability that initialize announces for it (its key and its value as
// JSON text; none for a request another one's capability announces), and
// its handler.
struct method_row {
  const char* method;
  const char* capability;
  const char* capability_value;
  void (*handle)(server& s, const json& id, const json& params, std::vector<std::string>& out);
};

const method_row METHODS[] = {
    {"textDocument/completion", "completionProvider", R"({"triggerCharacters":[":"]})",
     document_request<completion_answer>},
    {"textDocument/hover", "hoverProvider", "true", document_request<hover_answer>},
    {"textDocument/documentSymbol", "documentSymbolProvider", "true",
     document_request<symbols_answer>},
    {"textDocument/codeAction", "codeActionProvider",
     R"({"codeActionKinds":["quickfix","source.fixAll"]})", document_request<code_action_answer>},
    {"textDocument/formatting", "documentFormattingProvider", "true",
     formatting_request<formatting_answer>},
    {"textDocument/rangeFormatting", "documentRangeFormattingProvider", "true",
     formatting_request<range_formatting_answer>},
    {"textDocument/foldingRange", "foldingRangeProvider", "true", document_request<folding_answer>},
    {"textDocument/selectionRange", "selectionRangeProvider", "true",
     document_request<selection_answer>},
    {"textDocument/documentHighlight", "documentHighlightProvider", "true",
     document_request<highlight_answer>},
    {"textDocument/references", "referencesProvider", "true", references_request},
    {"textDocument/rename", "renameProvider", R"({"prepareProvider":true})", rename_request},
    {"textDocument/prepareRename", nullptr, nullptr, document_request<prepare_rename_answer>},
    {"workspace/symbol", "workspaceSymbolProvider", "true", workspace_symbol_request},
};

const method_row* method_of(const std::string& method) {
  for (const method_row& row : METHODS)
    if (method == row.method) return &row;
  return nullptr;
}

json initialize_result(server& s, const json& params) {
  s.encoding = UTF16;
  if (params.contains("capabilities")) {
    const json& caps = params["capabilities"];
    if (caps.contains("general") && caps["general"].contains("positionEncodings"))
      for (const json& e : caps["general"]["positionEncodings"])
        if (e == "utf-8") s.encoding = UTF8;
    // Only a client that takes a registration is told to watch the files.
    const json* watch = &caps;
    for (const char* key : {"workspace", "didChangeWatchedFiles", "dynamicRegistration"})
      watch = watch && watch->is_object() && watch->contains(key) ? &watch->at(key) : nullptr;
    s.watch_files = watch && *watch == true;
  }
  if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array()) {
    for (const json& f : params["workspaceFolders"])
      if (f.contains("uri") && f["uri"].is_string()) s.roots.push_back(path_of(f["uri"]));
  } else if (params.contains("rootUri") && params["rootUri"].is_string()) {
    s.roots.push_back(path_of(params["rootUri"]));
  }
  json capabilities = {{"positionEncoding", s.encoding == UTF8 ? "utf-8" : "utf-16"},
                       {"textDocumentSync", {{"openClose", true}, {"change", 2}}}};
  for (const method_row& row : METHODS)
    if (row.capability) capabilities[row.capability] = json::parse(row.capability_value);
  return {{"capabilities", std::move(capabilities)},
          {"serverInfo", {{"name", "rcl-language-server"}, {"version", VELT_VERSION}}}};
}

// Asks the client to tell of changed RCL files on disk, so that completion
// reads the workspace again.
void register_watch(server& s, std::vector<std::string>& out) {
  if (!s.watch_files) return;
  json watchers = json::array({{{"globPattern", "**/*.rcl"}}});
  send(out,
       {{"jsonrpc", "2.0"},
        {"id", "watch-rcl-files"},
        {"method", "client/registerCapability"},
        {"params",
         {{"registrations", json::array({{{"id", "watch-rcl-files"},
                                          {"method", "workspace/didChangeWatchedFiles"},
                                          {"registerOptions", {{"watchers", watchers}}}}})}}}});
}

void handle_request(server& s, const json& id, const std::string& method, const json& params,
                    std::vector<std::string>& out) {
  if (method == "initialize") {
    if (s.initialized) return send(out, error(id, INVALID_REQUEST, "initialize came twice"));
    json result = initialize_result(s, params);
    s.initialized = true;
    return send(out, reply(id, result));
  }
  if (!s.initialized) return send(out, error(id, SERVER_NOT_INITIALIZED, "not initialized"));
  if (s.shut_down) return send(out, error(id, INVALID_REQUEST, "the server is shutting down"));
  if (method == "shutdown") {
    s.shut_down = true;
    return send(out, reply(id, nullptr));
  }
  if (const method_row* row = method_of(method)) return row->handle(s, id, params, out);
  send(out, error(id, METHOD_NOT_FOUND, "unknown method " + method));
}

void handle_notification(server& s, const std::string& method, json& params,
                         std::vector<std::string>& out) {
  if (method == "exit") {
    s.exited = true;
    return;
  }
  if (!s.initialized || s.shut_down) return;
  if (method == "textDocument/didOpen") return did_open(s, params, out);
  if (method == "textDocument/didChange") return did_change(s, params, out);
  if (method == "textDocument/didClose") return did_close(s, params, out);
  if (method == "initialized") return register_watch(s, out);
  if (method == "workspace/didChangeWatchedFiles") {
    // Read again when completion next asks; references and rename read
    // the files each time.
    s.workspace_read = false;
    s.workspace_names.clear();
    return;
  }
  // didSave, $/cancelRequest, and whatever else: nothing to do.
}

}  // namespace

std::string error_reply(int code, const std::string& message) {
  return error(nullptr, code, message).dump();
}

int exit_status(const server& s) { return s.shut_down ? 0 : 1; }

namespace {

// A message the JSON reader refused: when its id is a number too large for
// the reader (1e400), the message is read again with its id as 0, and
// id_text keeps the id as written. Returns false only when no memory is
// left to read it again.
bool read_with_id_as_zero(const std::string& body, json& message, std::string& id_text) {
  size_t length = 0;
  const size_t at = member_at(body, "id", length);
  if (at == std::string::npos || !is_number_text(body.substr(at, length))) return true;
  try {
    std::string again = body;
    again.replace(at, length, "0");
    json read = json::parse(again, nullptr, false);
    if (read.is_discarded()) return true;
    message = std::move(read);
    id_text = body.substr(at, length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

void handle_message(server& s, std::string body, std::vector<std::string>& out) {
  json message;
  try {
    message = json::parse(body, nullptr, false);
  } catch (const std::bad_alloc&) {
    // Its id is not known: the error goes with a null one.
    return send_out_of_memory(out, nullptr);
  }
  // An id no 64-bit integer holds goes back as the client wrote it.
  std::string id_text;
  if (message.is_object() && message.contains("id") && message["id"].is_number_float())
    id_text = member_text(body, "id");
  if (message.is_discarded() && !read_with_id_as_zero(body, message, id_text))
    return send_out_of_memory(out, nullptr);
  // The message's text is in message now: its bytes go before it is compiled.
  std::string().swap(body);
  if (message.is_discarded()) return send(out, error(nullptr, PARSE_ERROR, "not JSON"));
  if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) {
    // A reply to a request of ours (the server sends none) or no message at all.
    if (message.is_object() && message.contains("id") && !message.contains("method")) return;
    return send(out, error(nullptr, INVALID_REQUEST, "not a request or notification"));
  }
  const std::string method = message["method"].get<std::string>();
  json params = message.contains("params") ? std::move(message["params"]) : json::object();
  const bool request = message.contains("id");
  if (request && !message["id"].is_number() && !message["id"].is_string())
    return send(out, error(nullptr, INVALID_REQUEST, "the id is neither a number nor a string"));
  // Such an id is answered as a string of its text, then put back as written.
  const json id = !id_text.empty() ? json(id_text) : request ? message["id"] : json();
  const size_t first_reply = out.size();
  try {
    if (request)
      handle_request(s, id, method, params, out);
    else
      handle_notification(s, method, params, out);
  } catch (const std::bad_alloc&) {
    // What the request had built is freed by now: it fails alone.
    if (request) send_out_of_memory(out, id);
  } catch (const std::exception& e) {
    // Parameters of the wrong shape: a request is answered, a notification dropped.
    try {
      if (request) send(out, error(id, INVALID_PARAMS, std::string("invalid params: ") + e.what()));
    } catch (const std::bad_alloc&) {
      send_out_of_memory(out, id);
    }
  }
  if (!id_text.empty())
    for (size_t i = first_reply; i < out.size(); i++) put_id_text(out[i], id_text);
}

}  // namespace lsp
