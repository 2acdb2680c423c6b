// Hover answered from the decisions the last analysis kept against hover
// answered by compiling the text again, as it was before they were kept:
// the same answer, byte for byte, at every byte of every text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "corpus_texts.h"
#include "lsp/analysis.h"
#include "lsp/answers.h"
#include "lsp/server.h"
#include "random_texts.h"

namespace {

lsp::open_document opened(const std::string& text) {
  lsp::open_document d;
  lsp::set_text(d.doc, text);
  d.doc.uri = "file:///w/a.rcl";
  d.result = lsp::analyze(text);
  lsp::ensure_walk(d.result, text);
  return d;
}

// Every byte's hover, kept and compiled again, in both encodings; returns
// how many of them were on a name that some list enables.
int expect_kept_hovers_as_compiled(const std::string& text) {
  SCOPED_TRACE(text);
  lsp::open_document kept = opened(text);
  int enabled = 0;
  for (size_t at = 0; at <= text.size(); at++)
    for (lsp::position_encoding e : {lsp::UTF8, lsp::UTF16}) {
      const nlohmann::json got = lsp::hover(kept, at, e);
      EXPECT_EQ(got.dump(), lsp::hover(kept, at, e, true).dump()) << "at " << at;
      if (e == lsp::UTF8 && got.dump().find(", by the ") != std::string::npos) enabled++;
    }
  return enabled;
}

TEST(KeptHover, AnswersAsACompileOfTheTextWouldOnATable) {
  const char* texts[] = {
      "precondition : all\npostcondition : deposit\nloop_invariant : none\n",
      "precondition : a\npostcondition : all\n",
      "  postcondition : x y\n",
      "debug : a b\ndebug : b\n",
      "debug : a\ndebug : none\ndebug : \"a\"\n",
      "trace : x\ntrace :\nthreshold : 1\n",
      "trace : Parser \"Parser\"\n",
      "check : all\ncheck : c\n",
      "threshold : x\ndebug : d\n",
      "threshold : x\ndebug : d\ntrace : $ d\n",
      "precondition : a\npostcondition : b a\nprecondition : none\ndebug : \"é\" a\n",
      "postcondition : a\nprecondition : none\npostcondition : none\nprecondition : a\n",
      "debug : \"line\nfeed\" a\ndebug : a\n",
      "",
  };
  int enabled = 0;
  for (const char* text : texts) enabled += expect_kept_hovers_as_compiled(text);
  EXPECT_GT(enabled, 40);
}

TEST(KeptHover, AnswersAsACompileOfTheTextWouldOverTheCorpus) {
  const std::vector<lsp_test::named_text> corpus = lsp_test::corpus_texts();
  ASSERT_FALSE(corpus.empty()) << FUZZ_CORPUS;
  int texts = 0;
  for (const auto& [name, text] : corpus) {
    SCOPED_TRACE(name);
    if (text.size() > 4096) continue;  // every byte is asked: a small text is enough
    expect_kept_hovers_as_compiled(text);
    texts++;
  }
  EXPECT_GT(texts, 10);
}

// Random texts of list statements over a few names that repeat, differ only
// in case or quotes; sets, the postcondition's reach, and a few errors.
TEST(KeptHover, AnswersAsACompileOfTheTextWouldOnRandomTexts) {
  std::mt19937 random(32);
  int enabled = 0;
  for (int round = 0; round < 400; round++) {
    const std::string text = lsp_test::random_list_text(random, true);
    enabled += expect_kept_hovers_as_compiled(text);
    if (HasFailure()) return;
  }
  EXPECT_GT(enabled, 1000);
}

}  // namespace
