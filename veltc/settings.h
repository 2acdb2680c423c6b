// The control settings: everything an RCL file can say. Nine name lists, one
// for each kind of run-time check, and five scalar settings, with the tables
// that say which statement sets which and where the RCB header keeps it.
#pragma once

#include <cstdint>

#include "name_list.h"
#include "rcb_format.h"
#include "tokens.h"

namespace veltc {

/// Everything an RCL file can say.
struct settings {
  name_list lists[rcb::RCB_LIST_COUNT];  // ORDER: rcb::rcb_list
  int32_t threshold = 0;
  int32_t cache = 0;
  int32_t handles = 0;
  int32_t collect = 0;
  int32_t sysval = 0;
};

/// A list statement: its keyword and token; the list is the row's place.
struct list_row {
  const char* keyword;
  int32_t tok;
};

/// ORDER: rcb::rcb_list, the RCB header's list order.
constexpr list_row LISTS[rcb::RCB_LIST_COUNT] = {
    {"precondition", TOK_PRECONDITION},
    {"postcondition", TOK_POSTCONDITION},
    {"invariant", TOK_INVARIANT},
    {"loop_invariant", TOK_LOOP_INVARIANT},
    {"loop_variant", TOK_LOOP_VARIANT},
    {"debug", TOK_DEBUG},
    {"check", TOK_CHECK},
    {"trace", TOK_TRACE},
    {"debug_key", TOK_DEBUG_KEY},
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
    {"threshold", TOK_THRESHOLD, SCALAR_NUMBER, rcb::WORD_THRESHOLD, &settings::threshold, -1},
    {"max_handles", TOK_MAX_HANDLES, SCALAR_NUMBER, rcb::WORD_HANDLES, &settings::handles, -1},
    {"cache_size", TOK_CACHE_SIZE, SCALAR_NUMBER, rcb::WORD_CACHE, &settings::cache, -1},
    {"collect", TOK_COLLECT, SCALAR_SWITCH, rcb::WORD_COLLECT, &settings::collect, 1},
    {"sys_val_chk", TOK_SYS_VAL_CHK, SCALAR_SWITCH, rcb::WORD_SYSVAL, &settings::sysval, 0},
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

}  // namespace veltc
