// How the server hears one compile: each record placed as a finding, the
// statements told to the lint engine, the decisions kept for hover and the
// statements for a later edit. Shared by the analysis of a whole text and
// that of an edit (analysis.h); nothing else includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/findings.h"
#include "lsp/lints.h"
#include "rcl/diagnostic.h"
#include "rcl/statement_listener.h"

namespace lsp {

// Keeps each statement's start, line, list and value as the compile reads it.
class statement_keeper : public rcl::statement_listener {
 public:
  statement_keeper() { hears_names = false; }
  std::vector<kept_statement> kept;

  void statement_begins(const rcl::token_place& at) override {
    kept.push_back(kept_statement{static_cast<uint32_t>(at.start), UINT32_MAX,
                                  static_cast<uint32_t>(at.line), -1});
  }
  void list_set(int list, int32_t value, const rcl::token_place&,
                const rcl::token_place& value_at) override {
    kept.back().list = static_cast<int8_t>(list);
    kept.back().effect = value == rcl::TOK_ALL ? MAKES_ALL : EMPTIES;
    if (value != rcl::TOK_END) kept.back().value = static_cast<uint32_t>(value_at.start);
  }
  void name_given(int, std::string_view, bool, const rcl::token_place&,
                  const rcl::token_place&) override {}
  void names_entered(int list, const rcl::token_place&, const rcl::names_seen& names) override {
    kept.back().list = static_cast<int8_t>(list);
    kept.back().value = static_cast<uint32_t>(names.first.start);
  }
};

// Hears one compile: each record placed as a finding; the statements go to
// the lint engine.
class compile_watch : public rcl::diagnostic_sink {
  token_places places_;  // before lints, which reads it

 public:
  compile_watch(const std::string& text, size_t end) : places_(text, end), lints(places_) {
    details = true;
  }

  std::vector<finding> findings;    // the diagnostics, in the order of the text
  std::vector<size_t> reported_in;  // for each, the statement being read (in statements.kept)
  size_t error_at = SIZE_MAX;       // the first error's token
  lint_engine lints;
  statement_keeper statements;

  void report(const rcl::diagnostic& d) override {
    finding f = finding_of(d, lints.statement(), places_);
    f.made_at = lints.statement();
    if (f.level == LEVEL_ERROR) {
      if (error_at == SIZE_MAX) {
        error_at = f.start;
      }
      lints.error(f.start, f.end);
    }
    findings.push_back(std::move(f));
    reported_in.push_back(statements.kept.empty() ? SIZE_MAX : statements.kept.size() - 1);
  }

  // Once the compile has ended: each diagnostic is of its statement's list,
  // which was known only once its value was read.
  void name_lists() {
    for (size_t i = 0; i < findings.size(); i++)
      if (reported_in[i] != SIZE_MAX) findings[i].list = statements.kept[reported_in[i]].list;
  }
};

// Tells each of several listeners of one compile what it reads.
class every_listener : public rcl::statement_listener {
  rcl::statement_listener* each_[3];
  size_t count_ = 0;

 public:
  every_listener(std::initializer_list<rcl::statement_listener*> each) {
    hears_names = false;
    for (rcl::statement_listener* l : each) {
      each_[count_++] = l;
      hears_names = hears_names || l->hears_names;
    }
  }
  void statement_begins(const rcl::token_place& at) override {
    for (size_t i = 0; i < count_; i++) each_[i]->statement_begins(at);
  }
  void list_set(int list, int32_t value, const rcl::token_place& keyword,
                const rcl::token_place& value_at) override {
    for (size_t i = 0; i < count_; i++) each_[i]->list_set(list, value, keyword, value_at);
  }
  void name_given(int list, std::string_view name, bool quoted, const rcl::token_place& keyword,
                  const rcl::token_place& name_at) override {
    for (size_t i = 0; i < count_; i++)
      if (each_[i]->hears_names) each_[i]->name_given(list, name, quoted, keyword, name_at);
  }
  void names_entered(int list, const rcl::token_place& keyword,
                     const rcl::names_seen& names) override {
    for (size_t i = 0; i < count_; i++) each_[i]->names_entered(list, keyword, names);
  }
};

}  // namespace lsp
