/*
 * Looks up a diagnostic code's name and lexical flag in one constant table, indexed by the code's
 * value and checked at compile time.
 */
#include "rcl/diagnostic.h"

#include <iterator>

namespace rcl {

namespace {

struct code_row {
  diagnostic_code code;
  const char* name;
  bool lexical;
};

// ORDER: diagnostic_code.
constexpr code_row CODES[] = {
    {UNRECOGNIZED_SYMBOL, "unrecognized-symbol", true},
    {NUMBER_TOO_LONG, "number-too-long", true},
    {LITERAL_TOO_LONG, "literal-too-long", true},
    {QUOTE_EXPECTED, "quote-expected", true},
    {NAME_TOO_LONG, "name-too-long", true},
    {COLON_EXPECTED, "colon-expected", false},
    {NUMBER_EXPECTED, "number-expected", false},
    {NUMBER_TOO_LARGE, "number-too-large", false},
    {ON_OFF_EXPECTED, "on-off-expected", false},
    {UNEXPECTED_TOKEN, "unexpected-token", false},
};

constexpr bool in_order() {
  for (size_t i = 0; i < std::size(CODES); i++)
    if (CODES[i].code != static_cast<diagnostic_code>(i)) return false;
  // The loop alone would pass a table lacking its last rows; UNEXPECTED_TOKEN is 9, so ten are
  // required.
  return std::size(CODES) == UNEXPECTED_TOKEN + 1;
}
static_assert(in_order(), "CODES has one row per diagnostic_code, in its order");

}  // namespace

// The index is not range-checked, so code must be an enumerator; the returned string is static and
// never freed.
const char* code_name(diagnostic_code code) { return CODES[code].name; }

bool is_lexical(diagnostic_code code) { return CODES[code].lexical; }

}  // namespace rcl
