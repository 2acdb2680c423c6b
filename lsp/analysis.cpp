#include "lsp/analysis.h"

#include <algorithm>
#include <utility>

#include "lsp/compile_watch.h"
#include "rcl/compile.h"
#include "rcl/settings.h"

namespace lsp {

analysis analyze(const std::string& text, size_t most_lints) {
  analysis a;
  a.text_end = std::min(text.find('\0'), text.size());
  compile_watch watch(text, a.text_end);
  watch.lints.make_at_most(most_lints);
  {
    // Only whether the statements compile is kept: the settings and their
    // lists' indexes go here.
    rcl::settings s;
    rcl::decision_keeper keeper;
    // An open document keeps the room behind its text (keep_spare): the
    // scan takes 16 bytes at a time. Another text with that capacity has
    // those bytes too; what they hold changes no token.
    every_listener every{&watch.lints, &keeper, &watch.statements};
    a.compiled = rcl::compile(rcl::text_input(text, true), s, watch,
                              {rcl::REPORT_EVERY_ERROR, &every}) == rcl::COMPILED;
    a.decisions = std::move(keeper.kept);
  }
  watch.name_lists();
  a.findings = std::move(watch.findings);
  a.compiler_findings = a.findings.size();
  for (finding& f : watch.lints.finish()) a.findings.push_back(std::move(f));
  a.error_at = watch.error_at;
  a.lints_left_out = watch.lints.left_out();
  a.first_left_out_start = watch.lints.first_left_out_start();
  a.first_left_out_end = watch.lints.first_left_out_end();
  a.statements = std::move(watch.statements.kept);
  return a;
}

void ensure_walk(analysis& a, const std::string& text) {
  if (a.has_walk) return;
  a.walk = rcl::walk_tokens(text);
  a.has_walk = true;
}

}  // namespace lsp
