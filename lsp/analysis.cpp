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

}  // namespace

analysis analyze(const std::string& text, size_t most_lints) {
  analysis a;
  compile_watch watch(text);
  watch.lints.make_at_most(most_lints);
  {
    // Only whether the statements compile is kept: the settings and their
    // lists' indexes go here.
    rcl::settings s;
    a.compiled = rcl::compile(rcl::text_input(text), s, watch,
                              {rcl::REPORT_EVERY_ERROR, &watch.lints}) == rcl::COMPILED;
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
