// What the parser tells a caller about each list statement as it reads it,
// for tools that look at the statements beside the settings (the language
// server's lints). veltc passes none and pays one branch a list statement and
// one a name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rcl {

/// One list statement as the parser read it.
struct list_statement_seen {
  size_t keyword_start = 0;  // the first byte of its keyword
  int64_t keyword_line = 0;  // the line of that byte, from 1, every line feed counted
  int list = 0;              // its list, an index in LISTS
  int32_t value = 0;         // TOK_ALL, TOK_NONE, TOK_NAME (names), or TOK_END: no value
  size_t value_start = 0;    // the bytes of its value: "all"/"none", or first name to last
  size_t value_end = 0;
  int64_t value_line = 0;  // the line of the value's first byte, as keyword_line
  int32_t names = 0;       // the names it gave its list
  int32_t new_names = 0;   // of them, those the list did not hold already
};

/// Where the parser tells what each list statement did, after its last token
/// and before the next statement.
class list_observer {
 public:
  /// A statement may begin at the byte at offset: the parser is about to
  /// read one there (a token that begins none is reported then).
  virtual void statement_begins(size_t offset) = 0;
  virtual void list_statement(const list_statement_seen& seen) = 0;

 protected:
  ~list_observer() = default;
};

}  // namespace rcl
