// The token codes of RCL text, shared by the scanner, the parser and the
// settings' statement tables.
#pragma once

#include <cstdint>

namespace rcl {

// Token codes; the numbers are fixed.
enum token_code : int32_t {
  TOK_END = 1,
  TOK_PRECONDITION = 2,
  TOK_POSTCONDITION = 3,
  TOK_INVARIANT = 4,
  TOK_LOOP_INVARIANT = 5,
  TOK_LOOP_VARIANT = 6,
  TOK_DEBUG = 7,
  TOK_DEBUG_KEY = 8,
  TOK_THRESHOLD = 9,
  TOK_MAX_HANDLES = 10,
  TOK_CACHE_SIZE = 11,
  TOK_NAME = 12,
  TOK_COLON = 13,
  TOK_CHECK = 14,
  TOK_NUMBER = 15,
  TOK_COLLECT = 16,
  TOK_ON = 17,
  TOK_OFF = 18,
  TOK_NONE = 19,
  TOK_ALL = 20,
  TOK_SYS_VAL_CHK = 21,
  TOK_TRACE = 22,
};

}  // namespace rcl
