// The lints: what the list statements say that the compiler takes without a
// word. A list given names that a later "all" or "none" of it throws away
// (discarded-names; a postcondition "all" sets the precondition list too),
// and a name given twice to one list by its own statements since it was
// last set (duplicate-name), with a fix that removes it. One engine hears
// the statements from the compile and keeps each list's state apart. A
// statement with an error is linted up to its error; what it did to the
// lists is not known, so no lint looks across it: each list starts afresh
// behind it, and one information diagnostic says the lints wait for the
// fix (lints_wait).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lsp/findings.h"
#include "rcb_format.h"
#include "rcl/statement_listener.h"

namespace lsp {

class lint_engine : public rcl::statement_listener {
 public:
  /// Lints the statements of the text that places cuts (it must outlive the
  /// engine) as the compile tells them.
  explicit lint_engine(const token_places& places) : places_(places) { hears_names = false; }

  /// Makes at most most warnings; those past it are counted (left_out) and
  /// the first of them placed, which costs no message each.
  void make_at_most(size_t most) { most_ = most; }
  size_t left_out() const { return left_out_; }
  size_t first_left_out_start() const { return first_left_out_start_; }
  size_t first_left_out_end() const { return first_left_out_end_; }

  /// An error is at offset: its statement is linted up to it, and every
  /// list starts afresh at the next statement. Told as soon as it is
  /// reported, before the parser tells more.
  void error(size_t offset, size_t end) {
    if (offset < error_at_) {
      error_at_ = offset;
      error_end_ = end;
    }
  }

  /// The lints of the statements heard, once the compile has ended: at each
  /// statement that sets a list, the names given to it twice, then those it
  /// throws away; at the end, the names given twice to each list in turn;
  /// last, lints_wait when they wait for a fix.
  std::vector<finding> finish();

  /// Where the statement being read begins (0 before the first).
  size_t statement() const { return statement_; }

  void statement_begins(const rcl::token_place& at) override;
  void list_set(int list, int32_t value, const rcl::token_place& keyword,
                const rcl::token_place& value_at) override;
  void name_given(int, std::string_view, bool, const rcl::token_place&,
                  const rcl::token_place&) override {}
  void names_entered(int list, const rcl::token_place& keyword,
                     const rcl::names_seen& names) override;

 private:
  // The names of one list statement: from its first name to its last.
  struct names_place {
    size_t start = 0;
    size_t end = 0;
    int64_t line = 0;       // the first name's
    size_t keyword = 0;     // where its keyword begins
    int32_t given = 0;      // how many
    int32_t new_names = 0;  // of them, those the compiler's list did not hold
  };

  // One list since it was last set.
  struct list_state {
    std::vector<names_place> with_names;  // its own statements that gave it names
    bool all = false;                     // it stands for every name: names add nothing
    bool repeats = false;                 // a statement gave it a name it held
    // The compiler's list held nothing of its own when this one was last
    // set, and takes no names but its statements': each statement's names
    // repeated here are its given - new_names (counted_at_once).
    bool counts_hold = true;
  };

  // What the compiler's own list holds, as the statements tell it: it is
  // emptied only where a statement sets it, not behind an error.
  struct compiled_list {
    bool names = false;  // some
    bool all = false;    // it stands for every name
  };

  void set_again(int list, int32_t value, int64_t line, size_t at);
  void start_afresh();
  bool keep(size_t start, size_t end);
  void report_repeats(int list);
  bool counted_at_once(const list_state& state, size_t found);
  void begin_list(int list);

  const token_places& places_;
  size_t error_at_ = SIZE_MAX;  // the error in the statement being read
  size_t error_end_ = 0;
  bool waits_ = false;  // names were given before a statement with an error
  finding wait_;
  size_t most_ = SIZE_MAX;
  size_t left_out_ = 0;
  size_t first_left_out_start_ = 0;
  size_t first_left_out_end_ = 0;
  size_t statement_ = 0;
  list_state lists_[RCB_LIST_COUNT];
  compiled_list compiled_[RCB_LIST_COUNT];
  std::vector<finding> lints_;
};

/// Moves the line that the message of the lint f quotes ("in line N", the
/// line of the token at f.quoted_at) by lines.
void move_quoted_line(finding& f, int64_t lines);

/// The information that lints wait for the fix of the error at [start,
/// end): none looks across a statement with an error. Told once, at the
/// first statement with an error that names were given before.
finding lints_wait(size_t start, size_t end);

/// The fix of the repeated name at [start, end), the index-th of the names
/// [first, last) of a statement whose keyword begins at keyword: the name
/// and the blank before it go (the blank after it, for the first name); a
/// statement of that one name goes whole.
void add_removal(finding& f, size_t keyword, size_t index, size_t count, size_t before_end,
                 size_t after_start);

}  // namespace lsp
