// The RCB reader: turns the bytes of an RCB file back into the settings that
// veltc wrote them from, refusing anything that no RCL file can produce.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "settings.h"

namespace rcbdump {

/// Reads the RCB image data[0..size) into out, which it first empties. Returns
/// true when the image is well formed and RCL can express every value in it:
/// the header is complete, the magic is RCB_MAGIC, the byte sizes add up to
/// size, each block holds exactly its count of NUL-ended names, every name is
/// free of double quotes, at most MAX_NAME_LENGTH bytes and not given twice in
/// its list, every all-flag is 0 or 1 and clear on a list with names, every
/// number is at least -1 and every switch 0 or 1. Otherwise returns false with
/// out in an unspecified state and why saying, in one line without the file's
/// name, what is wrong. Never reads outside data[0..size).
bool read_rcb(const uint8_t* data, size_t size, veltc::settings& out, std::string& why);

}  // namespace rcbdump
