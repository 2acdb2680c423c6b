/*
 * Measures a word against each statement keyword with a table of edit distances, drops those
 * beyond a limit set by the word's length, and keeps the nearest.
 */
#include "rcl/suggest.h"

#include <algorithm>
#include <cstring>

#include "rcb_format.h"
#include "rcl/settings.h"

namespace rcl {

int edit_distance(const char* a, size_t a_length, const char* b, size_t b_length) {
  constexpr size_t MAX = RCB_MAX_NAME + 1;
  // Keeps the indexes inside d; the longer length is an upper bound of the distance, not always
  // the distance itself.
  if (a_length >= MAX || b_length >= MAX) return static_cast<int>(std::max(a_length, b_length));
  // d[i][j]: the distance of the first i bytes of a and the first j of b.
  int d[MAX + 1][MAX + 1];
  for (size_t i = 0; i <= a_length; i++) d[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b_length; j++) d[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a_length; i++) {
    for (size_t j = 1; j <= b_length; j++) {
      int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Swapped neighbours: "no" against "on" costs 2 by substitution, but d[0][0] + 1 = 1 here.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a_length][b_length];
}

bool close_enough(size_t length, int distance) { return distance <= (length <= 5 ? 1 : 2); }

const char* closest_keyword(const char* word, size_t length) {
  const char* best = nullptr;
  int best_distance = 0;
  auto consider = [&](const char* keyword) {
    int d = edit_distance(word, length, keyword, std::strlen(keyword));
    // The strict < keeps the earlier keyword on a tie; !best lets the first candidate in, as
    // best_distance starts at 0.
    if (close_enough(length, d) && (!best || d < best_distance)) {
      best = keyword;
      best_distance = d;
    }
  };
  // The statement keywords: the lists', then the scalar settings'.
  for (const list_row& list : LISTS) consider(list.keyword);
  for (const scalar_row& scalar : SCALARS) consider(scalar.keyword);
  // 0 means that nothing was close enough or that word matched a keyword exactly.
  return best_distance == 0 ? nullptr : best;
}

}  // namespace rcl
