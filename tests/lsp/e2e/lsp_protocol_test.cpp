// The language server as an editor drives it: a scripted client writes
// framed messages to the real program's standard input and reads every
// reply from its standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp_client.h"
#include "run_program.h"

namespace {

using nlohmann::json;

using lsp_client::drive;
using lsp_client::frame;
using lsp_client::frame_text;
using lsp_client::initialize;
using lsp_client::open;
using lsp_client::replies;
using lsp_client::run;

using lsp_client::expect_sessions;
using lsp_client::session_case;
using lsp_client::with_doc;

// Each case opens its text, sends its messages and lists the replies in the order they come. A
// nullptr holds the place of the diagnostics that opening the text brings, where the case does not
// spell them out; without it every later reply would be compared with its neighbour. The replies
// are written out whole, so a changed message, code or column in the server shows here. The
// bad-input case has an empty text, and its list starts at once with the first error reply.
TEST(LanguageServer, SessionsGiveTheExpectedReplies) {
  // The diagnostic of postcondtion after a number statement, its quick fix.
  const std::string misspelt = "threshold : 5\npostcondtion : foo\n";
  const char* diag_misspelt =
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":12}},"severity":1,"code":"unexpected-token","source":"rcl","message":"Unexpected token \"postcondtion\"."}]}})";
  // The cases hold bare char pointers, so the strings behind them need an owner that lives until
  // expect_sessions has returned.
  std::vector<std::string> own;  // keeps the texts built below alive
  // Moves a built text into own and gives back a pointer into the stored string. The pointer is
  // good only as long as that string stays where it is.
  auto keep = [&own](std::string s) { return own.emplace_back(std::move(s)).c_str(); };
  // Must come before the first keep. If the vector grew, its strings would move, and the pointer
  // to one short enough to be stored inside its string object would dangle. The 12 texts kept
  // below fit well within 64; raise the number before the cases need more.
  own.reserve(64);
  const session_case cases[] = {
      {"misspelt keyword: diagnostic and quick fix",
       nullptr,
       misspelt,
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/codeAction","params":{DOC,"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}},"context":{"diagnostics":[]}}})"))},
       {diag_misspelt,
        R"({"jsonrpc":"2.0","id":1,"result":[{"title":"Change \"postcondtion\" to \"postcondition\"","kind":"quickfix","isPreferred":true,"diagnostics":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":12}},"severity":1,"code":"unexpected-token","source":"rcl","message":"Unexpected token \"postcondtion\"."}],"edit":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":12}},"newText":"postcondition"}]}}}]})"}},
      {"the fix applied as an incremental change clears the diagnostic",
       nullptr,
       misspelt,
       {R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///w/a.rcl","version":2},"contentChanges":[{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":8}},"text":"i"}]}})"},
       {diag_misspelt,
        R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":2,"diagnostics":[]}})"}},
      {"a misspelt keyword after a list, read as a name: the fix is on the name",
       nullptr,
       "precondition : a\npostcondtion : foo\n",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/codeAction","params":{DOC,"range":{"start":{"line":1,"character":13},"end":{"line":1,"character":14}},"context":{"diagnostics":[]}}})"))},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":1,"character":13},"end":{"line":1,"character":14}},"severity":1,"code":"unexpected-token","source":"rcl","message":"Unexpected token \":\"."},{"range":{"start":{"line":1,"character":13},"end":{"line":1,"character":14}},"severity":3,"code":"lints-wait","source":"rcl","message":"Some lints wait for a fix: no duplicate-name or discarded-names warning looks across a statement with an error."}]}})",
        R"({"jsonrpc":"2.0","id":1,"result":[{"title":"Change \"postcondtion\" to \"postcondition\"","kind":"quickfix","isPreferred":true,"diagnostics":[{"range":{"start":{"line":1,"character":13},"end":{"line":1,"character":14}},"severity":1,"code":"unexpected-token","source":"rcl","message":"Unexpected token \":\"."}],"edit":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":12}},"newText":"postcondition"}]}}}]})"}},
      {"UTF-16 columns: the marker stands under the character",
       nullptr,
       "debug : \"\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\" 12\n",
       {},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":0,"character":15},"end":{"line":0,"character":17}},"severity":1,"code":"unexpected-token","source":"rcl","message":"Unexpected token \"12\"."},{"range":{"start":{"line":0,"character":15},"end":{"line":0,"character":17}},"severity":3,"code":"lints-wait","source":"rcl","message":"Some lints wait for a fix: no duplicate-name or discarded-names warning looks across a statement with an error."}]}})"}},
      {"UTF-8 columns when the client offers them",
       R"(["utf-8","utf-16"])",
       "debug : \"\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\" 12\n",
       {},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":0,"character":19},"end":{"line":0,"character":21}},"severity":1,"code":"unexpected-token","source":"rcl","message":"Unexpected token \"12\"."},{"range":{"start":{"line":0,"character":19},"end":{"line":0,"character":21}},"severity":3,"code":"lints-wait","source":"rcl","message":"Some lints wait for a fix: no duplicate-name or discarded-names warning looks across a statement with an error."}]}})"}},
      {"every error of the file, each token stepped over; a hover says what the rest "
       "gives",
       nullptr,
       "threshold : x\ntrace : a $ b\ncollect : maybe\ndebug : d\n",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{DOC,"position":{"line":3,"character":8}}})"))},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":0,"character":12},"end":{"line":0,"character":13}},"severity":1,"code":"number-expected","source":"rcl","message":"Number expected after \"threshold\"."},{"range":{"start":{"line":1,"character":10},"end":{"line":1,"character":11}},"severity":1,"code":"unrecognized-symbol","source":"rcl","message":"Unrecognized symbol."},{"range":{"start":{"line":2,"character":10},"end":{"line":2,"character":15}},"severity":1,"code":"on-off-expected","source":"rcl","message":"\"on\" or \"off\" expected after \"collect\"."},{"range":{"start":{"line":1,"character":10},"end":{"line":1,"character":11}},"severity":3,"code":"lints-wait","source":"rcl","message":"Some lints wait for a fix: no duplicate-name or discarded-names warning looks across a statement with an error."}]}})",
        R"({"jsonrpc":"2.0","id":1,"result":{"contents":{"kind":"markdown","value":"**d** (the file has an error: no RCB file is written; the statements without an error say)\n\n- debug: enabled, by the debug statement in line 4"},"range":{"start":{"line":3,"character":8},"end":{"line":3,"character":9}}}})"}},
      {"missing colon: a warning and the fix that inserts it",
       nullptr,
       "debug a\n",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/codeAction","params":{DOC,"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":6}},"context":{"diagnostics":[]}}})"))},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":7}},"severity":2,"code":"colon-expected","source":"rcl","message":"\":\" expected after \"debug\" - inserted."}]}})",
        R"({"jsonrpc":"2.0","id":1,"result":[{"title":"Insert \":\" after \"debug\"","kind":"quickfix","isPreferred":true,"diagnostics":[{"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":7}},"severity":2,"code":"colon-expected","source":"rcl","message":"\":\" expected after \"debug\" - inserted."}],"edit":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":0,"character":5},"end":{"line":0,"character":5}},"newText":":"}]}}}]})"}},
      {"lints: a name twice, names thrown away by a later all",
       nullptr,
       "debug : a a\ndebug : all\n",
       {},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":0,"character":10},"end":{"line":0,"character":11}},"severity":2,"code":"duplicate-name","source":"rcl","message":"\"a\" is given to the debug list already, in line 1."},{"range":{"start":{"line":0,"character":8},"end":{"line":0,"character":11}},"severity":2,"code":"discarded-names","source":"rcl","message":"These names are thrown away by \"all\" in line 2."}]}})"}},
      {"lints and a hover name the line an editor shows: a literal's line feed counts",
       nullptr,
       "debug : \"x\ny\" a\ndebug : a\ndebug : all\n",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{DOC,"position":{"line":2,"character":8}}})"))},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":2,"character":8},"end":{"line":2,"character":9}},"severity":2,"code":"duplicate-name","source":"rcl","message":"\"a\" is given to the debug list already, in line 2."},{"range":{"start":{"line":0,"character":8},"end":{"line":1,"character":4}},"severity":2,"code":"discarded-names","source":"rcl","message":"These names are thrown away by \"all\" in line 4."},{"range":{"start":{"line":2,"character":8},"end":{"line":2,"character":9}},"severity":2,"code":"discarded-names","source":"rcl","message":"These names are thrown away by \"all\" in line 4."}]}})",
        R"({"jsonrpc":"2.0","id":1,"result":{"contents":{"kind":"markdown","value":"**a**\n\n- debug: all, by the debug statement in line 4"},"range":{"start":{"line":2,"character":8},"end":{"line":2,"character":9}}}})"}},
      {"a name again in a later statement of the list, until the list is set again",
       nullptr,
       "debug : a\ndebug : b a\ndebug : none\ndebug : a\n",
       {},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":1,"character":10},"end":{"line":1,"character":11}},"severity":2,"code":"duplicate-name","source":"rcl","message":"\"a\" is given to the debug list already, in line 1."},{"range":{"start":{"line":0,"character":8},"end":{"line":0,"character":9}},"severity":2,"code":"discarded-names","source":"rcl","message":"These names are thrown away by \"none\" in line 3."},{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":11}},"severity":2,"code":"discarded-names","source":"rcl","message":"These names are thrown away by \"none\" in line 3."}]}})"}},
      {"a postcondition's copy to the precondition list is no duplicate; its all "
       "throws "
       "the "
       "precondition names away",
       nullptr,
       "postcondition : a\nprecondition : a b\npostcondition : all\n",
       {},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":0,"character":16},"end":{"line":0,"character":17}},"severity":2,"code":"discarded-names","source":"rcl","message":"These names are thrown away by \"all\" in line 3."},{"range":{"start":{"line":1,"character":15},"end":{"line":1,"character":18}},"severity":2,"code":"discarded-names","source":"rcl","message":"These names are thrown away by \"all\" in line 3."}]}})"}},
      {"completion after a switch and after a list keyword",
       nullptr,
       "collect : \ndebug : x\nch",
       {keep(with_doc(
            R"({"jsonrpc":"2.0","id":1,"method":"textDocument/completion","params":{DOC,"position":{"line":0,"character":10}}})")),
        keep(with_doc(
            R"({"jsonrpc":"2.0","id":2,"method":"textDocument/completion","params":{DOC,"position":{"line":1,"character":8}}})"))},
       {nullptr,
        R"({"jsonrpc":"2.0","id":1,"result":[{"label":"on","kind":12,"documentation":{"kind":"markdown","value":"Value of a switch statement: the switch is on."},"textEdit":{"range":{"start":{"line":0,"character":10},"end":{"line":0,"character":10}},"newText":"on"}},{"label":"off","kind":12,"documentation":{"kind":"markdown","value":"Value of a switch statement: the switch is off."},"textEdit":{"range":{"start":{"line":0,"character":10},"end":{"line":0,"character":10}},"newText":"off"}}]})", R"({"jsonrpc":"2.0","id":2,"result":[{"label":"all","kind":12,"documentation":{"kind":"markdown","value":"Value of a list statement: the list stands for every name."},"textEdit":{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":8}},"newText":"all"}},{"label":"none","kind":12,"documentation":{"kind":"markdown","value":"Value of a list statement: the list is emptied and stands for no name."},"textEdit":{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":8}},"newText":"none"}},{"label":"ch","kind":6,"textEdit":{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":8}},"newText":"ch"}},{"label":"x","kind":6,"textEdit":{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":8}},"newText":"x"}}]})"}},
      {"hover on a name: the lists that enable it and the deciding statements",
       nullptr,
       "postcondition : x\ndebug : all\n",
       {keep(with_doc(
            R"({"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{DOC,"position":{"line":0,"character":16}}})")),
        keep(with_doc(
            R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{DOC,"position":{"line":1,"character":1}}})"))},
       {nullptr,
        R"({"jsonrpc":"2.0","id":1,"result":{"contents":{"kind":"markdown","value":"**x**\n\n- precondition: enabled, by the postcondition statement in line 1\n- postcondition: enabled, by the postcondition statement in line 1\n- debug: all, by the debug statement in line 2"},"range":{"start":{"line":0,"character":16},"end":{"line":0,"character":17}}}})",
        R"({"jsonrpc":"2.0","id":2,"result":{"contents":{"kind":"markdown","value":"**debug**: List statement: the routines whose debug instructions run. `all`, `none`, or names that add to the list."},"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":5}}}})"}},
      {"document symbols, one a statement", nullptr, "debug : a \"B\"\nthreshold : 7\n", {keep(with_doc(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/documentSymbol","params":{DOC}})"))}, {nullptr, R"({"jsonrpc":"2.0","id":1,"result":[{"name":"debug","detail":"a \"B\"","kind":18,"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":13}},"selectionRange":{"start":{"line":0,"character":0},"end":{"line":0,"character":5}}},{"name":"threshold","detail":"7","kind":16,"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":13}},"selectionRange":{"start":{"line":1,"character":0},"end":{"line":1,"character":9}}}]})"}},
      {"formatting: one edit with rclfmt's text",
       nullptr,
       "DEBUG a  b\n",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/formatting","params":{DOC,"options":{"tabSize":2,"insertSpaces":true}}})"))},
       {nullptr,
        R"({"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":1,"character":0}},"newText":"debug          : a b\n"}]})"}},
      {"bad input: not JSON, no method, an unknown method, bad params",
       nullptr,
       "",
       {"{oops", R"([1,2])", R"({"jsonrpc":"2.0","id":1,"method":"no/such"})",
        R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":7}})",
        R"({"jsonrpc":"2.0","id":{"x":1},"method":"shutdown"})"},
       {R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"not JSON"}})",
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"not a request or notification"}})",
        R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"unknown method no/such"}})",
        "INVALID_PARAMS 2",
        R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"the id is neither a number nor a string"}})"}},
      {"missing colon before a keyword: the fix goes after the first",
       nullptr,
       "check postcondition: all\n",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/codeAction","params":{DOC,"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":6}},"context":{"diagnostics":[]}}})"))},
       {R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///w/a.rcl","version":1,"diagnostics":[{"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":19}},"severity":2,"code":"colon-expected","source":"rcl","message":"\":\" expected after \"check\" - inserted."}]}})", R"({"jsonrpc":"2.0","id":1,"result":[{"title":"Insert \":\" after \"check\"","kind":"quickfix","isPreferred":true,"diagnostics":[{"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":19}},"severity":2,"code":"colon-expected","source":"rcl","message":"\":\" expected after \"check\" - inserted."}],"edit":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":0,"character":5},"end":{"line":0,"character":5}},"newText":":"}]}}}]})"}},
  };
  // own is still alive here, which the pointers in cases rely on.
  expect_sessions(cases, std::size(cases));
}

