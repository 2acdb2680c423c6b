// What a misspelt word was probably meant to be: a statement keyword, an option.
#pragma once

#include <cstddef>

namespace rcl {

/// The edit distance of a and b, a transposition of two neighbours counting
/// as one edit (optimal string alignment). Both are at most 63 bytes long.
int edit_distance(const char* a, size_t a_length, const char* b, size_t b_length);

/// Whether a word of length bytes is close enough to one at distance edits
/// to be offered as what was meant: at most one edit for up to 5 bytes, two
/// for a longer word.
bool close_enough(size_t length, int distance);

/// The statement keyword closest to word (lower case) if it is close enough:
/// at most one edit away for a word of up to 5 letters, two for a longer one;
/// the first in statement keyword order on a tie. nullptr when none is, or
/// when word is a keyword itself.
const char* closest_keyword(const char* word, size_t length);

}  // namespace rcl
