// An edit inside one list statement compiles only that list's statements
// again (analyze_edit): after every edit of random edit sequences, what it
// keeps is what a fresh analysis of the whole text gives, field for field.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "corpus_texts.h"
#include "lsp/analysis.h"
#include "lsp/document.h"
#include "random_texts.h"
#include "rcl/token_walk.h"
#include "render_analysis.h"
#include "server_messages.h"

namespace {

// Replaces [start, start + removed) of doc's text with inserted, as a
// didChange does, and gives the edit.
lsp::text_edit edit(lsp::document& doc, size_t start, size_t removed, const std::string& inserted) {
  const lsp::text_edit e = lsp::edit_of(doc.text, start, start + removed, inserted.size());
  lsp::replace_range(doc, start, start + removed, inserted);
  return e;
}

struct edit_case {
  const char* text;
  size_t start;
  size_t removed;
  std::string inserted;
  bool kept;  // only the list's statements compiled again
};

// Which edits only one list needs, and which the whole text.
TEST(EditAnalysis, AnEditInsideOneListsValueCompilesThatListAlone) {
  const edit_case cases[] = {
      // A name typed, taken back, split by a blank, quoted whole.
      {"debug: ab\ntrace: x\ndebug: a\n", 8, 0, "c", true},
      {"debug: ab\ntrace: x\ndebug: a\n", 7, 1, "", true},
      {"debug: ab\ntrace: x\ndebug: a\n", 8, 0, " ", true},
      {"debug: ab\ntrace: x\ndebug: a\n", 7, 2, "\"a b\"", true},
      // A postcondition's names are the precondition list's too.
      {"precondition: a\npostcondition: b\ncheck: c\n", 31, 0, "x", true},
      // Behind the last "none" or "all" of the list before the edit, up
      // to the first behind it; a postcondition "all" sets both lists.
      {"debug: a\ndebug: none\ndebug: b b\ndebug: all\ndebug: c c\n", 29, 0, "x", true},
      {"postcondition: a\nprecondition: b\npostcondition: all\nprecondition: c\n", 66, 0, "c",
       true},
      {"precondition: a\nprecondition: none\npostcondition: a\nprecondition: a b\n", 66, 1, "",
       true},
      // The value becomes another: names, "all", "none".
      {"debug: a b\ndebug: c\n", 7, 3, "all", true},
      {"check: none\ncheck: a\n", 7, 4, "x y", true},
      // A line feed added or taken away: the lines behind move, also
      // those the other lists' lints quote; a NUL byte.
      {"debug: a b\ndebug: c\n", 8, 0, "\n", true},
      {"debug: a\nb\ndebug: c\n", 8, 1, "", true},
      {"debug: a b\ntrace: x\ntrace: x y\ntrace: none\n", 8, 0, "\n\n", true},
      {"trace: x\ndebug: a\nb\ntrace: x\n", 17, 2, "", true},
      {"debug: a\r\nb\ndebug: c\n", 8, 0, "\r", true},
      {"debug: ab\n", 8, 0, std::string("\0", 1), false},
      // The keyword or the colon, or before the first statement.
      {"debug: a\ntrace: b\n", 2, 0, "x", false},
      {"debug: a\ntrace: b\n", 5, 1, "", false},
      {" debug: a\n", 0, 0, "x", false},
      // A keyword typed among the names begins a statement.
      {"debug: a\ntrace: b\n", 8, 0, " check:", false},
      {"debug: a b\n", 9, 1, "trace", false},
      // A literal opened that runs into the next statement, or closed.
      {"debug: a\ntrace: \"b\"\n", 7, 0, "\"", false},
      {"debug: a \"b\"\ntrace: c\n", 9, 1, "", false},
      // The edit reaches into the next statement.
      {"debug: a trace: b\n", 8, 2, "", false},
      // An error comes of it, or was there.
      {"debug: a\n", 8, 0, " 5", false},
      {"debug: a\nthreshold: x\n", 7, 1, "b", false},
      // A number's statement.
      {"threshold: 5\n", 11, 1, "6", false},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.start) + " -" +
                 std::to_string(c.removed) + " +" + c.inserted);
    lsp::document doc;
    lsp::set_text(doc, c.text);
    lsp::analysis a = lsp::analyze(doc.text);
    const lsp::text_edit e = edit(doc, c.start, c.removed, c.inserted);
    EXPECT_EQ(lsp::analyze_edit(a, doc.text, e), c.kept);
    if (c.kept) {
      EXPECT_EQ(lsp_test::render_kept(a), lsp_test::render_kept(lsp::analyze(doc.text)));
    }
  }
}