// Several requests go to one open document in most cases, and none of them changes it: a rename
// only answers with the edits, so every later request still sees the text as it was opened.
// Positions just behind a word count as on it, as column 17 does for the x at 16 to 17 in the
// highlight case.
TEST(LanguageServer, NavigationAndRangeFormattingGiveTheExpectedReplies) {
  std::vector<std::string> own;  // keeps the texts built below alive
  auto keep = [&own](std::string s) { return own.emplace_back(std::move(s)).c_str(); };
  // Room for the 16 texts kept below, so that no growth of the vector moves a string a case
  // already points to.
  own.reserve(32);
  // Unquoted names are compared without case, quoted ones as written: from x, the highlights take
  // X, "x" and x, but not "X" at column 12. A rename replaces a quoted name with its quotes, 10 to
  // 13 for "a", and adds quotes to a new name that needs them, such as Read Block. Range
  // formatting works on whole lines: column 12 lies in the threshold statement, yet the debug
  // statement on the same line is formatted too. A range that ends at column 0 of a line leaves
  // that line out.
  const session_case cases[] =
      {
          {"folding: a statement wrapped over lines folds; one on a line does not",
           nullptr,
           "debug : a b\n        c d\nthreshold : 5\n",
           {keep(with_doc(
               R"({"jsonrpc":"2.0","id":1,"method":"textDocument/foldingRange","params":{DOC}})"))},
           {nullptr, R"({"jsonrpc":"2.0","id":1,"result":[{"startLine":0,"endLine":1}]})"}},
          {"selection ranges: the token, the names, the statement, the text",
           nullptr,
           "debug : a b\n        c d\nthreshold : 5\n",
           {keep(with_doc(
               R"({"jsonrpc":"2.0","id":1,"method":"textDocument/selectionRange","params":{DOC,"positions":[{"line":1,"character":8},{"line":2,"character":13}]}})"))},
           {nullptr,
            R"({"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}},"parent":{"range":{"start":{"line":0,"character":8},"end":{"line":1,"character":11}},"parent":{"range":{"start":{"line":0,"character":0},"end":{"line":1,"character":11}},"parent":{"range":{"start":{"line":0,"character":0},"end":{"line":3,"character":0}}}}}},{"range":{"start":{"line":2,"character":12},"end":{"line":2,"character":13}},"parent":{"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":13}},"parent":{"range":{"start":{"line":0,"character":0},"end":{"line":3,"character":0}}}}}]})"}},
          {"highlight: one name however written, in UTF-16 columns; one keyword",
           nullptr,
           "debug : \"\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80\" X\ntrace : \"x\" \"X\" x\n",
           {keep(with_doc(
                R"({"jsonrpc":"2.0","id":1,"method":"textDocument/documentHighlight","params":{DOC,"position":{"line":1,"character":17}}})")),
            keep(with_doc(
                R"({"jsonrpc":"2.0","id":2,"method":"textDocument/documentHighlight","params":{DOC,"position":{"line":1,"character":2}}})")),
            keep(with_doc(
                R"({"jsonrpc":"2.0","id":3,"method":"textDocument/documentHighlight","params":{DOC,"position":{"line":0,"character":6}}})"))},
           {nullptr,
            R"({"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":0,"character":15},"end":{"line":0,"character":16}},"kind":1},{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":11}},"kind":1},{"range":{"start":{"line":1,"character":16},"end":{"line":1,"character":17}},"kind":1}]})",
            R"({"jsonrpc":"2.0","id":2,"result":[{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":5}},"kind":1}]})",
            R"({"jsonrpc":"2.0","id":3,"result":[]})"}},
          {"references and rename in the open document; prepareRename only on a name",
           nullptr,
           "debug : a\ntrace : A \"a\" b\n",
           {keep(with_doc(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/references","params":{DOC,"position":{"line":0,"character":9},"context":{"includeDeclaration":true}}})")), keep(with_doc(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/prepareRename","params":{DOC,"position":{"line":1,"character":1}}})")), keep(with_doc(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/prepareRename","params":{DOC,"position":{"line":1,"character":11}}})")), keep(with_doc(R"({"jsonrpc":"2.0","id":4,"method":"textDocument/rename","params":{DOC,"position":{"line":1,"character":8},"newName":"Read Block"}})")),
            keep(with_doc(
                R"({"jsonrpc":"2.0","id":5,"method":"textDocument/rename","params":{DOC,"position":{"line":1,"character":8},"newName":"\"all\""}})")),
            keep(with_doc(
                R"({"jsonrpc":"2.0","id":6,"method":"textDocument/rename","params":{DOC,"position":{"line":1,"character":8},"newName":"x\"y"}})")),
            keep(with_doc(
                R"({"jsonrpc":"2.0","id":7,"method":"textDocument/rename","params":{DOC,"position":{"line":1,"character":1},"newName":"z"}})"))},
           {nullptr,
            R"({"jsonrpc":"2.0","id":1,"result":[{"uri":"file:///w/a.rcl","range":{"start":{"line":0,"character":8},"end":{"line":0,"character":9}}},{"uri":"file:///w/a.rcl","range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}}},{"uri":"file:///w/a.rcl","range":{"start":{"line":1,"character":10},"end":{"line":1,"character":13}}}]})",
            R"({"jsonrpc":"2.0","id":2,"result":null})", R"({"jsonrpc":"2.0","id":3,"result":{"start":{"line":1,"character":10},"end":{"line":1,"character":13}}})", R"({"jsonrpc":"2.0","id":4,"result":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":0,"character":8},"end":{"line":0,"character":9}},"newText":"\"Read Block\""},{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}},"newText":"\"Read Block\""},{"range":{"start":{"line":1,"character":10},"end":{"line":1,"character":13}},"newText":"\"Read Block\""}]}}})",
            R"({"jsonrpc":"2.0","id":5,"result":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":0,"character":8},"end":{"line":0,"character":9}},"newText":"\"all\""},{"range":{"start":{"line":1,"character":8},"end":{"line":1,"character":9}},"newText":"\"all\""},{"range":{"start":{"line":1,"character":10},"end":{"line":1,"character":13}},"newText":"\"all\""}]}}})",
            R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"A name cannot hold a double quote or a NUL byte."}})",
            R"({"jsonrpc":"2.0","id":7,"result":null})"}},
          {"range formatting: the lines of the statements the range touches; whole lines "
           "selected do not take the next",
           nullptr,
           "debug : a threshold : 5\ncollect   :on\ntrace   b\n",
           {keep(with_doc(
                R"({"jsonrpc":"2.0","id":1,"method":"textDocument/rangeFormatting","params":{DOC,"range":{"start":{"line":0,"character":12},"end":{"line":0,"character":12}},"options":{"tabSize":2,"insertSpaces":true}}})")),
            keep(with_doc(
                R"({"jsonrpc":"2.0","id":2,"method":"textDocument/rangeFormatting","params":{DOC,"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":3}},"options":{"tabSize":2,"insertSpaces":true}}})")),
            keep(with_doc(
                R"({"jsonrpc":"2.0","id":3,"method":"textDocument/rangeFormatting","params":{DOC,"range":{"start":{"line":1,"character":0},"end":{"line":2,"character":0}},"options":{"tabSize":2,"insertSpaces":true}}})"))},
           {nullptr,
            R"({"jsonrpc":"2.0","id":1,"result":[{"range":{"start":{"line":0,"character":0},"end":{"line":1,"character":0}},"newText":"debug          : a\nthreshold      : 5\n"}]})",
            R"({"jsonrpc":"2.0","id":2,"result":[{"range":{"start":{"line":2,"character":0},"end":{"line":3,"character":0}},"newText":"trace          : b\n"}]})",
            R"({"jsonrpc":"2.0","id":3,"result":[{"range":{"start":{"line":1,"character":0},"end":{"line":2,"character":0}},"newText":"collect        : on\n"}]})"}},
          {"range formatting leaves a document with an error alone, and says why",
           nullptr,
           "debug   : a\nthreshold : x\n",
           {keep(with_doc(
               R"({"jsonrpc":"2.0","id":1,"method":"textDocument/rangeFormatting","params":{DOC,"range":{"start":{"line":0,"character":0},"end":{"line":0,"character":3}},"options":{"tabSize":2,"insertSpaces":true}}})"))},
           {nullptr, R"({"jsonrpc":"2.0","id":1,"result":[]})",
            R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":2,"message":"Not formatted: line 2 has an error: Number expected after \"threshold\"."}})"}},
      };
  // Must run while own is in scope, since the requests in cases are pointers into it.
  expect_sessions(cases, std::size(cases));
}

