// Writing the settings as an RCB file.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "rcb_format.h"
#include "settings.h"

namespace veltc {

/// The 33 header words for s, in header order.
std::array<int32_t, rcb::RCB_HEADER_WORDS> rcb_header(const settings& s);

/// Hands the RCB file for s to emit piece by piece, in file order: the 132
/// header bytes, then the name block of each non-empty list. Stops at the first
/// piece that emit refuses (returns false) and then returns false.
bool emit_rcb(const settings& s, const std::function<bool(const void* data, size_t size)>& emit);

/// The whole RCB file for s, as bytes.
std::vector<uint8_t> rcb_image(const settings& s);

/// Writes the RCB file for s to path so that it is whole or not there: a
/// temporary file beside it, renamed into place once everything is written.
/// An existing file keeps its permission bits, a new one gets 0600. On failure
/// prints "Cannot create" or "Cannot write" with base_name to out, leaves any
/// earlier file as it was, and returns -1; else returns 0.
int write_rcb_file(const std::string& path, const std::string& base_name, const settings& s,
                   FILE* out);

}  // namespace veltc