// Random edits: most inside a name, the others anywhere: across
// statements, keywords and colons typed, literals opened and closed, line
// feeds. After each one analyze_edit keeps, the analysis is a fresh one's;
// after one it refuses, the next starts from a fresh one, most often of
// the text before it when it made an error.
void edit_at_random(const std::string& text, std::mt19937& random, size_t most, int edits,
                    int& kept, int& tried) {
  static const char* const typed[] = {"x", "A",     "_",     " ",   "\"",    ":",    "all",
                                      "b", "none",  "debug", "$",   "7",     "\n",   "\"q r\"",
                                      "a", " c",    "trace", "pre", "\" \"", "post", "  ",
                                      "y", "\"x\"", "e",     "B",   " a",    "c c",  "z"};
  lsp::document doc;
  lsp::set_text(doc, text);
  lsp::analysis a = lsp::analyze(doc.text, most);
  for (int i = 0; i < edits; i++) {
    const size_t size = doc.text.size();
    size_t start = size ? random() % (size + 1) : 0;
    if (random() % 3 != 0) {
      std::vector<const rcl::token*> names;
      const rcl::token_walk walk = rcl::walk_tokens(doc.text);
      for (const rcl::token& t : walk.tokens)
        if (t.tok == rcl::TOK_NAME) names.push_back(&t);
      if (!names.empty()) {
        const rcl::token& t = *names[random() % names.size()];
        start = t.start + random() % (t.end - t.start + 1);
      }
    }
    const size_t removed = std::min<size_t>(random() % 4 == 0 ? random() % 4 : 0, size - start);
    const std::string inserted = removed && random() % 2 ? "" : typed[random() % std::size(typed)];
    const std::string before = doc.text;
    const lsp::text_edit e = edit(doc, start, removed, inserted);
    tried++;
    if (!lsp::analyze_edit(a, doc.text, e, most)) {
      a = lsp::analyze(doc.text, most);
      // Behind an error every edit is made anew: the sequence goes on
      // from the text before it.
      if (a.error_at != SIZE_MAX && random() % 4 != 0) {
        lsp::set_text(doc, before);
        a = lsp::analyze(doc.text, most);
      }
      continue;
    }
    kept++;
    ASSERT_EQ(lsp_test::render_kept(a), lsp_test::render_kept(lsp::analyze(doc.text, most)))
        << doc.text;
  }
}

TEST(EditAnalysis, RandomEditsKeepWhatAFreshAnalysisGives) {
  std::mt19937 random(32);
  int kept = 0, tried = 0;
  for (int round = 0; round < 3000; round++) {
    // Most texts without an error, where an edit may keep the lists.
    std::string text;
    for (int attempt = 0; attempt < 20; attempt++) {
      text.clear();
      for (int part = 0; part < 4; part++) text += lsp_test::random_list_text(random, true);
      if (round % 4 == 0 || lsp::analyze(text).error_at == SIZE_MAX) break;
    }
    // Now and then a bound on the lints that the edits may reach.
    edit_at_random(text, random, round % 5 == 0 ? 3 : SIZE_MAX, 12, kept, tried);
    if (HasFatalFailure()) return;
  }
  // The edits inside one list's value, where the lists' results are kept,
  // came often; the others fell back.
  EXPECT_GT(kept, tried / 5) << kept << " of " << tried;
  EXPECT_LT(kept, tried * 9 / 10);
}

