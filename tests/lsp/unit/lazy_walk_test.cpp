// The token walk is made only when a request needs it: after any number of
// incremental changes, with requests between them, the server answers as one
// that was given the final text whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "server_messages.h"

namespace {

using lsp_test::send;
using nlohmann::json;

const char* const URI = "file:///w/a.rcl";

void start(lsp::server& s, const std::string& text) {
  lsp_test::initialize(s);
  send(s,
       lsp_test::did_open({{"uri", URI}, {"languageId", "rcl"}, {"version", 1}, {"text", text}}));
}

json change(int64_t line, int64_t from, int64_t to, const std::string& text) {
  return {{"range",
           {{"start", {{"line", line}, {"character", from}}},
            {"end", {{"line", line}, {"character", to}}}}},
          {"text", text}};
}

// The answers to every request on the document that needs the walk, at line
// and character.
std::vector<json> answers(lsp::server& s, int64_t line, int64_t character) {
  const json doc = {{"uri", URI}};
  const json at = {{"line", line}, {"character", character}};
  const json range = {{"start", {{"line", 0}, {"character", 0}}},
                      {"end", {{"line", 9}, {"character", 0}}}};
  // Those that may reach another document's walk, or this one's without the
  // document request's path, come first: no earlier request has made a walk.
  const json requests[] = {
      {{"method", "workspace/symbol"}, {"params", {{"query", ""}}}},
      {{"method", "textDocument/rename"},
       {"params", {{"textDocument", doc}, {"position", at}, {"newName", "renamed"}}}},
      {{"method", "textDocument/references"},
       {"params",
        {{"textDocument", doc}, {"position", at}, {"context", {{"includeDeclaration", true}}}}}},
      {{"method", "textDocument/prepareRename"},
       {"params", {{"textDocument", doc}, {"position", at}}}},
      {{"method", "textDocument/documentHighlight"},
       {"params", {{"textDocument", doc}, {"position", at}}}},
      {{"method", "textDocument/foldingRange"}, {"params", {{"textDocument", doc}}}},
      {{"method", "textDocument/selectionRange"},
       {"params", {{"textDocument", doc}, {"positions", json::array({at})}}}},
      {{"method", "textDocument/rangeFormatting"},
       {"params", {{"textDocument", doc}, {"range", range}, {"options", json::object()}}}},
      {{"method", "textDocument/hover"}, {"params", {{"textDocument", doc}, {"position", at}}}},
      {{"method", "textDocument/completion"},
       {"params", {{"textDocument", doc}, {"position", at}}}},
      {{"method", "textDocument/documentSymbol"}, {"params", {{"textDocument", doc}}}},
      {{"method", "textDocument/formatting"},
       {"params", {{"textDocument", doc}, {"options", json::object()}}}},
      {{"method", "textDocument/codeAction"},
       {"params",
        {{"textDocument", doc},
         {"range",
          {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9}, {"character", 0}}}}},
         {"context", {{"diagnostics", json::array()}}}}}},
  };
  return lsp_test::send_requests(s, requests);
}

TEST(LazyWalk, AnswersAfterIncrementalChangesAreThoseOfTheTextOpenedWhole) {
  lsp::server edited;
  start(edited, "precondition: alpha beta\ndebug: all\n");
  // Each change with the requests before it: a walk made for one text must
  // not answer for the next. The third gives a name twice, the fourth leaves
  // a warning: their diagnostics come from the walk; the last text needs none.
  const json changes[] = {
      change(0, 14, 19, "gamma"),
      change(1, 7, 10, "delta\ndebug: none"),
      change(2, 0, 0, "postcondition: gamma\ntrace: beta beta\n"),
      change(0, 12, 13, ""),
      change(0, 12, 12, ":"),
      change(3, 11, 16, ""),
  };
  int version = 2;
  for (const json& c : changes) {
    // Asked before each change, so that the last comes without one after it.
    answers(edited, 0, 16);
    send(edited, {{"jsonrpc", "2.0"},
                  {"method", "textDocument/didChange"},
                  {"params",
                   {{"textDocument", {{"uri", URI}, {"version", version++}}},
                    {"contentChanges", json::array({c})}}}});
  }
  ASSERT_FALSE(edited.documents.at(URI).result.has_walk);
  const std::string text = edited.documents.at(URI).doc.text;
  ASSERT_EQ(text,
            "precondition: gamma beta\ndebug: delta\npostcondition: gamma\ntrace: beta\n"
            "debug: none\n");
  lsp::server whole;
  start(whole, text);
  // The reference is asked twice: its second answers come from a walk made
  // whatever the first request was.
  answers(whole, 0, 0);
  for (int64_t line = 0; line < 5; line++) {
    SCOPED_TRACE(line);
    std::vector<json> got = answers(edited, line, 8);
    EXPECT_EQ(got, answers(whole, line, 8));
    ASSERT_EQ(got.size(), 13u);
    EXPECT_FALSE(got[8]["result"].is_null()) << "a hover on a name or keyword";
  }
}

}  // namespace
