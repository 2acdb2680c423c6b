// Completion as an editor applies it: every item an edit of the word typed
// before the cursor (with a literal's opening quote), one range for all,
// what the client filters by, and the name being typed left out.
#include <gtest/gtest.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_client.h"

namespace {

using nlohmann::json;

using lsp_client::drive;
using lsp_client::frame;
using lsp_client::initialize;
using lsp_client::open;

// LSP's kind of a keyword item.
constexpr int KEYWORD = 14;

struct completion_case {
  const char* name;
  const char* encodings;  // the client's positionEncodings, or nullptr
  std::string text;
  int line, character;                // where completion is asked for
  int edit_line, edit_from, edit_to;  // the range every item replaces
  // The items that are no statement keyword, in order: their new text, and
  // " | " and the filter text where that differs from it.
  std::vector<const char*> items;
  bool keywords;  // the statement keywords are offered too
};

// The reply to a completion request at the case's place.
json complete(const completion_case& c) {
  std::string input = frame(initialize(c.encodings)) + frame(open(c.text));
  input += frame({{"jsonrpc", "2.0"},
                  {"id", 1},
                  {"method", "textDocument/completion"},
                  {"params",
                   {{"textDocument", {{"uri", "file:///w/a.rcl"}}},
                    {"position", {{"line", c.line}, {"character", c.character}}}}}});
  input += frame({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}) +
           frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  for (const json& m : drive(input).messages)
    if (m.contains("id") && m["id"] == 1) return m.at("result");
  ADD_FAILURE() << "no reply to the completion request";
  return json::array();
}

TEST(LanguageServerCompletion, EachItemEditsTheTypedWord) {
  const completion_case cases[] = {
      {"a plain prefix: replaced, and left out; a quoted name filtered by its text",
       nullptr,
       "debug : clo de\ntrace : clo \"Parser\"\n",
       0,
       14,
       0,
       12,
       14,
       {"\"Parser\" | Parser", "clo"},
       true},
      {"a name that also stands elsewhere stays",
       nullptr,
       "debug : clo de\ntrace : clo \"Parser\"\n",
       1,
       11,
       1,
       8,
       11,
       {"all", "none", "\"Parser\" | Parser", "clo", "de"},
       false},
      {"a misspelt keyword being typed is not offered back",
       nullptr,
       "debug : a\nloop_varient",
       1,
       12,
       1,
       0,
       12,
       {"a"},
       true},
      {"the middle of a word: the whole word is replaced",
       nullptr,
       "debug : a\ntrace : deb\n",
       1,
       10,
       1,
       8,
       11,
       {"all", "none", "a"},
       false},
      {"an empty prefix after \": \"",
       nullptr,
       "debug : \ntrace : \"Parser\" x\n",
       0,
       8,
       0,
       8,
       8,
       {"all", "none", "\"Parser\" | Parser", "x"},
       false},
      {"after an opening quote: names only, between quotes, closed",
       nullptr,
       "debug : \"\ntrace : \"Parser\" account\n",
       0,
       9,
       0,
       8,
       9,
       {"\"Parser\"", "\"account\""},
       false},
      {"a quoted prefix that the text behind would close: its names still count",
       nullptr,
       "debug : \"Pa\ntrace : \"Parser\" account\n",
       0,
       11,
       0,
       8,
       11,
       {"\"Parser\"", "\"account\""},
       false},
      {"inside a literal: the whole literal is replaced, and left out",
       nullptr,
       "debug : \"Pars\" \"Parser\"\n",
       0,
       11,
       0,
       8,
       14,
       {"\"Parser\""},
       false},
      {"UTF-16 columns behind a name of non-ASCII characters",
       nullptr,
       "debug : \"\xC3\xA9\xF0\x9F\x98\x80\" \"P\n",
       0,
       16,
       0,
       14,
       16,
       {"\"\xC3\xA9\xF0\x9F\x98\x80\""},
       false},
      {"the same in bytes for a client that counts them",
       R"(["utf-8"])",
       "debug : \"\xC3\xA9\xF0\x9F\x98\x80\" \"P\n",
       0,
       19,
       0,
       17,
       19,
       {"\"\xC3\xA9\xF0\x9F\x98\x80\""},
       false},
      {"a switch's values after its colon",
       nullptr,
       "collect : o",
       0,
       11,
       0,
       10,
       11,
       {"on", "off"},
       false},
  };
  for (const completion_case& c : cases) {
    SCOPED_TRACE(c.name);
    const json items = complete(c);
    const json range = {{"start", {{"line", c.edit_line}, {"character", c.edit_from}}},
                        {"end", {{"line", c.edit_line}, {"character", c.edit_to}}}};
    std::vector<std::string> got;
    bool keywords = false;
    for (const json& item : items) {
      // One range for all: a client takes the word's start from it.
      EXPECT_EQ(item.at("textEdit").at("range"), range) << item.dump();
      const std::string text = item["textEdit"].at("newText");
      EXPECT_EQ(item.at("label"), text);
      // The label filters unless the item says otherwise: Neovim 0.7 takes
      // the word's start only from the items without a filter text.
      const std::string filter = item.value("filterText", text);
      EXPECT_TRUE(!item.contains("filterText") || filter != text) << item.dump();
      if (item.at("kind") == KEYWORD) {
        keywords = true;
        continue;
      }
      got.push_back(filter == text ? text : text + " | " + filter);
    }
    EXPECT_EQ(got, std::vector<std::string>(c.items.begin(), c.items.end()));
    EXPECT_EQ(keywords, c.keywords);
  }
}

}  // namespace