TEST(LanguageServer, CodeActionsAndFormattingAnswerAsClientsAsk) {
  std::vector<std::string> own;  // keeps the texts built below alive
  auto keep = [&own](std::string s) { return own.emplace_back(std::move(s)).c_str(); };
  // The helpers below store their texts here as well: the cases keep 14 in all, each request and
  // each built reply counting as one.
  own.reserve(32);
  // A code action request on line 1's missing colon, asking for the kinds in only.
  auto actions = [&keep](int id, const char* only) {
    // A null only leaves the member out of the context altogether, which is how a client asks for
    // no particular kind. Otherwise only is pasted in as it stands, so it must be a JSON array
    // already.
    std::string context = only ? std::string(R"({"diagnostics":[],"only":)") + only + "}"
                               : std::string(R"({"diagnostics":[]})");
    // The text is joined first and handed to with_doc with its DOC mark still in it. The joined
    // string is a temporary that lasts to the end of the full expression, long enough for with_doc
    // to read it and for keep to store the outcome.
    return keep(with_doc(
        (R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"textDocument/codeAction","params":{DOC,"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":6}},"context":)" +
         context + "}}")
            .c_str()));
  };
  const char* const fix_all =
      R"([{"title":"Apply the 3 fixes of the file","kind":"source.fixAll","edit":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":0,"character":5},"end":{"line":0,"character":5}},"newText":":"},{"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":12}},"newText":"postcondition"},{"range":{"start":{"line":2,"character":5},"end":{"line":2,"character":5}},"newText":":"}]}}}])";
  // Only the fix at the place asked for, together with the diagnostic it answers. The two ranges
  // differ: the warning marks the name at 6 to 7, while the colon goes in at 5, directly behind
  // the keyword, as an insertion of empty width.
  const char* const quick_fix =
      R"([{"title":"Insert \":\" after \"debug\"","kind":"quickfix","isPreferred":true,"diagnostics":[{"range":{"start":{"line":0,"character":6},"end":{"line":0,"character":7}},"severity":2,"code":"colon-expected","source":"rcl","message":"\":\" expected after \"debug\" - inserted."}],"edit":{"changes":{"file:///w/a.rcl":[{"range":{"start":{"line":0,"character":5},"end":{"line":0,"character":5}},"newText":":"}]}}}])";
  // Wraps a payload into a whole reply, with value pasted in as JSON text. This lets fix_all serve
  // ids 1 and 2, and quick_fix ids 3 and 4.
  auto result = [&keep](int id, const char* value) {
    return keep(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" + value + "}");
  };
  const session_case cases[] = {
      {"source.fixAll: every fix of the file in one edit, and no quick fix; "
       "source takes it; quickfix alone, or no only, the quick fixes; another kind nothing",
       nullptr,
       "debug a\npostcondtion : x\ntrace b\n",
       {actions(1, R"(["source.fixAll"])"), actions(2, R"(["source"])"),
        actions(3, R"(["quickfix"])"), actions(4, nullptr),
        actions(5, R"(["refactor","source.organizeImports"])")},
       {nullptr, result(1, fix_all), result(2, fix_all), result(3, quick_fix), result(4, quick_fix),
        result(5, "[]")}},
      {"source.fixAll of a file with no fix: no action",
       nullptr,
       "debug : a\n",
       {actions(1, R"(["source.fixAll"])")},
       {nullptr, result(1, "[]")}},
      {"formatting a file with an error: no edit, and a message names the editor's line",
       nullptr,
       "debug : \"a\nb\"\nthreshold : x\n",
       {keep(with_doc(
           R"({"jsonrpc":"2.0","id":1,"method":"textDocument/formatting","params":{DOC,"options":{"tabSize":2,"insertSpaces":true}}})"))},
       {nullptr, result(1, "[]"),
        R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":2,"message":"Not formatted: line 3 has an error: Number expected after \"threshold\"."}})"}},
  };
  // Compares every session while the texts kept in own still exist.
  expect_sessions(cases, std::size(cases));
}

