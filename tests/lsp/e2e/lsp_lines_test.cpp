// Lines as the editor counts them: "\n", "\r\n" and a lone "\r" each end
// one, in every range the server sends and every position it is sent; and
// one long line of many findings placed in time linear in its length.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "run_program.h"

namespace {

using lsp_client::expect_sessions;
using lsp_client::frame;
using lsp_client::initialize;
using lsp_client::open;
using lsp_client::session_case;
using lsp_client::with_doc;
using nlohmann::json;

TEST(LanguageServerLines, ALoneCarriageReturnEndsALine) {
  std::vector<std::string> own;  // keeps the texts built below alive
  auto keep = [&own](std::string s) { return own.emplace_back(std::move(s)).c_str(); };
  own.reserve(16);
  const session_case cases[] = {
      {"formatting: the edit ends on the line behind the last \\r, where the client's "
       "text ends",
       nullptr,
       "debug : a\rcheck : b\r",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/formatting","params":{DOC,"options":{"tabSize":2,"insertSpaces":true}}})"))},
       {nullptr,
        R"({"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":2,"character":0}},"newText":"debug          : a\ncheck          : b\n"}]})"}},
      {"range formatting: the whole lines, each ended by a \\r",
       nullptr,
       "debug : a\rthreshold   :  5\rcheck : b\r",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/rangeFormatting","params":{DOC,"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":3}},"options":{"tabSize":2,"insertSpaces":true}}})"))},
       {nullptr,
        R"({"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":1,"character":0},"end":{"line":2,"character":0}},"newText":"threshold      : 5\n"}]})"}},
      {"rename in a file of lone \\r: each place on its own line",
       nullptr,
       "debug : a\rtrace : b a\r",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/rename","params":{DOC,"position":{"line":1,"character":10},"newName":"z"}})"))},
       {nullptr,
        R"({"jsonrpc":"2.0","id":1,"result":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":0,"character":8},"end":{"line":0,"character":9}},"newText":"z"},{"range":{"start":{"line":1,"character":10},"end":{"line":1,"character":11}},"newText":"z"}]}}})"}},
      {"a diagnostic on a line behind a \\r", nullptr, "debug : a\rthreshold : x\r", {}, {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":1,"character":12},"end":{"line":1,"character":13}},"severity":1,"code":"number-expected","source":"rcl","message":"Number expected after \"threshold\"."},{"range":{"start":{"line":1,"character":12},"end":{"line":1,"character":13}},"severity":3,"code":"lints-wait","source":"rcl","message":"Some lints wait for a fix: no duplicate-name or discarded-names warning looks across a statement with an error."}]}})"}},
      {"\\r\\n ends one line, \\r one, \\n one: highlights",
       nullptr,
       "debug : a\r\ntrace : a\rcheck : on\ncollect : a\r\r\n",
       {keep(with_doc(
            R"({"jsonrpc":"2.0","id":1,"method":"textDocument/documentHighlight","params":{DOC,"position":{"line":1,"character":8}}})")),
        keep(with_doc(
            R"({"jsonrpc":"2.0","id":2,"method":"textDocument/foldingRange","params":{DOC}})"))},
       {nullptr,
        R"({"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":0,"character":8},"end":{"line":0,"character":9}},"kind":1},{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}},"kind":1},{"range":{"start":{"line":3,"character":10},"end":{"line":3,"character":11}},"kind":1}]})",
        R"({"jsonrpc":"2.0","id":2,"result":[]})"}},
      {"a change's range counts lone \\r: the name replaced is the one on line 1",
       nullptr,
       "debug : a\rdebug : b\r",
       {R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/a.rcl","version":2},"contentChanges":[{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}},"text":"a"}]}})"},
       {nullptr,
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":2,"diagnostics":[{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}},"severity":2,"code":"duplicate-name","source":"rcl","message":"\"a\" is given to the debug list already, in line 1."}]}})"}},
  };
  expect_sessions(cases, std::size(cases));
}

// How often needle occurs in haystack.
size_t count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size()))
    n++;
  return n;
}

std::string range_text(int64_t from, int64_t to) {
  return "\"range\":" + json{{"start", {{"line", 0}, {"character", from}}},
                             {"end", {{"line", 0}, {"character", to}}}}
                            .dump();
}

// The server given input, then shutdown and exit, under a CPU-time limit
// of 10 s: a server that takes more is killed by SIGXCPU.
testsupport::run_result run_under_cpu_limit(std::string input) {
  input += frame({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "shutdown"}}) +
           frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  testsupport::temp_dir dir;
  return testsupport::run_program({LSP_PATH}, dir.path(), input, [] {
    struct rlimit limit = {10, 15};
    if (setrlimit(RLIMIT_CPU, &limit) != 0) _exit(126);
  });
}

