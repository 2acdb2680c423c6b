// The lints past the most asked for are counted, not made, and the first of
// them placed: against the lints made without a bound, the same first ones
// made, the same number left out and the same one placed first, however the
// engine counts them (a list's repeats past the bound come from the
// compile's counts where those are the list's own).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "corpus_texts.h"
#include "lsp/analysis.h"
#include "random_texts.h"

namespace {

// The lints among a's findings, one line each: code and place.
std::vector<std::string> lints_of(const lsp::analysis& a) {
  std::vector<std::string> lints;
  for (const lsp::finding& f : a.findings)
    if (f.code == "duplicate-name" || f.code == "discarded-names")
      lints.push_back(f.code + " [" + std::to_string(f.start) + "," + std::to_string(f.end) + ")");
  return lints;
}

// With at most most lints, the first most of those made without a bound,
// and the rest counted, the first of them placed. Returns how many lints
// there are without a bound.
size_t expect_as_without_bound(const std::string& text, size_t most) {
  SCOPED_TRACE("at most " + std::to_string(most) + ":\n" + text);
  const lsp::analysis all = lsp::analyze(text, SIZE_MAX);
  EXPECT_EQ(all.lints_left_out, 0u);
  const std::vector<std::string> every = lints_of(all);
  const lsp::analysis bounded = lsp::analyze(text, most);
  const size_t made = every.size() < most ? every.size() : most;
  EXPECT_EQ(lints_of(bounded), std::vector<std::string>(every.begin(), every.begin() + made));
  EXPECT_EQ(bounded.lints_left_out, every.size() - made);
  if (every.size() > made) {
    EXPECT_EQ("[" + std::to_string(bounded.first_left_out_start) + "," +
                  std::to_string(bounded.first_left_out_end) + ")",
              every[made].substr(every[made].find('[')));
  }
  return every.size();
}

// Every bound from none to one past the lints there are.
void expect_every_bound(const std::string& text) {
  const size_t lints = expect_as_without_bound(text, 0);
  for (size_t most = 1; most <= lints + 1; most++) expect_as_without_bound(text, most);
}

TEST(LintBound, LeftOutAsWithoutBound) {
  const char* const cases[] = {
      // Plain repeats, in one statement and across statements.
      "trace: a a b\ntrace: b a c\ntrace: c\n",
      "debug: x\ndebug: none\ntrace: a a\ntrace: b b\ntrace: a b c c\n",
      // The bound filled in the middle of a list's statements.
      "trace: a a\ntrace: b b\ntrace: c c\ntrace: d d\n",
      "trace: a a a\ntrace: b b b\ntrace: a b c\n",
      // Behind an error each list starts afresh while the compiler's list
      // keeps its names: "a" and "b" are new to the lints, not to it.
      "trace: a b\n5\ntrace: a a\ntrace: b b\n",
      "debug: x\ndebug: none\ntrace: a b\n5\ntrace: a a\ntrace: b b\n",
      "trace: a b a $ c\ntrace: a a\ntrace: b b\n",
      // ... or stands for all, and takes no name.
      "check: all\n5\ncheck: a a\ncheck: b b\n",
      // A value read behind an error sets the precondition list for the
      // lints, not for the compiler.
      "postcondition: a\nprecondition: b\npostcondition: $ all\nprecondition: a a\n"
      "precondition: b b\n",
      // A postcondition's names in the precondition list: not new to the
      // compiler's list, yet no repeat in the precondition statements.
      "postcondition: a b\nprecondition: a b\nprecondition: a c c\n",
      "precondition: x\npostcondition: a\nprecondition: a a\nprecondition: y y\n",
      "postcondition: a\n5\nprecondition: a a\nprecondition: b b\n",
      "precondition: a a\npostcondition: a\nprecondition: b b\nprecondition: c c\n",
      // "all" and "none" empty the lists for both; a postcondition "all"
      // sets the precondition list too.
      "trace: a a\ntrace: none\ntrace: a a\ntrace: b b\n",
      "trace: a\ntrace:\ntrace: a a\ntrace: b b\n",
      "postcondition: a\npostcondition: all\nprecondition: none\nprecondition: a a\n"
      "precondition: b b\n",
      "precondition: a a\npostcondition: all\nprecondition: a a b b\nprecondition: none\n"
      "precondition: a a\nprecondition: b b\n",
      "postcondition: a a\npostcondition: none\npostcondition: a a\npostcondition: b b\n"
      "precondition: a\nprecondition: a\n",
  };
  for (const char* text : cases) expect_every_bound(text);
}

TEST(LintBound, LeftOutAsWithoutBoundOverTheCorpus) {
  const std::vector<lsp_test::named_text> corpus = lsp_test::corpus_texts();
  ASSERT_FALSE(corpus.empty()) << FUZZ_CORPUS;
  for (const auto& [name, text] : corpus) {
    SCOPED_TRACE(name);
    for (size_t most : {0, 1, 2, 5}) expect_as_without_bound(text, most);
  }
}

// Random list statements: repeats before, behind and across errors, in
// postcondition and precondition statements, thrown away by "all" and "none".
TEST(LintBound, LeftOutAsWithoutBoundOnRandomStatements) {
  std::mt19937 random(41);
  for (int round = 0; round < 1500; round++) {
    std::string text = lsp_test::random_list_text(random);
    text += lsp_test::random_list_text(random);
    const size_t lints = expect_as_without_bound(text, 0);
    for (size_t most = 1; most < lints; most++) expect_as_without_bound(text, most);
    if (HasFailure()) break;
  }
}

}  // namespace
