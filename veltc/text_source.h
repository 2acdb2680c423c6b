// The RCL text as the scanner reads it from a file: a window of bytes that is
// refilled as the scanner moves on, so that a file of any size is read once
// and never held whole.
#pragma once

#include <cstddef>
#include <vector>

namespace veltc {

/// The bytes of one token, and what the scanner may look at behind its first
/// byte, always fit this many bytes (a literal string stops at 64 characters).
constexpr size_t LOOKAHEAD = 128;

struct text_source {
  int fd = -1;               // the file being read
  size_t piece = 1 << 16;    // bytes asked of one read
  std::vector<char> window;  // the bytes in hand, then a NUL
  bool at_end = false;       // the file has no more bytes, or a read failed
  bool failed = false;       // a read failed
};

/// Makes src read fd in pieces of piece bytes (at least 1).
void open_source(text_source& src, int fd, size_t piece);

/// Keeps the bytes from inpptr to limit (the window's NUL), moves them to the
/// window's start and reads behind them until at least LOOKAHEAD bytes are in
/// hand or the file ends. Sets inpptr to the first kept byte and limit to the
/// NUL now ending the bytes in hand. A failed read ends the file and sets failed.
void refill(text_source& src, const char*& inpptr, const char*& limit);

}  // namespace veltc