// Applies a text document's edits to text (ASCII: a character is a byte),
// failing when two of them overlap.
std::string apply_edits(const std::string& text, const json& edits) {
  // The offset at which each line begins. The first begins at 0, each further one right behind a
  // line feed: "debug a\ntrace b\n" gives 0, 8 and 16. The last entry equals the text's size, so
  // an edit that ends on the empty line behind the final line feed has an offset too. Only a line
  // feed ends a line here.
  std::vector<size_t> line_starts = {0};
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n') line_starts.push_back(i + 1);
  auto offset = [&](const json& p) {
    return line_starts.at(p.at("line").get<size_t>()) + p.at("character").get<size_t>();
  };
  // Each entry is the start and end offset of one edit and its new text, in the order of the
  // reply. All offsets are worked out against the unchanged text, before the first replacement.
  std::vector<std::pair<std::pair<size_t, size_t>, std::string>> cuts;
  for (const json& e : edits)
    cuts.push_back({{offset(e["range"]["start"]), offset(e["range"]["end"])}, e["newText"]});
  // The copy is edited, while the offsets go on meaning places in text.
  std::string out = text;
  // Runs from the last edit to the first, so that a replacement shifts only what lies behind it
  // and the offsets still to come stay right. Front to back, a colon inserted at 5 would put every
  // later edit off by one. Testing before the decrement ends the loop at 0 and skips it when there
  // is no edit, though i is unsigned.
  for (size_t i = cuts.size(); i-- > 0;) {
    // The first edit has none before it. For the others, the edit before must end at or before
    // this one's start: touching edits pass, and edits out of text order fail as overlapping ones
    // do. The expectation records the failure and the loop goes on.
    if (i > 0) {
      EXPECT_LE(cuts[i - 1].first.second, cuts[i].first.first) << "edits overlap";
    }
    // The second argument is a length, not an end: end less start, which is 0 for an insertion.
    out.replace(cuts[i].first.first, cuts[i].first.second - cuts[i].first.first, cuts[i].second);
  }
  return out;
}

