// The statement keyword that a misspelt identifier was probably meant to be.
#pragma once

#include <cstddef>

namespace veltc {

/// The edit distance of a and b, a transposition of two neighbours counting
/// as one edit (optimal string alignment). Both are at most 63 bytes long.
int edit_distance(const char* a, size_t a_length, const char* b, size_t b_length);

/// The statement keyword closest to word (lower case) if it is close enough:
/// at most one edit away for a word of up to 5 letters, two for a longer one;
/// the first in statement keyword order on a tie. nullptr when none is, or
/// when word is a keyword itself.
const char* closest_keyword(const char* word, size_t length);

}  // namespace veltc
