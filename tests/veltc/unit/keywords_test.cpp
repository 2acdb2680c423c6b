// The facts of RCL text that every tool takes from the keyword tables: which
// names may be written bare, and what value each statement keyword takes.
#include "rcl/keywords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rcb_format.h"
#include "rcl/compile.h"
#include "rcl/scanner.h"
#include "rcl/token_walk.h"

namespace {

class quiet_sink : public rcl::diagnostic_sink {
 public:
  void report(const rcl::diagnostic&) override {}
};

// Whether name, written without quotes, scans as one name spelled as name.
bool scans_back(const std::string& name) {
  quiet_sink quiet;
  rcl::scanner sc;
  rcl::start_scanner(sc, name.c_str(), quiet);
  rcl::advance(sc);
  if (sc.error || sc.tok != rcl::TOK_NAME || sc.tok_quoted ||
      std::string(sc.tok_string, static_cast<size_t>(sc.tok_length)) != name)
    return false;
  rcl::advance(sc);
  return !sc.error && sc.tok == rcl::TOK_END;
}

std::vector<std::string> every_keyword() {
  std::vector<std::string> words;
  for (const char* w : RCB_LIST_KEYWORDS) words.push_back(w);
  for (const char* w : RCB_NUMBER_KEYWORDS) words.push_back(w);
  for (const char* w : RCB_SWITCH_KEYWORDS) words.push_back(w);
  for (const char* w : RCB_VALUE_WORDS) words.push_back(w);
  return words;
}

// rcbdump, rclfmt and the server write a name bare exactly when the scanner
// reads it back as that name: every keyword, and every near miss, is asked.
TEST(Keywords, ABareNameIsOneTheScannerReadsBackAsItself) {
  struct bare_case {
    std::string name;
    bool bare;
  };
  std::vector<bare_case> cases = {
      {"a", true},   {"abc_1", true},  {"x__", true},       {std::string(63, 'n'), true},
      {"", false},   {"Abc", false},   {"aBc", false},      {std::string(64, 'n'), false},
      {"1a", false}, {"_a", false},    {"a-b", false},      {"a b", false},
      {"a:", false}, {"\"a\"", false}, {"\xc3\xa9", false}, {"on_", true},
  };
  for (const std::string& k : every_keyword()) {
    cases.push_back({k, false});
    cases.push_back({k + "s", true});
    cases.push_back({k.substr(0, k.size() - 1), k.size() > 2 || k == "on"});
  }
  for (const bare_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scans_back(c.name), c.bare);
    EXPECT_EQ(rcb_bare_name(c.name.data(), c.name.size()) != 0, c.bare);
  }
}

// For every statement keyword of the tables, the token walk's value is what
// the parser takes: a text compiles exactly when the walk finds every token
// behind the keyword and colon to be the statement's value (and, but for a
// list, one is given). A statement row added to the tables is asked too.
TEST(Keywords, TheWalksValueIsWhatTheParserTakesForEveryStatement) {
  std::vector<int32_t> statements;
  for (const rcl::list_row& row : rcl::LISTS) statements.push_back(row.tok);
  for (const rcl::scalar_row& row : rcl::SCALARS) statements.push_back(row.tok);
  const char* const values[] = {"all", "none", "a b", "\"x y\"", "12", "on", "off", "a 12", ""};
  for (int32_t tok : statements) {
    const char* keyword = nullptr;
    for (const rcl::list_row& row : rcl::LISTS)
      if (row.tok == tok) keyword = row.keyword;
    for (const rcl::scalar_row& row : rcl::SCALARS)
      if (row.tok == tok) keyword = row.keyword;
    for (const char* value : values) {
      const std::string text = std::string(keyword) + " : " + value;
      SCOPED_TRACE(text);
      rcl::token_walk walk = rcl::walk_tokens(text);
      ASSERT_EQ(walk.statements.size(), 1u);
      const rcl::statement& st = walk.statements[0];
      quiet_sink quiet;
      rcl::settings s;
      bool compiles = rcl::compile(rcl::text_input(text), s, quiet) == rcl::COMPILED;
      // A list statement may be left without a value; a number or switch not.
      bool given = st.value_end > st.value_first || rcl::list_of(tok) >= 0;
      EXPECT_EQ(compiles, st.value_end == st.end && given);
    }
  }
}

// Every token's kind and list, from the tables and nothing else.
TEST(Keywords, StatementKindsAndListsComeFromTheTables) {
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    SCOPED_TRACE(rcl::LISTS[list].keyword);
    EXPECT_EQ(rcl::statement_of(rcl::LISTS[list].tok), rcl::LIST_STATEMENT);
    EXPECT_EQ(rcl::list_of(rcl::LISTS[list].tok), list);
  }
  for (const rcl::scalar_row& row : rcl::SCALARS) {
    SCOPED_TRACE(row.keyword);
    EXPECT_EQ(rcl::statement_of(row.tok),
              row.kind == rcl::SCALAR_NUMBER ? rcl::NUMBER_STATEMENT : rcl::SWITCH_STATEMENT);
    EXPECT_EQ(rcl::list_of(row.tok), -1);
  }
  for (int32_t tok :
       {0, int32_t{rcl::TOK_END}, int32_t{rcl::TOK_NAME}, int32_t{rcl::TOK_COLON},
        int32_t{rcl::TOK_NUMBER}, int32_t{rcl::TOK_ON}, int32_t{rcl::TOK_ALL}, 23, -1}) {
    SCOPED_TRACE(tok);
    EXPECT_EQ(rcl::statement_of(tok), rcl::NOT_A_STATEMENT);
    EXPECT_FALSE(rcl::begins_statement(tok));
    EXPECT_EQ(rcl::list_of(tok), -1);
  }
}

// The layout of one statement: the keyword in 15 columns, ": ", the value
// at 17; a value fits while its line stays within 79 bytes.
TEST(Keywords, TheTextLayout) {
  char head[RCB_TEXT_VALUE_COLUMN + 1];
  EXPECT_EQ(rcb_text_head(head, "loop_invariant"), 17);
  EXPECT_EQ(std::string(head), "loop_invariant : ");
  EXPECT_EQ(rcb_text_head(head, "on"), 17);
  EXPECT_EQ(std::string(head), "on             : ");
  EXPECT_TRUE(rcb_text_fits(17, 61));   // 17 + " " + 61 = 79
  EXPECT_FALSE(rcb_text_fits(17, 62));  // 80
  EXPECT_TRUE(rcb_text_fits(0, 78));
}

}  // namespace