// Applies the server's own fix of the whole file and asks again: the fixed text must have no
// diagnostic and no fix left. This catches fixes that overlap, land in the wrong column or bring a
// new finding with them, which a comparison of single replies could miss.
TEST(LanguageServer, FixAllLeavesNothingToFix) {
  // Each statement of a hundred needs a colon or a keyword's spelling.
  std::string text;
  // Each round gives three lines and three fixes: a colon behind debug, the spelling of
  // precondtion and a colon behind trace. A hundred rounds make the 300 of the title below.
  for (int i = 0; i < 100; i++) {
    const std::string n = std::to_string(i);
    // The number keeps the names of a list apart. The same name given twice to one list would be a
    // duplicate-name warning, and the empty diagnostics expected at the end would not come.
    text += "debug a" + n + "\nprecondtion : b" + n + "\ntrace c" + n + " d" + n + "\n";
  }
  // The range is empty and at the very start of the file, yet the answer must hold the fixes of
  // all 300 lines: source.fixAll goes by the file, not by the range.
  const json ask = {
      {"jsonrpc", "2.0"},
      {"id", 1},
      {"method", "textDocument/codeAction"},
      {"params",
       {{"textDocument", {{"uri", "file:///w/a.rcl"}}},
        {"range",
         {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
        {"context", {{"diagnostics", json::array()}, {"only", {"source.fixAll"}}}}}}};
  // Opens a text, asks for the fixes and ends the server properly. Four messages come back, in
  // this order: the reply to initialize, the diagnostics of the opened text, the answer to ask,
  // the reply to shutdown. The exit notification has none. Both sessions below index their
  // messages by this order.
  auto session = [&ask](const std::string& t) {
    return drive(frame(initialize(nullptr)) + frame(open(t)) + frame(ask) +
                 frame({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "shutdown"}}) +
                 frame({{"jsonrpc", "2.0"}, {"method", "exit"}}));
  };
  run r = session(text);
  // Stops the test here if a message is missing, because the lines below index into the list.
  ASSERT_EQ(r.messages.size(), 4u);
  const json& result = r.messages[2]["result"];
  // One action carries all the edits. Were the reply an error, the missing result would read as
  // null, whose size is 0, and the test would stop here with the reason shown.
  ASSERT_EQ(result.size(), 1u) << result.dump();
  EXPECT_EQ(result[0]["title"], "Apply the 300 fixes of the file");
  // The edits are applied as a client would apply them, with apply_edits also checking their order
  // and that none overlaps another.
  const std::string fixed = apply_edits(text, result[0]["edit"]["changes"]["file:///w/a.rcl"]);
  // The first round and the start of the second: 10 + 18 + 13 + 10 = 51 characters, line feeds
  // included. An inserted colon stands directly behind its keyword, so it reads "debug: a0", while
  // the colon that was there already keeps the blank before it.
  EXPECT_EQ(fixed.substr(0, 51), "debug: a0\nprecondition : b0\ntrace: c0 d0\ndebug: a1\n");
  // The same request in a new session, this time on the fixed text.
  run again = session(fixed);
  ASSERT_EQ(again.messages.size(), 4u);
  // An empty array is asked for, which a missing member would not satisfy: it would read as null,
  // and null does not equal an empty array. So the server must publish diagnostics for a text
  // without findings too.
  EXPECT_EQ(again.messages[1]["params"]["diagnostics"], json::array()) << again.messages[1].dump();
  EXPECT_EQ(again.messages[2]["result"], json::array());
}

// Covers what the server promises before any document is open. The client offers UTF-8 alone, and
// the server must take it up and say so; otherwise the two sides would count the columns of
// non-ASCII text differently.
TEST(LanguageServer, InitializeAnswersWithTheCapabilitiesAndEncoding) {
  run r = drive(frame(initialize(R"(["utf-8"])")) +
                frame({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "shutdown"}}) +
                frame({{"jsonrpc", "2.0"}, {"method", "exit"}}));
  EXPECT_EQ(r.status, 0);
  // The replies to initialize and shutdown, and nothing else: no document is opened, and exit is a
  // notification.
  ASSERT_EQ(r.messages.size(), 2u);
  const json& caps = r.messages[0]["result"]["capabilities"];
  EXPECT_EQ(caps["positionEncoding"], "utf-8");
  // The protocol's number for incremental sync: the client may send a range and its new text
  // instead of the whole document, as the sessions with a didChange do.
  EXPECT_EQ(caps["textDocumentSync"]["change"], 2);
  // Asks only that each member is there, since a provider may be given as true or as an object of
  // options. The two whose options matter to clients are compared in full below.
  for (const char* provider :
       {"hoverProvider", "documentSymbolProvider", "documentFormattingProvider",
        "completionProvider", "codeActionProvider", "documentRangeFormattingProvider",
        "foldingRangeProvider", "selectionRangeProvider", "documentHighlightProvider",
        "referencesProvider", "renameProvider", "workspaceSymbolProvider"})
    EXPECT_TRUE(caps.contains(provider)) << provider;
  // Compared as an array, so the order counts as well. These are the two kinds the code action
  // tests above get back.
  EXPECT_EQ(caps["codeActionProvider"]["codeActionKinds"], json({"quickfix", "source.fixAll"}));
  // A client that reads an empty object as no completion (ALE) still sees it;
  // the colon brings the values that follow a keyword.
  EXPECT_EQ(caps["completionProvider"], json::parse(R"({"triggerCharacters":[":"]})"));
}

