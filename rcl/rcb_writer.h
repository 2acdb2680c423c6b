// Writing the settings as an RCB file.
#pragma once

#include <sys/uio.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rcb_format.h"
#include "rcl/settings.h"

namespace rcl {

/// The 33 header words for s, in header order.
std::array<int32_t, RCB_HEADER_WORDS> rcb_header(const settings& s);

/// The RCB file for s as the pieces to write, in file order: the 132 header
/// bytes, kept in header, then the name block of each non-empty list. The
/// pieces point into header and into s.
struct rcb_pieces {
  uint8_t header[RCB_HEADER_BYTES];
  iovec piece[1 + RCB_LIST_COUNT];
  int count;
};
void gather_rcb(const settings& s, rcb_pieces& out);

/// The whole RCB file for s, as bytes.
std::vector<uint8_t> rcb_image(const settings& s);

}  // namespace rcl
