/*
 * Forwards text events to each list's index, and resets scalars by walking SCALARS, member pointer
 * and start value together.
 */
#include "rcl/settings.h"

namespace rcl {

void expect_text(settings& s, const text_progress& text) {
  for (name_list& list : s.lists) expect_text(list.index, text);
}

void end_text(settings& s) {
  for (name_list& list : s.lists) end_text(list.index);
}

void start_run(settings& s) {
  for (const scalar_row& row : SCALARS) s.*row.member = row.run_start;
}

}  // namespace rcl
