// Where the scanner's bytes come from: a NUL-terminated text in memory, or a
// file read through a window that is refilled as the scanner moves on, so that
// a file of any size is read once and never held whole. Against reading a
// 12 MB file of a million names whole, the window of 64 KiB makes the run
// 30-50% faster and takes a third of the memory at its peak. The scanner sees
// neither: it asks for look-ahead with ensure_lookahead and reads bytes up to
// the next NUL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rcl/raw_array.h"

namespace rcl {

/// The bytes of one token, and what the scanner may look at behind its first
/// byte, always fit this many bytes (a literal string stops at 64 characters).
constexpr ptrdiff_t LOOKAHEAD = 128;

/// A file's window may be read this many bytes past its NUL (limit), so that
/// the scanner can take bytes 16 at a time; a text in memory may not unless
/// its owner keeps that room (compile_input::spare). Those bytes are zeros.
constexpr ptrdiff_t OVERREAD = 16;

struct text_source {
  int fd = -1;                           // the file being read, or -1 for a text in memory
  size_t piece = 1 << 16;                // bytes asked of one read
  raw_array<unsigned char> window;       // a file's bytes in hand, then a NUL
  const unsigned char* start = nullptr;  // the first byte in hand
  const unsigned char* limit = nullptr;  // a file: the NUL behind the bytes in hand
  int64_t offset = 0;                    // the position in the input of the byte at start
  bool at_end = true;                    // no more bytes will come
  bool failed = false;                   // a read failed
  int error = 0;                         // then its errno
  // A test's (replace_seams::fail_read_at): the read that would bring the
  // byte at this position fails (EIO) instead; -1: none does.
  int64_t fail_at = -1;
};

/// Makes src the NUL-terminated text, whole in hand; returns its first byte.
/// With spare_nul (the text's NUL, behind which OVERREAD bytes may be
/// read), the scanner takes its bytes 16 at a time as in a file's window.
const unsigned char* open_text(text_source& src, const char* text, const char* spare_nul = nullptr);

/// Makes src read fd in pieces of piece bytes (at least 1) and reads the
/// first ones; returns the first byte in hand, or nullptr when there is no
/// memory for the window. fail_at is a test's, as text_source::fail_at.
const unsigned char* open_file(text_source& src, int fd, size_t piece, int64_t fail_at = -1);

/// Moves the bytes from p on to the window's start and reads behind them
/// until at least LOOKAHEAD bytes are in hand or the file ends; p follows
/// its byte. A failed read ends the file and sets failed.
void refill(text_source& src, const unsigned char*& p);

/// Makes sure that the LOOKAHEAD bytes from p on, or all the input has left,
/// are in hand and end with a NUL; p follows its byte when the bytes move.
/// A NUL at p afterwards is the end of the input or a NUL byte of the text.
inline void ensure_lookahead(text_source& src, const unsigned char*& p) {
  if (!src.at_end && src.limit - p < LOOKAHEAD) refill(src, p);
}

/// The position in the input of the byte at p (in hand), from 0.
inline int64_t position(const text_source& src, const unsigned char* p) {
  return src.offset + (p - src.start);
}

}  // namespace rcl
