// What the parser tells a caller about the statements as it reads them: a
// statement begins, a list statement sets its list to "none" or "all" (or
// to nothing, without a value), a list statement gives its list a name, and
// how many of its names the list did not hold. The
// decision record (decide.h) is kept this way, and any tool that looks at
// the statements beside the settings. A compilation without a listener pays
// one branch a statement and one a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rcb_format.h"

namespace rcl {

/// The bytes of one token in the text and where it stands.
struct token_place {
  size_t start = 0;    // its first byte
  size_t end = 0;      // the byte behind it
  int64_t line = 1;    // the line of its first byte, from 1, every line feed counted
  int64_t column = 1;  // that byte in its line, from 1
};

/// The list that a statement of list sets and gives its names to as well:
/// a postcondition statement's "all" sets the precondition list to all, and
/// its names go to the precondition list too. -1 for every other list; a
/// "none" or a statement without a value sets its own list only.
constexpr int also_taking(int list) { return list == RCB_POSTCONDITION ? RCB_PRECONDITION : -1; }

/// The names one list statement gave its list, as a whole.
struct names_seen {
  token_place first;      // the first name
  size_t end = 0;         // the byte behind the last
  int32_t given = 0;      // the names it gave
  int32_t new_names = 0;  // of them, those the list did not hold (a name given twice is new once)
};

/// Where the parser tells what the statements do, each call once the token
/// it is about has been read.
class statement_listener {
 public:
  /// Whether name_given is to be called: a listener that needs only each
  /// statement's names as a whole (names_entered) says no, and costs a
  /// compilation nothing a name.
  bool hears_names = true;

  /// A statement may begin at the current token, at: the parser is about to
  /// read one there (a token that begins none is reported then).
  virtual void statement_begins(const token_place& at) = 0;

  /// The list statement whose keyword is at keyword sets list (an index in
  /// LISTS) to value: TOK_NONE or TOK_ALL, written at value_at, or TOK_END
  /// when the statement has no value (the list selects nothing; value_at is
  /// then the keyword's place).
  virtual void list_set(int list, int32_t value, const token_place& keyword,
                        const token_place& value_at) = 0;

  /// The list statement whose keyword is at keyword gives list the name (as
  /// the list takes it: an identifier in lower case, a literal string without
  /// its quotes; quoted says which), written at name_at. Told before the list
  /// takes it: whether the list held it already is not known here.
  virtual void name_given(int list, std::string_view name, bool quoted, const token_place& keyword,
                          const token_place& name_at) = 0;

  /// The list statement whose keyword is at keyword has given list its last
  /// name; names says which and how many of them were new to the list. A
  /// postcondition statement's names in the precondition list are not
  /// counted.
  virtual void names_entered(int list, const token_place& keyword, const names_seen& names) = 0;

 protected:
  ~statement_listener() = default;
};

}  // namespace rcl
