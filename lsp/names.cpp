#include "lsp/names.h"

#include <cctype>
#include <functional>
#include <set>

#include "lsp/answers.h"
#include "lsp/workspace.h"
#include "rcb_format.h"
#include "rcl/tokens.h"

namespace lsp {

namespace {

using nlohmann::json;

// LSP's kind of a highlight that is neither read nor written, of a symbol
// that is a variable.
constexpr int HIGHLIGHT_TEXT = 1;
constexpr int SYMBOL_VARIABLE = 13;

// The token at offset, or the one offset stands just behind; nullptr when
// there is none or it is a colon or a number.
const rcl::token* word_at(const rcl::token_walk& walk, size_t offset) {
  const rcl::token* found = nullptr;
  for (size_t i = 0; i + 1 < walk.tokens.size(); i++) {
    const rcl::token& t = walk.tokens[i];
    if (t.start > offset) break;
    if (offset < t.end || (offset == t.end && !found)) found = &t;
  }
  if (found && (found->tok == rcl::TOK_COLON || found->tok == rcl::TOK_NUMBER)) return nullptr;
  return found;
}

const rcl::token* name_at(const rcl::token_walk& walk, size_t offset) {
  const rcl::token* t = word_at(walk, offset);
  return t && t->tok == rcl::TOK_NAME ? t : nullptr;
}

// Calls each(doc, walk) for every open document, then for every RCL file
// of the workspace that is not open, as its text on disk: each file once,
// known by its device and inode (an open document's text wins over the
// disk's), until each returns false.
void for_each_text(const server& s,
                   const std::function<bool(const document&, const rcl::token_walk&)>& each) {
  std::set<file_id> seen;
  for (const auto& [uri, d] : s.documents) {
    // An open document that is no file on disk (not yet saved) is itself.
    file_id id;
    if (identify(path_of(uri), id) && !seen.insert(id).second) continue;
    if (!each(d.doc, d.result.walk)) return;
  }
  walk_workspace(s.roots, seen, [&](const std::string& path, std::string& text) {
    document doc;
    doc.uri = uri_of(path);
    set_text(doc, std::move(text));
    return each(doc, rcl::walk_tokens(doc.text));
  });
}

// Calls add for each place of name in walk while it returns true; returns
// false once it has not.
bool add_places(const document& doc, const rcl::token_walk& walk, const std::string& name,
                const std::function<bool(const document&, const rcl::token&)>& add) {
  for (const rcl::token& t : walk.tokens)
    if (t.tok == rcl::TOK_NAME && t.text == name && !add(doc, t)) return false;
  return true;
}

}  // namespace

json document_highlights(const open_document& d, size_t offset, position_encoding e) {
  const rcl::token_walk& walk = d.result.walk;
  json highlights = json::array();
  const rcl::token* at = word_at(walk, offset);
  if (!at) return highlights;
  position_cursor cursor;
  for (const rcl::token& t : walk.tokens)
    if (t.tok == at->tok && (t.tok != rcl::TOK_NAME || t.text == at->text))
      highlights.push_back(
          {{"range", range_json(d.doc, t.start, t.end, e, cursor)}, {"kind", HIGHLIGHT_TEXT}});
  return highlights;
}

json references(const server& s, const open_document& d, size_t offset, bool& cut) {
  cut = false;
  const rcl::token* at = name_at(d.result.walk, offset);
  if (!at) return nullptr;
  const std::string name = at->text;
  json locations = json::array();
  for_each_text(s, [&](const document& doc, const rcl::token_walk& walk) {
    position_cursor cursor;
    return add_places(doc, walk, name, [&](const document& in, const rcl::token& t) {
      if (locations.size() == MAX_PLACES) return !(cut = true);
      locations.push_back(
          {{"uri", in.uri}, {"range", range_json(in, t.start, t.end, s.encoding, cursor)}});
      return true;
    });
  });
  return locations;
}

json prepare_rename(const open_document& d, size_t offset, position_encoding e) {
  const rcl::token* at = name_at(d.result.walk, offset);
  if (!at) return nullptr;
  return range_json(d.doc, at->start, at->end, e);
}

rename_result rename(const server& s, const open_document& d, size_t offset, std::string new_name,
                     json& edit, std::string& error) {
  edit = nullptr;
  const rcl::token* at = name_at(d.result.walk, offset);
  if (!at) return RENAMED;
  if (new_name.size() >= 2 && new_name.front() == '"' && new_name.back() == '"')
    new_name = new_name.substr(1, new_name.size() - 2);
  if (new_name.find_first_of(std::string("\"\0", 2)) != std::string::npos) {
    error = "A name cannot hold a double quote or a NUL byte.";
    return NAME_REFUSED;
  }
  if (new_name.size() > static_cast<size_t>(RCB_MAX_NAME)) {
    error = "A name has at most " + std::to_string(RCB_MAX_NAME) + " bytes.";
    return NAME_REFUSED;
  }
  const std::string name = at->text;
  const std::string text = written_name(new_name);
  json changes = json::object();
  size_t places = 0;
  bool whole = true;
  for_each_text(s, [&](const document& doc, const rcl::token_walk& walk) {
    position_cursor cursor;
    return whole = add_places(doc, walk, name, [&](const document& in, const rcl::token& t) {
             if (places++ == MAX_PLACES) return false;
             changes[in.uri].push_back(
                 {{"range", range_json(in, t.start, t.end, s.encoding, cursor)},
                  {"newText", text}});
             return true;
           });
  });
  if (!whole) {
    error = "Not renamed: the name has more than " + std::to_string(MAX_PLACES) +
            " places, and a rename must change them all.";
    return TOO_MANY_PLACES;
  }
  edit = {{"changes", std::move(changes)}};
  return RENAMED;
}

json workspace_symbols(const server& s, const std::string& query) {
  std::string wanted = query;
  for (char& c : wanted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  json symbols = json::array();
  for_each_text(s, [&](const document& doc, const rcl::token_walk& walk) {
    if (symbols.size() >= MAX_WORKSPACE_SYMBOLS) return false;
    position_cursor cursor;
    for (const rcl::statement& st : walk.statements) {
      for (size_t i = st.value_first; i < st.value_end; i++) {
        const rcl::token& t = walk.tokens[i];
        if (t.tok != rcl::TOK_NAME || symbols.size() >= MAX_WORKSPACE_SYMBOLS) continue;
        std::string folded = t.text;
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (folded.find(wanted) == std::string::npos) continue;
        symbols.push_back(
            {{"name", written_name(t.text)},
             {"kind", SYMBOL_VARIABLE},
             {"containerName", walk.tokens[st.keyword].text},
             {"location",
              {{"uri", doc.uri}, {"range", range_json(doc, t.start, t.end, s.encoding, cursor)}}}});
      }
    }
    return true;
  });
  return symbols;
}

}  // namespace lsp
