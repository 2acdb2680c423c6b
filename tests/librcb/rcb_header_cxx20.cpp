// rcb.hpp as a C++20 program sees it: the names of a list are a range that
// the standard's range algorithms take.
#include <algorithm>
#include <ranges>

#include "rcb.hpp"

static_assert(std::ranges::forward_range<rcb::name_range>);
static_assert(std::forward_iterator<rcb::name_range::iterator>);

bool rcb_header_cxx20_check(const rcb::file& file);

bool rcb_header_cxx20_check(const rcb::file& file) {
  return std::ranges::any_of(file.names(RCB_DEBUG), [](std::string_view n) { return n == "a"; });
}
