// The lints as an editor gets them: behind an error too, each repeated name
// with a fix that removes it, the colon's fix offered on its whole
// statement, and a text of thousands of repeats published as a bounded list
// that is sent again only when it changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp_client.h"

namespace {

using nlohmann::json;

json doc() { return {{"uri", "file:///w/a.rcl"}}; }

json code_action(int id, int line, int character, const json& only = nullptr) {
  json context = {{"diagnostics", json::array()}};
  if (!only.is_null()) context["only"] = only;
  json at = {{"line", line}, {"character", character}};
  return {
      {"jsonrpc", "2.0"},
      {"id", id},
      {"method", "textDocument/codeAction"},
      {"params",
       {{"textDocument", doc()}, {"range", {{"start", at}, {"end", at}}}, {"context", context}}}};
}

json change(int version, const std::string& text) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/didChange"},
          {"params",
           {{"textDocument", {{"uri", "file:///w/a.rcl"}, {"version", version}}},
            {"contentChanges", json::array({json{{"text", text}}})}}}};
}

// The replies to text opened and then messages, between initialize's and
// shutdown's.
std::vector<json> session(const std::string& text, const std::vector<json>& messages) {
  std::string input = lsp_client::frame(lsp_client::initialize(nullptr));
  input += lsp_client::frame(
      {{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  input += lsp_client::frame(lsp_client::open(text));
  for (const json& m : messages) input += lsp_client::frame(m);
  input += lsp_client::frame({{"jsonrpc", "2.0"}, {"id", 99}, {"method", "shutdown"}});
  input += lsp_client::frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  lsp_client::run r = lsp_client::drive(input);
  EXPECT_EQ(r.status, 0);
  if (r.messages.size() < 2) return {};
  return std::vector<json>(r.messages.begin() + 1, r.messages.end() - 1);
}

// Each diagnostic as "line:character code".
std::vector<std::string> codes(const json& publish) {
  std::vector<std::string> out;
  for (const json& d : publish["params"]["diagnostics"])
    out.push_back(std::to_string(d["range"]["start"]["line"].get<int>()) + ":" +
                  std::to_string(d["range"]["start"]["character"].get<int>()) + " " +
                  d["code"].get<std::string>());
  return out;
}

TEST(LanguageServerLints, LintsGoOnBehindAnErrorAndSayWhatWaits) {
  // A typo on line 1 hid every lint after it.
  const std::vector<json> r =
      session("postcondtion : a\ntrace : x y x\ndebug : b\ndebug : none\n", {});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(codes(r[0]), (std::vector<std::string>{"0:0 unexpected-token", "2:8 discarded-names",
                                                   "1:12 duplicate-name"}));
  // Names before the error: a statement behind it may throw them away, once
  // the error is fixed; one information says the lints wait.
  const std::vector<json> w =
      session("trace : x\ndebug : a\npostcondtion : a\ndebug : all\ntrace : x\n", {});
  // (The misspelt keyword is read as a name of the debug list, and the
  // error is the colon after it.)
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(codes(w[0]), (std::vector<std::string>{"2:13 unexpected-token", "2:13 lints-wait"}));
  EXPECT_EQ(w[0]["params"]["diagnostics"][1]["severity"], 3);
  EXPECT_NE(w[0]["params"]["diagnostics"][1]["message"].get<std::string>().find("duplicate-name"),
            std::string::npos);
}

TEST(LanguageServerLints, ARepeatedNameHasAFixThatRemovesIt) {
  const std::string text = "trace : a b a\ntrace : b\ndebug : \"x\" c\n";
  const std::vector<json> r = session(
      text, {code_action(1, 0, 12), code_action(2, 1, 8), code_action(3, 0, 0, {"source.fixAll"})});
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(codes(r[0]), (std::vector<std::string>{"0:12 duplicate-name", "1:8 duplicate-name"}));
  auto edits = [](const json& action) { return action["edit"]["changes"]["file:///w/a.rcl"]; };
  // The name and the blank before it; a statement of that one name, whole.
  ASSERT_EQ(r[1]["result"].size(), 1u);
  EXPECT_EQ(r[1]["result"][0]["title"], "Remove the repeated name");
  EXPECT_EQ(
      edits(r[1]["result"][0]),
      json::parse(
          R"([{"range":{"start":{"line":0,"character":11},"end":{"line":0,"character":13}},"newText":""}])"));
  ASSERT_EQ(r[2]["result"].size(), 1u);
  EXPECT_EQ(
      edits(r[2]["result"][0]),
      json::parse(
          R"([{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":9}},"newText":""}])"));
  // Both in the file's fixes at once.
  ASSERT_EQ(r[3]["result"].size(), 1u);
  EXPECT_EQ(r[3]["result"][0]["kind"], "source.fixAll");
  EXPECT_EQ(edits(r[3]["result"][0]).size(), 2u);
}

TEST(LanguageServerLints, TheColonFixIsOfferedOnTheWholeStatement) {
  // The colon is missing after "threshold": the keyword, the blank and the
  // value each get the fix.
  for (int character : {0, 4, 9, 10, 12}) {
    SCOPED_TRACE(character);
    const std::vector<json> r = session("threshold 100\n", {code_action(1, 0, character)});
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[1]["result"].size(), 1u);
    EXPECT_EQ(r[1]["result"][0]["title"], "Insert \":\" after \"threshold\"");
  }
}

TEST(LanguageServerLints, ManyRepeatsArePublishedBoundedAndOnlyWhenChanged) {
  // 3000 names given twice: 3000 warnings, and an error behind them.
  std::string text;
  for (int i = 0; i < 3000; i++) text += "trace : n" + std::to_string(i) + "\n";
  for (int i = 0; i < 3000; i++) text += "trace : n" + std::to_string(i) + "\n";
  text += "threshold : x\n";
  const std::vector<json> r =
      session(text, {change(2, text + "debug : a a\n"),
                     change(3, text + "debug : a a\n"),
                     {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "shutdown"}}});
  // The open's diagnostics, the first change's, none for the second (the
  // same text), then the request's reply.
  ASSERT_EQ(r.size(), 3u);
  const json& shown = r[0]["params"]["diagnostics"];
  ASSERT_EQ(shown.size(), 201u);
  EXPECT_EQ(shown[0]["code"], "number-expected");  // the errors first
  EXPECT_EQ(shown[1]["code"], "lints-wait");       // names before the error
  EXPECT_EQ(shown[2]["code"], "duplicate-name");
  EXPECT_EQ(shown[200]["code"], "not-shown");
  EXPECT_EQ(shown[200]["message"], "2802 more warnings are not shown.");
  EXPECT_EQ(shown[200]["range"]["start"]["line"], 3198);
  EXPECT_EQ(r[1]["params"]["version"], 2);
  EXPECT_EQ(r[1]["params"]["diagnostics"][200]["message"], "2803 more warnings are not shown.");
  EXPECT_EQ(r[2]["id"], 1);
}

}  // namespace