// Drives the server through its start and end, and through frames it cannot use. No case opens a
// document, so no diagnostics come between the replies, and every message compared here answers
// something and carries an id.
TEST(LanguageServer, LifecycleAndBadFramesNeverEndTheServer) {
  struct lifecycle_case {
    const char* name;
    // The raw bytes for standard input, so that a case can hold a broken header as well as framed
    // messages.
    std::string input;
    // The exit status: 0 when a shutdown came before the exit, 1 when exit comes without one or
    // the input simply ends.
    int status;
    std::vector<const char*> expected;  // each reply's id and error code, "ID CODE" or "ID ok"
  };
  // The three messages the cases are put together from have ids of their own, 9 here and 3 for the
  // hover, with 0 for initialize. The expected lists tell the replies apart by them.
  const std::string shutdown = frame({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "shutdown"}});
  const std::string exit = frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  // The document it names is opened by none of the cases. Between initialize and shutdown that is
  // no error, and the reply is an ordinary one; outside them the state of the server decides, and
  // the same message is refused with one of two codes.
  const std::string hover = frame(json::parse(
      R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///n.rcl"},"position":{"line":0,"character":0}}})"));
  // A request too early gets -32002 and one after shutdown -32600, and in both cases the server
  // goes on to the messages behind it. A header without a length gets -32700 with a null id, as no
  // request can be named, and reading resumes at the next header. In the oversized case only 1000
  // of the announced 200000000 bytes follow, so the input ends inside the skipped body: no reply,
  // and status 1.
  const lifecycle_case cases[] = {
      {"a request before initialize",
       hover + frame(initialize(nullptr)) + shutdown + exit,
       0,
       {"3 -32002", "0 ok", "9 ok"}},
      {"exit without shutdown", frame(initialize(nullptr)) + exit, 1, {"0 ok"}},
      {"the input ends without exit", frame(initialize(nullptr)), 1, {"0 ok"}},
      {"a request after shutdown",
       frame(initialize(nullptr)) + shutdown + hover + exit,
       0,
       {"0 ok", "9 ok", "3 -32600"}},
      {"a header without Content-Length, then a good message",
       "X-Other: 1\r\n\r\n" + frame(initialize(nullptr)) + shutdown + exit,
       0,
       {"null -32700", "0 ok", "9 ok"}},
      {"a message larger than the server reads is skipped",
       "Content-Length: 200000000\r\n\r\n" + std::string(1000, ' '),
       1,
       {}},
      {"a document the server does not have",
       frame(initialize(nullptr)) + hover + shutdown + exit,
       0,
       {"0 ok", "3 ok", "9 ok"}},
  };
  for (const lifecycle_case& c : cases) {
    SCOPED_TRACE(c.name);
    run r = drive(c.input);
    EXPECT_EQ(r.status, c.status);
    // The counts must agree before the loop uses one index for both lists. A difference ends the
    // whole test, the later cases included, and prints every message received.
    ASSERT_EQ(r.messages.size(), c.expected.size()) << json(r.messages).dump(1);
    for (size_t i = 0; i < r.messages.size(); i++) {
      const json& m = r.messages[i];
      // dump() writes the id as JSON, so a number gives 3 and a null id gives the word null, the
      // spelling used in the expected lists. A reply without an error member counts as ok,
      // whatever its result is.
      std::string got = m["id"].dump() + " " +
                        (m.contains("error") ? m["error"]["code"].dump() : std::string("ok"));
      EXPECT_EQ(got, c.expected[i]);
    }
  }
}

// Requests made in one open document must also find the names in files that were never opened. The
// folder holds one file for each rule: a.rcl is open with another text, b.rcl is on disk only, and
// the two others must not turn up.
TEST(LanguageServer, ReferencesRenameAndSymbolsReachTheWorkspaceFiles) {
  // a.rcl is open with a text of its own: its text on disk does not count.
  // .old/ is a dot directory, c.txt no RCL file: neither is read.
  testsupport::temp_dir dir;
  ASSERT_TRUE(testsupport::write_file(dir.file("a.rcl"), "debug : a\ndebug : a\n"));
  ASSERT_TRUE(testsupport::write_file(dir.file("b.rcl"), "trace : x\n  \"a\" A\n"));
  // The directory has to exist before the file in it can be written.
  ASSERT_EQ(mkdir(dir.file(".old").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::write_file(dir.file(".old/d.rcl"), "trace : a\n"));
  ASSERT_TRUE(testsupport::write_file(dir.file("c.txt"), "trace : a\n"));
  // The path starts with a slash, which gives the usual three slashes of a file URI. All URIs of
  // the requests and the expected replies are built from this one string, so the server must give
  // them back in the same spelling.
  const std::string root = "file://" + dir.path();
  // The ordinary initialize is extended by two members. Indexing a JSON object that can be changed
  // creates what is not there yet, so the nested capability needs no building up by hand.
  json init = initialize(nullptr);
  init["params"]["rootUri"] = root;
  // Without this offer the server has no leave to register the file watcher, and the registration
  // expected as the second message would not be due.
  init["params"]["capabilities"]["workspace"]["didChangeWatchedFiles"]["dynamicRegistration"] =
      true;
  // The open message is pointed at the a.rcl of the temporary folder, so that the open text and
  // the file on disk are one document to the server.
  json open_a = open("precondition : a\n");
  open_a["params"]["textDocument"]["uri"] = root + "/a.rcl";
  const json doc = {{"uri", root + "/a.rcl"}};
  // On the name: "precondition" has 12 letters and " : " three more, which makes column 15.
  const json at = {{"line", 0}, {"character", 15}};
  // The whole conversation is written in advance, so the client's answer to the registration
  // stands in the input before the server has asked. It works because the id of that request is
  // fixed. The document must be opened before the requests below, which are about its text.
  std::string input =
      frame(init) +
      frame({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}}) +
      frame({{"jsonrpc", "2.0"}, {"id", "watch-rcl-files"}, {"result", nullptr}}) + frame(open_a);
  input += frame(
      {{"jsonrpc", "2.0"},
       {"id", 1},
       {"method", "textDocument/references"},
       {"params",
        {{"textDocument", doc}, {"position", at}, {"context", {{"includeDeclaration", true}}}}}});
  // Needs no quotes as a new name, so the edits are expected to hold b2 as it stands, even where
  // the old name was quoted.
  input += frame({{"jsonrpc", "2.0"},
                  {"id", 2},
                  {"method", "textDocument/rename"},
                  {"params", {{"textDocument", doc}, {"position", at}, {"newName", "b2"}}}});
  // The query is a capital letter while the symbols found are named a: the search does not go by
  // case.
  input += frame({{"jsonrpc", "2.0"},
                  {"id", 3},
                  {"method", "workspace/symbol"},
                  {"params", {{"query", "A"}}}});
  input += frame({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "shutdown"}}) +
           frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  testsupport::run_result r = testsupport::run_program({LSP_PATH}, dir.path(), input);
  EXPECT_EQ(r.exit_status, 0);
  std::vector<json> m = replies(r.out);
  // In order: the reply to initialize, the registration, the diagnostics of the opened a.rcl, the
  // replies to ids 1, 2 and 3, and the one to shutdown. The checks below rely on these places,
  // with the three replies at 3, 4 and 5.
  ASSERT_EQ(m.size(), 7u) << json(m).dump(1);
  // The registration comes once initialized has: the client offered it.
  EXPECT_EQ(
      m[1],
      json::parse(
          R"({"jsonrpc":"2.0","id":"watch-rcl-files","method":"client/registerCapability","params":{"registrations":[{"id":"watch-rcl-files","method":"workspace/didChangeWatchedFiles","registerOptions":{"watchers":[{"globPattern":"**/*.rcl"}]}}]}})"));
  // A range within one line, its end exclusive, as every place found here lies on a single line.
  auto range = [](int line, int from, int to) {
    return json{{"start", {{"line", line}, {"character", from}}},
                {"end", {{"line", line}, {"character", to}}}};
  };
  const std::string a = root + "/a.rcl", b = root + "/b.rcl";
  // The array comparison fixes the order too: the open document first, then b.rcl, each in text
  // order. The extra parentheses keep the commas inside the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(m[3]["result"], (json{{{"uri", a}, {"range", range(0, 15, 16)}},
                                  {{"uri", b}, {"range", range(1, 2, 5)}},
                                  {{"uri", b}, {"range", range(1, 6, 7)}}}))
      << m[3].dump();
  // The edits are grouped by file. The single edit of a.rcl has one more pair of braces around it
  // so that it stays an array of one; without them it would become a bare object and never match.
  EXPECT_EQ(m[4]["result"], (json{{"changes",
                                   {{a, {{{"range", range(0, 15, 16)}, {"newText", "b2"}}}},
                                    {b,
                                     {{{"range", range(1, 2, 5)}, {"newText", "b2"}},
                                      {{"range", range(1, 6, 7)}, {"newText", "b2"}}}}}}}))
      << m[4].dump();
  // Every name that holds an "a", whatever its case, with its statement.
  auto symbol = [&range](const std::string& uri, const char* list, int line, int from, int to) {
    // The name is given in its folded form, so A and "a" both appear as a. Kind 13 is the
    // protocol's variable, and the container is the keyword of the statement that holds the name.
    return json{{"name", "a"},
                {"kind", 13},
                {"containerName", list},
                {"location", {{"uri", uri}, {"range", range(line, from, to)}}}};
  };
  EXPECT_EQ(m[5]["result"], (json{symbol(a, "precondition", 0, 15, 16), symbol(b, "trace", 1, 2, 5),
                                  symbol(b, "trace", 1, 6, 7)}))
      << m[5].dump();
}

// A text over the server's limit is answered with a diagnostic instead of being dropped without a
// word, and the server still serves the shutdown after it and ends with status 0.
TEST(LanguageServer, ADocumentTooLargeGetsADiagnostic) {
  // 17 MiB, or 17825792 blanks. Blanks alone hold no statement and so no mistake, which leaves the
  // size as the one thing to report.
  std::string text(17u << 20, ' ');
  run r = drive(frame(initialize(nullptr)) + frame(open(text)) +
                frame({{"jsonrpc", "2.0"}, {"id", 9}, {"method", "shutdown"}}) +
                frame({{"jsonrpc", "2.0"}, {"method", "exit"}}));
  EXPECT_EQ(r.status, 0);
  // The replies to initialize and shutdown with the diagnostics between them, at index 1.
  ASSERT_EQ(r.messages.size(), 3u);
  // If the list were empty, indexing it would give null and the comparison would fail, so this
  // also checks that there is a diagnostic at all.
  EXPECT_EQ(r.messages[1]["params"]["diagnostics"][0]["code"], "document-too-large");
}

}  // namespace
