/*
 * Cuts an analysis's findings down to a bounded list in three passes: errors, then information,
 * then warnings, each in the order of a.findings. Errors and warnings that do not fit are counted,
 * and one closing finding reports them.
 */
#include "lsp/shown.h"

#include <string>

namespace lsp {

namespace {

std::string count_of(size_t n, const char* what) {
  return std::to_string(n) + " more " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::vector<finding> findings_to_show(const analysis& a) {
  const std::vector<finding>& all = a.findings;
  // A short list still goes on when the analysis itself left lints out, since their count has to
  // be reported.
  if (all.size() <= MAX_SHOWN && !a.lints_left_out) return all;
  std::vector<finding> shown;
  size_t errors_left = 0, warnings_left = a.lints_left_out;
  finding not_made;  // the first lint left out, when one was
  not_made.start = a.first_left_out_start;
  not_made.end = a.first_left_out_end;
  const finding* first_left = a.lints_left_out ? &not_made : nullptr;
  auto leave = [&first_left](const finding& f, size_t& count) {
    count++;
    // f is an element of a.findings, not of shown, so the pointer holds while shown grows.
    if (!first_left || f.start < first_left->start) first_left = &f;
  };
  for (const finding& f : all) {
    if (f.level != LEVEL_ERROR) continue;
    if (shown.size() < MAX_ERRORS_SHOWN)
      shown.push_back(f);
    else
      leave(f, errors_left);
  }
  for (const finding& f : all)
    if (f.level == LEVEL_INFORMATION && shown.size() < MAX_SHOWN) shown.push_back(f);
  for (const finding& f : all) {
    if (f.level != LEVEL_WARNING) continue;
    if (shown.size() < MAX_SHOWN)
      shown.push_back(f);
    else
      leave(f, warnings_left);
  }
  if (!first_left) return shown;
  // For 250 errors and 300 warnings alone, 100 of each are shown and this becomes "150 more errors
  // and 200 more warnings".
  std::string message;
  if (errors_left) message = count_of(errors_left, "error");
  if (errors_left && warnings_left) message += " and ";
  if (warnings_left) message += count_of(warnings_left, "warning");
  finding left;
  left.level = LEVEL_INFORMATION;
  left.code = "not-shown";
  left.message = message + (errors_left + warnings_left == 1 ? " is" : " are") + " not shown.";
  left.start = first_left->start;
  left.end = first_left->end;
  shown.push_back(std::move(left));
  return shown;
}

}  // namespace lsp
