// Every fault that the RCB reader refuses, one small file each, with the
// message it gives: shared by the library's tests and rcbdump's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handmade_rcb.h"

namespace rcbtest {

// Pairs faulty RCB images with the exact message the reader must give for them. Most cases start
// from the valid image of an empty RCL file and change a few header words or name blocks, so that
// the intended fault is the one reported. The calls on an image run from left to right, and a set
// that follows names overrides the count or size that names has just stored.
struct refusal_case {
  const char* what;
  // A std::string because the images are full of NUL bytes, at which a C string would end.
  std::string bytes;
  const char* message;  // after "bad.rcb: "
};

// Called with 64, the shortest length that is refused, since names may have up to 63 bytes.
inline std::string name_of_length(size_t n) { return std::string(n, 'n'); }

// Builds the table anew on each call and returns it by value, so a caller may keep or change its
// copy.
inline std::vector<refusal_case> refusal_cases() {
  // 33 words of four bytes make the 132 bytes that the messages name; cutting it to 131 tests the
  // exact limit.
  std::string header = image().bytes();
  // Some numbers are worked out. 823 is 0x337; stored big-endian its bytes are 00 00 03 37, which
  // read little-endian give 0x37030000, or 922943488. Two sizes of 0x7fffffff plus 2 make 2^32,
  // which wraps to 0 in 32 bits and would then match the 132-byte file, so the sum must be wider:
  // 4294967296 + 132 = 4294967428. The name "a\0b" is built with its length, 3, as the literal
  // would otherwise end at its NUL; with the closing NUL its block holds two names against a count
  // of 1. Names are numbered from 1 in the messages.
  return {
      {"an empty file", "", "the file is 0 bytes long, shorter than the 132-byte header"},
      {"a header one byte short", header.substr(0, 131),
       "the file is 131 bytes long, shorter than the 132-byte header"},
      {"a wrong magic number", image().set(RCB_WORD_MAGIC, 824).bytes(),
       "the magic number is 824, not 823: this is no RCB file"},
      {"the magic number in big-endian order", image().set(RCB_WORD_MAGIC, 0x37030000).bytes(),
       "the magic number is 922943488, not 823: this is no RCB file"},
      {"a negative count", image().set(rcb_word_count(RCB_DEBUG_KEY), -1).bytes(),
       "the debug_key list has a negative name count (-1)"},
      {"a negative byte size",
       image().set(rcb_word_bytes(RCB_PRECONDITION), -2).append("ab").bytes(),
       "the precondition list has a negative byte size (-2)"},
      {"a byte size past the end of the file",
       image().set(rcb_word_count(RCB_DEBUG), 1).set(rcb_word_bytes(RCB_DEBUG), 6).bytes(),
       "the header and the byte sizes of the name blocks add up to 138 bytes, but the file is "
       "132 bytes long"},
      {"a byte after the last block", image().names(RCB_DEBUG, {"a"}).append("x").bytes(),
       "the header and the byte sizes of the name blocks add up to 134 bytes, but the file is "
       "135 bytes long"},
      {"byte sizes that wrap a 32-bit sum",
       image()
           .set(rcb_word_bytes(RCB_PRECONDITION), 0x7fffffff)
           .set(rcb_word_bytes(RCB_POSTCONDITION), 0x7fffffff)
           .set(rcb_word_bytes(RCB_INVARIANT), 2)
           .bytes(),
       "the header and the byte sizes of the name blocks add up to 4294967428 bytes, but the "
       "file is 132 bytes long"},
      {"a block whose last name has no NUL",
       image()
           .set(rcb_word_count(RCB_CHECK), 1)
           .set(rcb_word_bytes(RCB_CHECK), 3)
           .append("abc")
           .bytes(),
       "the check name block does not end with a NUL byte"},
      {"a count above the block's names",
       image().names(RCB_TRACE, {"a"}).set(rcb_word_count(RCB_TRACE), 2).bytes(),
       "the trace name block holds 1 NUL-ended names, but its count is 2"},
      {"a name holding a NUL",
       image()
           .names(RCB_INVARIANT, {std::string("a\0b", 3)})
           .set(rcb_word_count(RCB_INVARIANT), 1)
           .bytes(),
       "the invariant name block holds 2 NUL-ended names, but its count is 1"},
      {"a count without a block", image().set(rcb_word_count(RCB_LOOP_VARIANT), 3).bytes(),
       "the loop_variant name block holds 0 NUL-ended names, but its count is 3"},
      {"a name holding a double quote", image().names(RCB_DEBUG, {"ok", "say\"hi\""}).bytes(),
       "name 2 of the debug list holds a double quote, which RCL cannot express"},
      {"a name of 64 bytes", image().names(RCB_LOOP_INVARIANT, {name_of_length(64)}).bytes(),
       "name 1 of the loop_invariant list is 64 bytes long; RCL names have at most 63"},
      {"a name given twice", image().names(RCB_POSTCONDITION, {"a", "b", "a"}).bytes(),
       "name 3 of the postcondition list repeats an earlier name of that list"},
      // Names are checked ahead of their entry into the index: the first
      // fault in the order of the names is still the one reported.
      {"a name given twice before one holding a double quote",
       image().names(RCB_DEBUG, {"a", "b", "a", "c", "say\"hi\""}).bytes(),
       "name 3 of the debug list repeats an earlier name of that list"},
      {"a name given twice before one of 64 bytes",
       image().names(RCB_TRACE, {"x", "x", name_of_length(64)}).bytes(),
       "name 2 of the trace list repeats an earlier name of that list"},
      {"an all-flag of 2", image().set(rcb_word_all(RCB_CHECK), 2).bytes(),
       "the check list has the all-flag 2, not 0 or 1"},
      {"an all-flag of -1", image().set(rcb_word_all(RCB_PRECONDITION), -1).bytes(),
       "the precondition list has the all-flag -1, not 0 or 1"},
      {"all set on a list with names",
       image().names(RCB_DEBUG_KEY, {"k"}).set(rcb_word_all(RCB_DEBUG_KEY), 1).bytes(),
       "the debug_key list is set to all but also holds 1 names"},
      {"a threshold of -2", image().set(RCB_WORD_THRESHOLD, -2).bytes(),
       "threshold is -2; RCL numbers are 0 to 2147483647, or -1 for not set"},
      {"the lowest max_handles", image().set(RCB_WORD_MAX_HANDLES, INT32_MIN).bytes(),
       "max_handles is -2147483648; RCL numbers are 0 to 2147483647, or -1 for not set"},
      {"a cache_size of -7", image().set(RCB_WORD_CACHE_SIZE, -7).bytes(),
       "cache_size is -7; RCL numbers are 0 to 2147483647, or -1 for not set"},
      {"collect of 2", image().set(RCB_WORD_COLLECT, 2).bytes(),
       "collect is 2, not 0 (off) or 1 (on)"},
      {"sys_val_chk of -1", image().set(RCB_WORD_SYS_VAL_CHK, -1).bytes(),
       "sys_val_chk is -1, not 0 (off) or 1 (on)"},
  };
}

}  // namespace rcbtest