// One line of 4 MiB of blanks and then 32,768 findings: each placed by
// counting from the start of the line, they took minutes of CPU time (far
// longer for the refused symbols, each of which looked through the whole
// text again); placed in one pass, a fifth of a second (two under the
// address sanitizer). The server runs under a CPU-time limit well above
// that and far below the minutes.
TEST(LanguageServerLines, OneLongLineOfManyFindingsIsPlacedInLinearTime) {
  if (testsupport::programs_wrapped()) GTEST_SKIP() << "a wrapper's own time counts in the limit";
  struct long_line_case {
    const char* name;
    const char* item;   // repeated behind "debug :" and the blanks
    const char* code;   // of the finding at every item but the first, or at every item
    size_t findings;    // the item count less this
    size_t highlights;  // of the first item, as the item count less this
    size_t shown;       // of the findings, published
    size_t fixes;       // in the file's fixes
  };
  const size_t blanks = 4u << 20, items = 32768;
  const long_line_case cases[] = {
      {"one name given again and again: a duplicate at each", " a", "duplicate-name", 1, 0, 200,
       items - 1},
      {"a refused symbol at each: the compile's records", " $", "unrecognized-symbol", 0, items,
       100, 0},
  };
  for (const long_line_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "debug :" + std::string(blanks, ' ');
    for (size_t i = 0; i < items; i++) text += c.item;
    const json doc = {{"uri", "file:///w/a.rcl"}};
    std::string input = frame(initialize(nullptr)) + frame(open(text));
    input +=
        frame({{"jsonrpc", "2.0"},
               {"id", 1},
               {"method", "textDocument/documentHighlight"},
               {"params",
                {{"textDocument", doc}, {"position", {{"line", 0}, {"character", 8 + blanks}}}}}});
    // Every fix of the file at once: each repeat's removal placed too.
    input += frame(
        {{"jsonrpc", "2.0"},
         {"id", 2},
         {"method", "textDocument/codeAction"},
         {"params",
          {{"textDocument", doc},
           {"range",
            {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
           {"context", {{"diagnostics", json::array()}, {"only", {"source.fixAll"}}}}}}});
    const testsupport::run_result r = run_under_cpu_limit(input);
    ASSERT_EQ(r.term_signal, 0) << "SIGXCPU, the limit's signal, is " << SIGXCPU;
    EXPECT_EQ(r.exit_status, 0);
    // The diagnostics published are bounded (lsp/shown.h); the highlights
    // and fixes are every one.
    EXPECT_EQ(count(r.out, std::string("\"code\":\"") + c.code + "\""), c.shown);
    EXPECT_EQ(count(r.out, "\"kind\":1"), items - c.highlights);
    EXPECT_EQ(count(r.out, "\"newText\":\"\""), c.fixes);
    // The last item's highlight and removal, placed on the one line.
    const int64_t last = static_cast<int64_t>(8 + blanks + 2 * (items - 1));
    EXPECT_EQ(count(r.out, range_text(last, last + 1)), c.highlights ? 0u : 1u);
    EXPECT_EQ(count(r.out, range_text(last - 1, last + 1)), c.fixes ? 1u : 0u);
  }
}

// An edit of one list on a line of many statements of two lists: the
// edited list's statements are read again each where it stands, and finding
// where each one's line begins must not walk the line back each time.
TEST(LanguageServerLines, AnEditOnOneLongLineOfStatementsTakesLinearTime) {
  if (testsupport::programs_wrapped()) GTEST_SKIP() << "a wrapper's own time counts in the limit";
  std::string text;
  for (int i = 0; text.size() < (4u << 20); i++)
    text += (i % 2 ? "trace : b" : "debug : a") + std::to_string(i) + " ";
  const json doc = {{"uri", "file:///w/a.rcl"}, {"version", 2}};
  std::string input = frame(initialize(nullptr)) + frame(open(text));
  for (int typed = 0; typed < 4; typed++)
    input += frame({{"jsonrpc", "2.0"},
                    {"method", "textDocument/didChange"},
                    {"params",
                     {{"textDocument", doc},
                      {"contentChanges",
                       {{{"range",
                          {{"start", {{"line", 0}, {"character", 9}}},
                           {"end", {{"line", 0}, {"character", typed % 2 ? 10 : 9}}}}},
                         {"text", typed % 2 ? "" : "x"}}}}}}});
  const testsupport::run_result r = run_under_cpu_limit(input);
  ASSERT_EQ(r.term_signal, 0) << "SIGXCPU, the limit's signal, is " << SIGXCPU;
  EXPECT_EQ(r.exit_status, 0);
  // Nothing to say of the text, before the edits or after.
  EXPECT_EQ(count(r.out, "\"diagnostics\":[]"), 1u);
}

}  // namespace