TEST(EditAnalysis, RandomEditsOverTheCorpusKeepWhatAFreshAnalysisGives) {
  const std::vector<lsp_test::named_text> corpus = lsp_test::corpus_texts();
  ASSERT_FALSE(corpus.empty()) << FUZZ_CORPUS;
  std::mt19937 random(33);
  int kept = 0, tried = 0;
  for (const auto& [name, text] : corpus) {
    SCOPED_TRACE(name);
    edit_at_random(text, random, SIZE_MAX, 30, kept, tried);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(kept, 0);
}

}  // namespace

namespace {

// The diagnostics the server holds for its one document, as sent last.
std::string published(const lsp::server& s) { return s.documents.begin()->second.published; }

nlohmann::json position_json(const lsp::document& doc, size_t offset) {
  const lsp::position p = lsp::position_of(doc, offset, lsp::UTF16);
  return {{"line", p.line}, {"character", p.character}};
}

// The server with one document, opened with text at version.
void open(lsp::server& s, const std::string& text, int version) {
  lsp_test::initialize(s);
  lsp_test::send(
      s,
      lsp_test::did_open(
          {{"uri", "file:///e.rcl"}, {"languageId", "rcl"}, {"version", version}, {"text", text}}));
}

// A didChange of the document: [start, end) of mirror's text becomes
// inserted, in UTF-16 positions; or, with whole, the text becomes inserted.
void change(lsp::server& s, lsp::document& mirror, int version, size_t start, size_t end,
            const std::string& inserted, bool whole = false) {
  nlohmann::json c = {{"text", inserted}};
  if (!whole)
    c["range"] = {{"start", position_json(mirror, start)}, {"end", position_json(mirror, end)}};
  lsp_test::send(s, {{"jsonrpc", "2.0"},
                     {"method", "textDocument/didChange"},
                     {"params",
                      {{"textDocument", {{"uri", "file:///e.rcl"}, {"version", version}}},
                       {"contentChanges", {c}}}}});
  if (whole)
    lsp::set_text(mirror, inserted);
  else
    lsp::replace_range(mirror, start, end, inserted);
}

// didChange edits as an editor sends them, in UTF-16 positions over names
// with characters beyond ASCII: after each, the server has published what a
// server that opened the text afresh publishes. An edit that makes an
// error is undone, as a user would, by a change of the whole text.
TEST(EditAnalysis, TheServerPublishesAfterAnEditWhatItWouldForTheWholeText) {
  static const char* const typed[] = {"x", "é", " ",  "\"",  "𝄞",  "b",
                                      "",  "a", " a", "all", "\n", "\r\n  "};
  std::mt19937 random(34);
  std::string text;
  do {
    text.clear();
    for (int part = 0; part < 6; part++) text += lsp_test::random_list_text(random);
  } while (lsp::analyze(text).error_at != SIZE_MAX);
  text += "debug: \"café 𝄞\" zed \"ü\"\ncheck: a b\n";
  lsp::document mirror;
  lsp::set_text(mirror, text);
  lsp::server s;
  open(s, text, 1);
  int errors = 0;
  for (int version = 2; version < 400; version++) {
    // An edit at a token's bounds, or over one.
    const rcl::token_walk walk = rcl::walk_tokens(mirror.text);
    const rcl::token& t = walk.tokens[random() % walk.tokens.size()];
    const size_t start = random() % 2 ? t.start : t.end;
    const size_t end = random() % 3 == 0 ? std::max(start, t.end) : start;
    const std::string before = mirror.text;
    change(s, mirror, version, start, end, typed[random() % std::size(typed)]);
    lsp::server fresh;
    open(fresh, mirror.text, version);
    ASSERT_EQ(published(s), published(fresh)) << mirror.text;
    if (lsp::analyze(mirror.text).error_at == SIZE_MAX) continue;
    errors++;
    change(s, mirror, ++version, 0, 0, before, true);
  }
  EXPECT_GT(errors, 0);
}

}  // namespace
