#include "lsp/analysis.h"

#include <utility>

#include "lsp/lints.h"
#include "rcl/compile.h"
#include "rcl/diagnostic.h"
#include "rcl/settings.h"

namespace lsp {

namespace {

// Hears one compile: each record placed as a finding; the statements go to
// the lint engine.
class compile_watch : public rcl::diagnostic_sink {
  token_places places_;  // before lints, which reads it

 public:
  explicit compile_watch(const std::string& text) : places_(text), lints(places_) {
    details = true;
  }

  std::vector<finding> findings;  // the diagnostics, in the order of the text
  size_t error_at = SIZE_MAX;     // the first error's token
  lint_engine lints;

  void report(const rcl::diagnostic& d) override {
    finding f = finding_of(d, lints.statement(), places_);
    if (f.level == LEVEL_ERROR) {
      if (error_at == SIZE_MAX) {
        error_at = f.start;
      }
      lints.error(f.start, f.end);
    }
    findings.push_back(std::move(f));
  }
};

// Tells two listeners of one compile what it reads: the lints and the
// decisions kept for hover.
class both_listeners : public rcl::statement_listener {
  rcl::statement_listener& first_;
  rcl::statement_listener& second_;

 public:
  both_listeners(rcl::statement_listener& first, rcl::statement_listener& second)
      : first_(first), second_(second) {
    hears_names = first.hears_names || second.hears_names;
  }
  void statement_begins(const rcl::token_place& at) override {
    first_.statement_begins(at);
    second_.statement_begins(at);
  }
  void list_set(int list, int32_t value, const rcl::token_place& keyword,
                const rcl::token_place& value_at) override {
    first_.list_set(list, value, keyword, value_at);
    second_.list_set(list, value, keyword, value_at);
  }
  void name_given(int list, std::string_view name, bool quoted, const rcl::token_place& keyword,
                  const rcl::token_place& name_at) override {
    if (first_.hears_names) first_.name_given(list, name, quoted, keyword, name_at);
    if (second_.hears_names) second_.name_given(list, name, quoted, keyword, name_at);
  }
  void names_entered(int list, const rcl::token_place& keyword,
                     const rcl::names_seen& names) override {
    first_.names_entered(list, keyword, names);
    second_.names_entered(list, keyword, names);
  }
};

}  // namespace

analysis analyze(const std::string& text, size_t most_lints) {
  analysis a;
  compile_watch watch(text);
  watch.lints.make_at_most(most_lints);
  {
    // Only whether the statements compile is kept: the settings and their
    // lists' indexes go here.
    rcl::settings s;
    rcl::decision_keeper keeper;
    // An open document keeps the room behind its text (keep_spare): the
    // scan takes 16 bytes at a time. Another text with that capacity has
    // those bytes too; what they hold changes no token.
    both_listeners both(watch.lints, keeper);
    a.compiled = rcl::compile(rcl::text_input(text, true), s, watch,
                              {rcl::REPORT_EVERY_ERROR, &both}) == rcl::COMPILED;
    a.decisions = std::move(keeper.kept);
  }
  a.findings = std::move(watch.findings);
  for (finding& f : watch.lints.finish()) a.findings.push_back(std::move(f));
  a.error_at = watch.error_at;
  a.lints_left_out = watch.lints.left_out();
  a.first_left_out_start = watch.lints.first_left_out_start();
  a.first_left_out_end = watch.lints.first_left_out_end();
  return a;
}

void ensure_walk(analysis& a, const std::string& text) {
  if (a.has_walk) return;
  a.walk = rcl::walk_tokens(text);
  a.has_walk = true;
}

}  // namespace lsp
