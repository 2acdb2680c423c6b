#include "lsp/answers.h"

#include <algorithm>
#include <utility>

#include "lsp/keyword_help.h"
#include "rcb_format.h"
#include "rcl/decide.h"
#include "rcl/keywords.h"
#include "rcl/tokens.h"
#include "rclfmt/format.h"

namespace lsp {

namespace {

using nlohmann::json;

// LSP's numbers for kinds of things.
constexpr int SEVERITY_ERROR = 1, SEVERITY_WARNING = 2, SEVERITY_INFORMATION = 3;
constexpr int COMPLETION_VARIABLE = 6, COMPLETION_KEYWORD = 14, COMPLETION_VALUE = 12;
constexpr int SYMBOL_NUMBER = 16, SYMBOL_BOOLEAN = 17, SYMBOL_ARRAY = 18;

}  // namespace

std::string written_name(const std::string& name) {
  return rcb_bare_name(name.data(), name.size()) ? name : "\"" + name + "\"";
}

namespace {

// The records of a compilation that only the settings are wanted of.
class quiet_sink : public rcl::diagnostic_sink {
 public:
  void report(const rcl::diagnostic&) override {}
};

// The token the core names by line and column, or nullptr.
const rcl::token* token_at(const rcl::token_walk& walk, int64_t line, int64_t column) {
  const std::pair<int64_t, int64_t> at{line, column};
  auto t = std::lower_bound(walk.tokens.begin(), walk.tokens.end(), at,
                            [](const rcl::token& x, std::pair<int64_t, int64_t> p) {
                              return std::make_pair(x.line, x.column) < p;
                            });
  return t != walk.tokens.end() && t->line == line && t->column == column ? &*t : nullptr;
}

// Where a completion item goes: over the word typed before the cursor and
// the opening quote of a literal being written, or at the cursor.
struct typed_word {
  size_t start = 0;     // its first byte: a literal's quote
  size_t end = 0;       // the byte behind what an item replaces
  bool quoted = false;  // a literal string is being written
  long before = -1;     // the index of the token before it, or -1
};

// An item that replaces the typed word with text, its label; filter is
// what the client compares the typed text with. The label is the filter
// text when an item gives none, and it gives one only where the two
// differ: Neovim 0.7 takes the word's start from the edits of the items
// without one.
json item(const std::string& text, const std::string& filter, int kind, const json& range) {
  json i = {{"label", text}, {"kind", kind}, {"textEdit", {{"range", range}, {"newText", text}}}};
  if (filter != text) i["filterText"] = filter;
  return i;
}

json keyword_item(const keyword_help& h, int kind, const json& range) {
  json i = item(h.keyword, h.keyword, kind, range);
  i["documentation"] = {{"kind", "markdown"}, {"value", h.text}};
  return i;
}

void add_keywords(json& items, const json& range) {
  int count = 0;
  const keyword_help* help = all_help(count);
  for (int i = 0; i < count; i++)
    if (rcl::begins_statement(help[i].tok))
      items.push_back(keyword_item(help[i], COMPLETION_KEYWORD, range));
}

void add_values(json& items, std::initializer_list<int32_t> toks, const json& range) {
  for (int32_t tok : toks) items.push_back(keyword_item(*help_for(tok), COMPLETION_VALUE, range));
}

// Each name as it must be written there: after an opening quote between
// quotes (a name that could go bare reads back the same), else bare where
// it can; filtered by its own text, so that a bare prefix finds a name
// that needs quotes too.
void add_names(json& items, const std::set<std::string>& names, const typed_word& w,
               const json& range) {
  for (const std::string& name : names) {
    const std::string text = w.quoted ? "\"" + name + "\"" : written_name(name);
    items.push_back(item(text, w.quoted ? text : name, COMPLETION_VARIABLE, range));
  }
}

// The index of the last token that begins before offset, or -1.
long token_before(const rcl::token_walk& walk, size_t offset) {
  long found = -1;
  for (size_t i = 0; i + 1 < walk.tokens.size(); i++) {
    if (walk.tokens[i].start >= offset) break;
    found = static_cast<long>(i);
  }
  return found;
}

// The word completion replaces at offset: the identifier the cursor stands
// in or behind, or the literal string it stands in (from its opening quote
// to its closing one when that is on the cursor's line, else to the
// cursor); none at the cursor elsewhere, and in a literal begun on an
// earlier line (an edit keeps to one line).
typed_word typed_word_at(const document& doc, const rcl::token_walk& walk, size_t offset) {
  typed_word w;
  w.start = w.end = offset;
  w.before = token_before(walk, offset);
  const size_t line = line_of(doc, offset);
  // A literal from start, closed at end or not: the cursor is in it.
  auto in_literal = [&](size_t start, size_t end, bool closed, long before) {
    w.before = before;
    if (line_of(doc, start) != line) return;
    w.start = start;
    w.end = closed && line_of(doc, end) == line ? end : offset;
    w.quoted = true;
  };
  if (w.before >= 0) {
    const rcl::token& t = walk.tokens[static_cast<size_t>(w.before)];
    const bool in_word =
        !t.quoted && t.tok != rcl::TOK_COLON && t.tok != rcl::TOK_NUMBER && offset <= t.end;
    const bool in_quotes = t.quoted && offset < t.end;
    if (in_word || in_quotes) {
      if (in_word) {
        w.start = t.start;
        w.end = t.end;
        w.before--;
      } else {
        in_literal(t.start, t.end, true, w.before - 1);
      }
      return w;
    }
  }
  // A literal the scanner refused, unclosed or too long, that the cursor is in.
  for (const rcl::skipped& s : walk.lexical_errors) {
    if (s.start >= offset) break;
    if (doc.text[s.start] != '"') continue;
    const bool closed = s.end - s.start > 1 && doc.text[s.end - 1] == '"';
    if (offset < s.end || (offset == s.end && !closed))
      in_literal(s.start, s.end, closed, token_before(walk, s.start));
  }
  return w;
}

// The statement the token at index belongs to, or nullptr.
const rcl::statement* statement_of(const rcl::token_walk& walk, size_t index) {
  for (const rcl::statement& st : walk.statements)
    if (st.keyword <= index && index < st.end) return &st;
  return nullptr;
}

std::string list_keyword(int list) { return rcl::LISTS[list].keyword; }

}  // namespace

json range_json(position a, position b) {
  return {{"start", {{"line", a.line}, {"character", a.character}}},
          {"end", {{"line", b.line}, {"character", b.character}}}};
}

json range_json(const document& doc, size_t start, size_t end, position_encoding e,
                position_cursor& cursor) {
  position a = position_of(doc, start, e, cursor);
  return range_json(a, position_of(doc, end, e, cursor));
}

json range_json(const document& doc, size_t start, size_t end, position_encoding e) {
  position_cursor cursor;
  return range_json(doc, start, end, e, cursor);
}

namespace {

// The ranges of the byte pairs [bounds[2k], bounds[2k + 1]), found in one
// pass over the text however the pairs are ordered.
std::vector<json> ranges_json(const document& doc, const std::vector<size_t>& bounds,
                              position_encoding e) {
  const std::vector<position> at = positions_of(doc, bounds, e);
  std::vector<json> ranges;
  ranges.reserve(at.size() / 2);
  for (size_t k = 0; k + 1 < at.size(); k += 2) ranges.push_back(range_json(at[k], at[k + 1]));
  return ranges;
}

json diagnostic_json(const finding& f, json range) {
  return {{"range", std::move(range)},
          {"severity", f.level == LEVEL_ERROR     ? SEVERITY_ERROR
                       : f.level == LEVEL_WARNING ? SEVERITY_WARNING
                                                  : SEVERITY_INFORMATION},
          {"code", f.code},
          {"source", "rcl"},
          {"message", f.message}};
}

}  // namespace

json diagnostics_json(const document& doc, const std::vector<finding>& findings,
                      position_encoding e) {
  // The compile's records come in the order of the text, the lints behind
  // them: the places are found for all at once.
  std::vector<size_t> bounds;
  bounds.reserve(2 * findings.size());
  for (const finding& f : findings) {
    bounds.push_back(f.start);
    bounds.push_back(f.end);
  }
  std::vector<json> ranges = ranges_json(doc, bounds, e);
  json diagnostics = json::array();
  for (size_t i = 0; i < findings.size(); i++)
    diagnostics.push_back(diagnostic_json(findings[i], std::move(ranges[i])));
  return diagnostics;
}

json completion(const open_document& d, size_t offset, const std::set<std::string>& names,
                position_encoding e) {
  const rcl::token_walk& walk = d.result.walk;
  const typed_word w = typed_word_at(d.doc, walk, offset);
  const json range = range_json(d.doc, w.start, w.end, e);
  json items = json::array();
  // The names of the other documents and files, and this one's but the
  // one being typed (unless it stands elsewhere in it too). A literal
  // still open at the end of the cursor's line would swallow the text
  // behind it: its names are read as if it closed at the cursor.
  std::set<std::string> offered = names;
  const bool open_literal = w.quoted && w.end == offset;
  const rcl::token_walk closed =
      open_literal
          ? rcl::walk_tokens(d.doc.text.substr(0, offset) + "\"" + d.doc.text.substr(offset))
          : rcl::token_walk{};
  for (const rcl::token& t : (open_literal ? closed : walk).tokens)
    if (t.tok == rcl::TOK_NAME && (t.start != w.start || w.start == offset)) offered.insert(t.text);
  const long c = w.before;
  if (c < 0) {
    if (!w.quoted) add_keywords(items, range);
    return items;
  }
  const size_t index = static_cast<size_t>(c);
  const rcl::statement* st = statement_of(walk, index);
  const rcl::statement_kind kind =
      st ? rcl::statement_of(walk.tokens[st->keyword].tok) : rcl::NOT_A_STATEMENT;
  bool at_value = st && (index == st->keyword || (st->colon && index == st->keyword + 1));
  const bool in_list = kind == rcl::LIST_STATEMENT;
  if (w.quoted) {
    // A literal is a name: names only, where a list takes them.
    if (in_list) add_names(items, offered, w, range);
  } else if (at_value && in_list) {
    add_values(items, {rcl::TOK_ALL, rcl::TOK_NONE}, range);
    add_names(items, offered, w, range);
  } else if (at_value && kind == rcl::SWITCH_STATEMENT) {
    add_values(items, {rcl::TOK_ON, rcl::TOK_OFF}, range);
  } else if (at_value && kind == rcl::NUMBER_STATEMENT) {
    // A number: nothing to offer.
  } else if (in_list && walk.tokens[index].tok == rcl::TOK_NAME) {
    add_names(items, offered, w, range);
    add_keywords(items, range);
  } else {
    add_keywords(items, range);
  }
  return items;
}

namespace {

// Which statement decided name in each list, and where its keyword
// stands: from the decisions the last analysis kept, or (a test's
// reference) by compiling the text again.
void decide_here(const open_document& d, const std::string& name,
                 rcl::decision (&decided)[RCB_LIST_COUNT], size_t (&keyword_at)[RCB_LIST_COUNT],
                 bool compile_again) {
  const rcl::token_walk& walk = d.result.walk;
  if (!compile_again) {
    // Where the name stands in the text: its tokens' first bytes.
    std::vector<size_t> at;
    for (const rcl::token& t : walk.tokens)
      if (t.tok == rcl::TOK_NAME && t.text == name) at.push_back(t.start);
    rcl::decide_kept(d.result.decisions, at, decided, keyword_at);
    return;
  }
  rcl::settings s;
  quiet_sink quiet;
  rcl::decide_name(d.doc.text, name, s, decided, quiet, rcl::REPORT_EVERY_ERROR);
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    const rcl::token* k = token_at(walk, decided[list].line, decided[list].column);
    keyword_at[list] = k ? k->start : SIZE_MAX;
  }
}

}  // namespace

