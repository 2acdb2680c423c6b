// A didOpen or didChange the server refuses part way (a field missing or of
// the wrong type) leaves no half-made document: either none, or one whose
// answers are those of its text opened whole.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/server.h"
#include "server_messages.h"

namespace {

using lsp_test::did_open;
using lsp_test::send;
using nlohmann::json;

// Every message names this one document, and the server's documents are looked up by the same
// string.
const char* const URI = "file:///w/a.rcl";

lsp::server initialized() {
  lsp::server s;
  lsp_test::initialize(s);
  return s;
}

// The replies to the requests that read a document's lines and tokens.
std::vector<json> answers(lsp::server& s) {
  const json doc = {{"uri", URI}};
  const json at = {{"line", 0}, {"character", 9}};
  const json requests[] = {
      {{"method", "textDocument/selectionRange"},
       {"params", {{"textDocument", doc}, {"positions", json::array({at})}}}},
      {{"method", "textDocument/foldingRange"}, {"params", {{"textDocument", doc}}}},
      {{"method", "textDocument/documentSymbol"}, {"params", {{"textDocument", doc}}}},
      {{"method", "textDocument/hover"}, {"params", {{"textDocument", doc}, {"position", at}}}},
      {{"method", "textDocument/formatting"},
       {"params", {{"textDocument", doc}, {"options", json::object()}}}},
  };
  return lsp_test::send_requests(s, requests);
}

TEST(RefusedMessage, ADidOpenWithoutItsFieldsOpensNothing) {
  // The text is missing, then a number; in the last item the text is good and only the version has
  // the wrong type, so a good text alone must not open the document.
  const json refused[] = {
      {{"uri", URI}, {"languageId", "rcl"}, {"version", 1}},
      {{"uri", URI}, {"languageId", "rcl"}, {"version", 1}, {"text", 7}},
      {{"uri", URI}, {"languageId", "rcl"}, {"version", "one"}, {"text", "debug : a\n"}},
  };
  for (const json& item : refused) {
    SCOPED_TRACE(item.dump());
    // A new server for each item, so that no document from an earlier one can answer.
    lsp::server s = initialized();
    // A didOpen carries no id, so even a refused one gets no error reply, and no diagnostics may
    // be sent for it either.
    EXPECT_TRUE(send(s, did_open(item)).empty());
    EXPECT_EQ(s.documents.count(URI), 0u);
    for (const json& reply : answers(s)) EXPECT_TRUE(reply["result"].is_null()) << reply.dump();
  }
}

// The test does not say how much of the refused message must take effect. It reads the text the
// server holds afterwards and asks that lines, tokens and answers all belong to that text.
TEST(RefusedMessage, ADidChangeRefusedPartWayAnswersForTheTextItLeft) {
  lsp::server edited = initialized();
  send(edited, did_open({{"uri", URI}, {"version", 1}, {"text", "debug : alpha\ntrace : b\n"}}));
  answers(edited);  // the walk of the first text made
  // The range covers "alpha", columns 8 up to but not including 13.
  const json range = {{"start", {{"line", 0}, {"character", 8}}},
                      {"end", {{"line", 0}, {"character", 13}}}};
  // The first change is complete and turns one name into six, which would move the second line
  // from byte 14 to byte 20; the second has no text and is what gets the message refused. Lines or
  // tokens kept from the first text would then no longer fit.
  send(edited, {{"jsonrpc", "2.0"},
                {"method", "textDocument/didChange"},
                {"params",
                 {{"textDocument", {{"uri", URI}, {"version", 2}}},
                  {"contentChanges", json::array({{{"range", range}, {"text", "a b c d e f"}},
                                                  {{"range", range}}})}}}});
  const std::string text = edited.documents.at(URI).doc.text;
  lsp::server whole = initialized();
  send(whole, did_open({{"uri", URI}, {"version", 2}, {"text", text}}));
  EXPECT_EQ(answers(edited), answers(whole));
}

}  // namespace
