/*
 * Keeps one constant table of keyword help and gives access to it by token or as a whole. Both
 * functions return pointers into that table, which lives as long as the program, so callers
 * neither free nor copy the rows.
 */
#include "lsp/keyword_help.h"

#include <iterator>

#include "rcl/tokens.h"

namespace lsp {

namespace {

using namespace rcl;

// The row order is what all_help exposes, so a new statement keyword goes before the value words
// "all", "none", "on" and "off". Adjacent literals are joined as they stand, which is why a piece
// that continues ends in a space. Defaults such as "Not given: -1" are plain prose here: nothing
// ties them to the settings, so a changed default must be edited by hand.
constexpr keyword_help HELP[] = {
    {"precondition", rcl::TOK_PRECONDITION,
     "List statement: the routines whose preconditions are checked at run time. "
     "`all` checks every routine, `none` no routine; names add to the list."},
    {"postcondition", rcl::TOK_POSTCONDITION,
     "List statement: the routines whose postconditions are checked at run time. "
     "Its names are also offered to the precondition list, and its `all` sets that "
     "list to all as well; `none` leaves the precondition list alone."},
    {"invariant", rcl::TOK_INVARIANT,
     "List statement: the classes whose invariants are checked at run time. "
     "`all`, `none`, or names that add to the list."},
    {"loop_invariant", rcl::TOK_LOOP_INVARIANT,
     "List statement: the routines whose loop invariants are checked at run time. "
     "`all`, `none`, or names that add to the list."},
    {"loop_variant", rcl::TOK_LOOP_VARIANT,
     "List statement: the routines whose loop variants are checked at run time. "
     "`all`, `none`, or names that add to the list."},
    {"debug", rcl::TOK_DEBUG,
     "List statement: the routines whose debug instructions run. "
     "`all`, `none`, or names that add to the list."},
    {"check", rcl::TOK_CHECK,
     "List statement: the routines whose check instructions run. "
     "`all`, `none`, or names that add to the list."},
    {"trace", rcl::TOK_TRACE,
     "List statement: the routines that are traced. "
     "`all`, `none`, or names that add to the list."},
    {"debug_key", rcl::TOK_DEBUG_KEY,
     "List statement: the debug keys that are switched on. "
     "`all`, `none`, or names that add to the list."},
    {"threshold", rcl::TOK_THRESHOLD,
     "Numeric statement: the run-time system's threshold, a decimal number. "
     "Not given: -1. A later statement overrides an earlier one."},
    {"max_handles", rcl::TOK_MAX_HANDLES,
     "Numeric statement: the most handles the run-time system keeps, a decimal "
     "number. Not given: -1."},
    {"cache_size", rcl::TOK_CACHE_SIZE,
     "Numeric statement: the size of the run-time system's cache, a decimal "
     "number. Not given: -1."},
    {"collect", rcl::TOK_COLLECT,
     "Switch statement: `on` or `off`, whether the run-time system collects "
     "garbage. Not given: on."},
    {"sys_val_chk", rcl::TOK_SYS_VAL_CHK,
     "Switch statement: `on` or `off`, whether the run-time system checks its "
     "own values. Not given: off."},
    {"all", rcl::TOK_ALL, "Value of a list statement: the list stands for every name."},
    {"none", rcl::TOK_NONE,
     "Value of a list statement: the list is emptied and stands for no name."},
    {"on", rcl::TOK_ON, "Value of a switch statement: the switch is on."},
    {"off", rcl::TOK_OFF, "Value of a switch statement: the switch is off."},
};

}  // namespace

// Scans the rows in order and stops at the first match, so a second row with the same token would
// never be found.
const keyword_help* help_for(int32_t tok) {
  // Bound by reference, so the address returned is the table row's and not that of a loop copy.
  for (const keyword_help& h : HELP)
    if (h.tok == tok) return &h;
  // Reached for tokens without a row, such as TOK_NAME, so callers must test the result.
  return nullptr;
}

// No row marks the end of the table, so count is the caller's only bound; its old value is
// overwritten.
const keyword_help* all_help(int& count) {
  // Taken from the array itself, so it follows when rows are added or removed.
  count = static_cast<int>(std::size(HELP));
  return HELP;
}

}  // namespace lsp
