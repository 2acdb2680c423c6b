// The control settings: everything an RCL file can say. Nine name lists, one
// for each kind of run-time check, and five scalar settings, with the tables
// that say which statement sets which and where the RCB header keeps it.
#pragma once

#include <cstdint>

#include "rcb_format.h"
#include "rcl/name_list.h"
#include "rcl/tokens.h"

namespace rcl {

/// Everything an RCL file can say.
struct settings {
  // The lists pre, post, inv, linv, lvar, db, chk, trace and key. ORDER: rcb_list
  name_list lists[RCB_LIST_COUNT];
  int32_t threshold = 0;  // threshold: the "threshold" number, -1 when not given
  int32_t cache = 0;      // cache: the "cache_size" number, -1 when not given
  int32_t handles = 0;    // handles: the "max_handles" number, -1 when not given
  int32_t collect = 0;    // collect: the "collect" switch, 1 on, 0 off
  int32_t sysval = 0;     // sysval: the "sys_val_chk" switch, 1 on, 0 off
};

/// A list statement: its keyword and token; the list is the row's place.
struct list_row {
  const char* keyword;
  int32_t tok;
};

/// ORDER: rcb_list
constexpr list_row LISTS[RCB_LIST_COUNT] = {
    {RCB_LIST_KEYWORDS[RCB_PRECONDITION], TOK_PRECONDITION},
    {RCB_LIST_KEYWORDS[RCB_POSTCONDITION], TOK_POSTCONDITION},
    {RCB_LIST_KEYWORDS[RCB_INVARIANT], TOK_INVARIANT},
    {RCB_LIST_KEYWORDS[RCB_LOOP_INVARIANT], TOK_LOOP_INVARIANT},
    {RCB_LIST_KEYWORDS[RCB_LOOP_VARIANT], TOK_LOOP_VARIANT},
    {RCB_LIST_KEYWORDS[RCB_DEBUG], TOK_DEBUG},
    {RCB_LIST_KEYWORDS[RCB_CHECK], TOK_CHECK},
    {RCB_LIST_KEYWORDS[RCB_TRACE], TOK_TRACE},
    {RCB_LIST_KEYWORDS[RCB_DEBUG_KEY], TOK_DEBUG_KEY},
};

enum scalar_kind { SCALAR_NUMBER, SCALAR_SWITCH };

/// A scalar setting: its statement's keyword and token, its kind (a number,
/// -1 when not given, or a switch, 1 on and 0 off), its RCB header word, the
/// member of settings that holds it, and its value at the start of a run.
struct scalar_row {
  const char* keyword;
  int32_t tok;
  scalar_kind kind;
  int word;
  int32_t settings::*member;
  int32_t run_start;
};

/// The five scalar settings, in the order of their header words.
constexpr scalar_row SCALARS[] = {
    {RCB_NUMBER_KEYWORDS[RCB_THRESHOLD], TOK_THRESHOLD, SCALAR_NUMBER, RCB_WORD_THRESHOLD,
     &settings::threshold, -1},
    {RCB_NUMBER_KEYWORDS[RCB_MAX_HANDLES], TOK_MAX_HANDLES, SCALAR_NUMBER, RCB_WORD_MAX_HANDLES,
     &settings::handles, -1},
    {RCB_NUMBER_KEYWORDS[RCB_CACHE_SIZE], TOK_CACHE_SIZE, SCALAR_NUMBER, RCB_WORD_CACHE_SIZE,
     &settings::cache, -1},
    {RCB_SWITCH_KEYWORDS[RCB_COLLECT], TOK_COLLECT, SCALAR_SWITCH, RCB_WORD_COLLECT,
     &settings::collect, 1},
    {RCB_SWITCH_KEYWORDS[RCB_SYS_VAL_CHK], TOK_SYS_VAL_CHK, SCALAR_SWITCH, RCB_WORD_SYS_VAL_CHK,
     &settings::sysval, 0},
};

/// Tells every list of s about the text to come (see text_progress), so that
/// the lists of a large text make their indexes large from the start and grow
/// them by as much as the part read so far suggests.
void expect_text(settings& s, const text_progress& text);

/// Tells every list of s that the text has been read (see end_text).
void end_text(settings& s);

/// Gives the scalar settings their values for the start of a compilation run
/// (SCALARS: threshold, cache and handles -1, collect 1, sysval 0). The lists
/// are left alone.
void start_run(settings& s);

}  // namespace rcl