json hover(const open_document& d, size_t offset, position_encoding e, bool compile_again) {
  const rcl::token_walk& walk = d.result.walk;
  const rcl::token* t = nullptr;
  for (size_t i = 0; i + 1 < walk.tokens.size(); i++) {
    const rcl::token& x = walk.tokens[i];
    if (x.start <= offset && offset < x.end) t = &x;
  }
  if (!t || t->tok == rcl::TOK_COLON || t->tok == rcl::TOK_NUMBER) return nullptr;
  std::string text;
  if (t->tok != rcl::TOK_NAME) {
    const keyword_help* h = help_for(t->tok);
    if (!h) return nullptr;
    text = std::string("**") + h->keyword + "**: " + h->text;
  } else {
    text = "**" + written_name(t->text) + "**";
    if (!d.result.compiled)
      text +=
          " (the file has an error: no RCB file is written; "
          "the statements without an error say)";
    text += "\n";
    bool any = false;
    rcl::decision decided[RCB_LIST_COUNT];
    size_t keyword_at[RCB_LIST_COUNT];
    decide_here(d, t->text, decided, keyword_at, compile_again);
    for (int list = 0; list < RCB_LIST_COUNT; list++) {
      const rcl::decision& dec = decided[list];
      if (!dec.enabled) continue;
      any = true;
      text += "\n- " + list_keyword(list) + (dec.by_all ? ": all" : ": enabled");
      if (keyword_at[list] != SIZE_MAX)
        text += std::string(", by the ") + dec.keyword + " statement in line " +
                std::to_string(position_of(d.doc, keyword_at[list], e).line + 1);
    }
    if (!any) text += "\nNo list enables it.";
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", range_json(d.doc, t->start, t->end, e)}};
}

json document_symbols(const open_document& d, position_encoding e) {
  const rcl::token_walk& walk = d.result.walk;
  json symbols = json::array();
  position_cursor cursor;
  for (const rcl::statement& st : walk.statements) {
    const rcl::token& k = walk.tokens[st.keyword];
    std::string detail;
    for (size_t i = st.value_first; i < st.value_end && detail.size() < 60; i++)
      detail += (detail.empty() ? "" : " ") +
                (walk.tokens[i].quoted ? "\"" + walk.tokens[i].text + "\"" : walk.tokens[i].text);
    const rcl::statement_kind statement = rcl::statement_of(k.tok);
    int kind = statement == rcl::LIST_STATEMENT     ? SYMBOL_ARRAY
               : statement == rcl::NUMBER_STATEMENT ? SYMBOL_NUMBER
                                                    : SYMBOL_BOOLEAN;
    // In the order of the text, for the cursor.
    const position first = position_of(d.doc, k.start, e, cursor);
    const position keyword_end = position_of(d.doc, k.end, e, cursor);
    const position last = position_of(d.doc, walk.tokens[st.end - 1].end, e, cursor);
    json symbol = {{"name", k.text},
                   {"kind", kind},
                   {"range", range_json(first, last)},
                   {"selectionRange", range_json(first, keyword_end)}};
    if (!detail.empty()) symbol["detail"] = detail;
    symbols.push_back(symbol);
  }
  return symbols;
}

namespace {

// Whether only asks for actions of kind: an entry that is kind or a kind it
// belongs to ("source" takes "source.fixAll"). With no only, quick fixes
// are asked for: a source action comes when its kind is named.
bool asked_for(const json& only, const std::string& kind) {
  if (!only.is_array()) return kind == "quickfix";
  for (const json& o : only) {
    if (!o.is_string()) continue;
    const std::string& k = o.get_ref<const std::string&>();
    if (kind == k ||
        (kind.size() > k.size() && kind.compare(0, k.size(), k) == 0 && kind[k.size()] == '.'))
      return true;
  }
  return false;
}

// The fixes of the document as one action, in the order of the text: an
// edit that would overlap one before it is left for the next round.
json fix_all(const open_document& d, const std::vector<finding>& findings, position_encoding e) {
  std::vector<const finding*> fixes;
  for (const finding& f : findings)
    if (f.has_fix) fixes.push_back(&f);
  std::stable_sort(fixes.begin(), fixes.end(), [](const finding* a, const finding* b) {
    return std::make_pair(a->fix_start, a->fix_end) < std::make_pair(b->fix_start, b->fix_end);
  });
  std::vector<const finding*> kept;
  for (const finding* f : fixes) {
    if (!kept.empty()) {
      const finding& last = *kept.back();
      // Two inserts at one place would come in no known order.
      bool same_insert = f->fix_start == f->fix_end && last.fix_start == last.fix_end &&
                         f->fix_start == last.fix_start;
      if (f->fix_start < last.fix_end || same_insert) continue;
    }
    kept.push_back(f);
  }
  if (kept.empty()) return nullptr;
  std::vector<size_t> bounds;
  bounds.reserve(2 * kept.size());
  for (const finding* f : kept) {
    bounds.push_back(f->fix_start);
    bounds.push_back(f->fix_end);
  }
  std::vector<json> ranges = ranges_json(d.doc, bounds, e);
  json edits = json::array();
  for (size_t i = 0; i < kept.size(); i++)
    edits.push_back({{"range", std::move(ranges[i])}, {"newText", kept[i]->fix_text}});
  const std::string n = std::to_string(kept.size());
  return {{"title", kept.size() == 1 ? "Apply the 1 fix of the file"
                                     : "Apply the " + n + " fixes of the file"},
          {"kind", "source.fixAll"},
          {"edit", {{"changes", {{d.doc.uri, std::move(edits)}}}}}};
}

}  // namespace

json code_actions(const open_document& d, size_t start, size_t end, const json& only,
                  position_encoding e) {
  json actions = json::array();
  // Lints left out of the analysis (too many to show) are made for the fixes.
  analysis every;
  if (d.result.lints_left_out) every = analyze(d.doc.text);
  const std::vector<finding>& findings =
      d.result.lints_left_out ? every.findings : d.result.findings;
  if (asked_for(only, "source.fixAll")) {
    json all = fix_all(d, findings, e);
    if (!all.is_null()) actions.push_back(std::move(all));
  }
  if (!asked_for(only, "quickfix")) return actions;
  std::vector<const finding*> fixed;
  std::vector<size_t> bounds;
  for (const finding& f : findings) {
    if (!f.has_fix || f.offer_end < start || f.offer_start > end) continue;
    fixed.push_back(&f);
    for (size_t b : {f.start, f.end, f.fix_start, f.fix_end}) bounds.push_back(b);
  }
  std::vector<json> ranges = ranges_json(d.doc, bounds, e);
  for (size_t i = 0; i < fixed.size(); i++) {
    const finding& f = *fixed[i];
    json edit = {{"range", std::move(ranges[2 * i + 1])}, {"newText", f.fix_text}};
    actions.push_back({{"title", f.fix_title},
                       {"kind", "quickfix"},
                       {"isPreferred", true},
                       {"diagnostics", json::array({diagnostic_json(f, std::move(ranges[2 * i]))})},
                       {"edit", {{"changes", {{d.doc.uri, json::array({edit})}}}}}});
  }
  return actions;
}

std::string formatting_refusal(const open_document& d, position_encoding e) {
  if (d.too_large || d.result.compiled) return "";
  for (const finding& f : d.result.findings) {
    if (f.level != LEVEL_ERROR) continue;
    return "Not formatted: line " + std::to_string(position_of(d.doc, f.start, e).line + 1) +
           " has an error: " + f.message;
  }
  return "";
}

json formatting(const open_document& d, position_encoding e) {
  json edits = json::array();
  if (d.too_large) return edits;
  rclfmt::format_result r = rclfmt::format_rcl(d.doc.text);
  // An unchanged text gives no edit, so formatting twice does not touch the document again.
  if (!r.formatted || r.text == d.doc.text) return edits;
  edits.push_back({{"range", range_json(d.doc, 0, d.doc.text.size(), e)}, {"newText", r.text}});
  return edits;
}

json range_formatting(const open_document& d, size_t start, size_t end, position_encoding e) {
  json edits = json::array();
  // The formatter leaves a text with an error alone, and so does a range of it.
  if (d.too_large || !d.result.compiled) return edits;
  const rcl::token_walk& walk = d.result.walk;
  const std::vector<rcl::statement>& sts = walk.statements;
  auto first_byte = [&walk](const rcl::statement& st) { return walk.tokens[st.keyword].start; };
  auto last_byte = [&walk](const rcl::statement& st) { return walk.tokens[st.end - 1].end; };
  size_t a = 0;
  while (a < sts.size() && last_byte(sts[a]) < start) a++;
  if (a == sts.size() || first_byte(sts[a]) > end) return edits;
  size_t b = a;
  // A range that ends where a statement begins (whole lines selected) does
  // not take it; a cursor there does.
  while (b + 1 < sts.size() &&
         (first_byte(sts[b + 1]) < end || (start == end && first_byte(sts[b + 1]) == end)))
    b++;
  // Whole lines, and every statement that shares one of them: the
  // formatter lays statements out a line each.
  const std::string& text = d.doc.text;
  const std::vector<size_t>& lines = d.doc.line_starts;
  size_t from = 0, to = text.size();
  for (bool grown = true; grown;) {
    grown = false;
    from = lines[line_of(d.doc, first_byte(sts[a]))];
    const size_t next = line_of(d.doc, last_byte(sts[b])) + 1;
    to = next < lines.size() ? lines[next] : text.size();
    if (a > 0 && last_byte(sts[a - 1]) > from) {
      a--;
      grown = true;
    }
    if (b + 1 < sts.size() && first_byte(sts[b + 1]) < to) {
      b++;
      grown = true;
    }
  }
  rclfmt::format_result r = rclfmt::format_rcl(text.substr(from, to - from));
  if (!r.formatted || r.text == text.substr(from, to - from)) return edits;
  edits.push_back({{"range", range_json(d.doc, from, to, e)}, {"newText", r.text}});
  return edits;
}

}  // namespace lsp
