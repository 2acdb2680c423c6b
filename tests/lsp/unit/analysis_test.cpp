// The findings as the lint engine makes them from what the compile tells,
// against those found on the token walk (walk_lints.h), which is how the
// server found them all before and stays the reference: the same findings,
// byte for byte, on every text.
#include "lsp/analysis.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "corpus_texts.h"
#include "random_texts.h"
#include "render_analysis.h"
#include "walk_lints.h"

namespace {

// The findings from the compile against those on the walk; the walk is not
// made for them, whether a list was given a name it held (repeats) or not.
void expect_as_on_the_walk(const std::string& text, bool repeats) {
  SCOPED_TRACE(text);
  lsp::analysis fast = lsp::analyze(text);
  lsp::analysis reference = lsp_test::analyze_on_walk(text);
  EXPECT_EQ(lsp_test::render(fast), lsp_test::render(reference));
  EXPECT_FALSE(fast.has_walk);
  EXPECT_EQ(fast.error_at, reference.error_at);
  // A name given twice is found where the list held a name it was given.
  if (!repeats) {
    EXPECT_EQ(lsp_test::render(fast).find("W duplicate-name"), std::string::npos);
  }
}

struct lint_case {
  const char* text;
  bool repeats;  // a list was given a name it held, with no error between
};

TEST(Analysis, LintsFromTheCompileAreThoseOnTheWalk) {
  const lint_case cases[] = {
      {"", false},
      {"precondition: a b\nprecondition: all\n", false},
      {"debug: a\ndebug: b\ndebug: none\ndebug: c\n", false},
      // A postcondition "all" throws away the precondition names too.
      {"precondition: a\npostcondition: b\npostcondition: all\nprecondition: c\n", false},
      {"postcondition: b\npostcondition: none\nprecondition: none\n", false},
      // A statement without a value sets its list to none, and tells nothing.
      {"trace: a\ntrace:\ntrace: none\n", false},
      {"trace: a\ntrace: threshold: 5\ntrace: none\n", false},
      // Names given to a list that stands for every name already.
      {"check: all\ncheck: a b\ncheck: none\ncheck: all\n", false},
      {"postcondition: all\nprecondition: a\nprecondition: none\n", false},
      // A postcondition's copy in the precondition list beside a new name.
      {"precondition: x\npostcondition: x\nprecondition: all\n", false},
      // Names given twice, in one statement or two, as written or quoted.
      {"trace: a A\ntrace: all\n", true},
      {"trace: a\ntrace: \"a\" b\ntrace: a\n", true},
      {"invariant: a b\ninvariant: c\ninvariant: b a\n", true},
      // The copy a postcondition statement offers does not count.
      {"postcondition: x\nprecondition: x\nprecondition: none\n", true},
      // Diagnostics: a statement is linted up to its error, and the lists
      // start afresh behind it.
      {"precondition: a $ all\n", false},
      {"precondition a b\nprecondition: all\n", false},
      {"debug: a\ndebug: all\nthreshold: x\ndebug: b\ndebug: none\n", false},
      {"debug: a\n5\ndebug: all\n", false},
      // The walk reads on behind an error after the keyword or colon, to
      // the value: a lint the parser alone would not see.
      {"postcondition: a\nprecondition: b\npostcondition: $ all\n", false},
      {"debug: a\ndebug $ none\n", false},
      {"debug: a\ndebug: $ b\ndebug: none\n", false},
      // A fix names the statement keyword a colon is missing before.
      {"check \npostcondition: all\n", false},
      {"threshold 5\ncollect on\n", false},
      // A literal's line feeds are not counted as lines.
      {"debug: \"x\ny\" :\ndebug: none\n", false},
      // Misspelt keywords, one read as a name before a colon.
      {"debug: a\ntrase: b\n", false},
      {"debug: a tarce: b\n", false},
      // A name given twice before an error, behind it, and across it.
      {"trace: a b a\n5\n", true},
      {"postcondtion : a\ntrace: x\ntrace: x\n", true},
      {"debug: a $\ndebug: b b\ndebug: none\n", true},
      {"trace: a\n5\ntrace: a\n", false},
      {"trace: a\ntrace: b a $ c\n", true},
  };
  for (const lint_case& c : cases) expect_as_on_the_walk(c.text, c.repeats);
  // The text ends at its first NUL byte.
  const char nul[] = "debug: a\ndebug: all\0debug: none\n";
  expect_as_on_the_walk(std::string(nul, sizeof nul - 1), false);
}

// The lines a lint quotes are those an editor shows: a line feed inside a
// literal string counts, from the compile as on the walk, and a diagnostic
// behind such a literal is placed on its token.
TEST(Analysis, LintsQuoteTheLinesAnEditorShows) {
  const std::pair<const char*, const char*> cases[] = {
      {"debug: \"a\nb\"\ndebug: none\n",
       "compiled\n"
       "W discarded-names [7,12) These names are thrown away by \"none\" in line 3.\n"},
      {"debug: \"a\nb\" x\ndebug: x\ndebug: all\n",
       "compiled\n"
       "W duplicate-name [22,23) \"x\" is given to the debug list already, in line 2. | Remove "
       "the repeated name [15,23)  @[22,23]\n"
       "W discarded-names [7,14) These names are thrown away by \"all\" in line 4.\n"
       "W discarded-names [22,23) These names are thrown away by \"all\" in line 4.\n"},
      // The value the walk finds behind an error.
      {"debug: a\ndebug \"b\nc\" $ none\n",
       "not compiled\n"
       "W colon-expected [15,20) \":\" expected after \"debug\" - inserted. | Insert \":\" after "
       "\"debug\" [14,14) : @[9,20]\n"
       "E unrecognized-symbol [21,22) Unrecognized symbol.\n"
       "I lints-wait [21,22) Some lints wait for a fix: no duplicate-name or discarded-names "
       "warning looks "
       "across a statement with an error.\n"},
      {"debug: \"a\nb\"\ndebug: $ none\n",
       "not compiled\n"
       "E unrecognized-symbol [20,21) Unrecognized symbol.\n"
       "W discarded-names [7,12) These names are thrown away by \"none\" in line 3.\n"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(lsp_test::render(lsp::analyze(text)), expected);
    EXPECT_EQ(lsp_test::render(lsp_test::analyze_on_walk(text)), expected);
  }
}

TEST(Analysis, LintsFromTheCompileAreThoseOnTheWalkOverTheCorpus) {
  const std::vector<lsp_test::named_text> corpus = lsp_test::corpus_texts();
  ASSERT_FALSE(corpus.empty()) << FUZZ_CORPUS;
  int texts = 0;
  for (const auto& [name, text] : corpus) {
    SCOPED_TRACE(name);
    EXPECT_EQ(lsp_test::render(lsp::analyze(text)),
              lsp_test::render(lsp_test::analyze_on_walk(text)));
    texts++;
  }
  EXPECT_GT(texts, 10);
}

// Random texts of list statements over a few names, which repeat, differ
// only in case or quotes, and are thrown away; a few errors.
TEST(Analysis, LintsFromTheCompileAreThoseOnTheWalkOnRandomStatements) {
  std::mt19937 random(20);
  int with_duplicates = 0;
  for (int round = 0; round < 3000; round++) {
    const std::string text = lsp_test::random_list_text(random);
    const std::string fast = lsp_test::render(lsp::analyze(text));
    if (fast.find("duplicate-name") != std::string::npos) with_duplicates++;
    ASSERT_EQ(fast, lsp_test::render(lsp_test::analyze_on_walk(text))) << text;
  }
  // Texts with and without a name given twice came often.
  EXPECT_GT(with_duplicates, 300);
  EXPECT_LT(with_duplicates, 2700);
}

}  // namespace
