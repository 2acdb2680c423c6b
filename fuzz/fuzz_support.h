// What the fuzz targets check, shared by both. A failed check prints what
// failed and aborts, which libFuzzer (or the corpus replay) reports together
// with the input that caused it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "captured_output.h"
#include "rcl/settings.h"

namespace fuzz {

/// Prints "check failed: what" and detail to standard error, then aborts.
[[noreturn]] void fail(const char* what, const std::string& detail = "");

/// Fails with what unless ok.
inline void check(bool ok, const char* what, const std::string& detail = "") {
  if (!ok) fail(what, detail);
}

/// One compilation run: its result (0, or -1 after an error), its messages,
/// the settings it left and their RCB image.
struct compiled {
  int result = 0;
  std::string messages;
  rcl::settings s;
  std::vector<uint8_t> image;
};

/// Compiles text with compile, in memory, into c.
void compile_in_memory(const std::string& text, compiled& c);

/// Checks what holds for any settings that a compilation run or the RCB
/// reader leaves: every all-flag is 0 or 1 and a list with flag 1 has no names;
/// each list's count, names and byte size agree; no list holds a name twice;
/// every name is at most 63 bytes and holds no double quote; the numbers are at
/// least -1 and the switches 0 or 1.
void check_settings(const rcl::settings& s);

/// Checks that image is the RCB file for s: 132 bytes plus the byte sizes of
/// the lists, the header words as s says, then each list's names in order.
void check_image(const rcl::settings& s, const std::vector<uint8_t>& image);

/// Checks that image, which veltc wrote, is read back by librcb and
/// that the RCL text written for it compiles, without a message, to image.
void check_round_trip(const std::vector<uint8_t>& image);

/// bytes as a printable C string literal, for failure messages.
std::string quoted(const std::string& bytes);

}  // namespace fuzz
