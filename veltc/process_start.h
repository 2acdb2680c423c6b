// What veltc sets up in its process before anything else.
#pragma once

namespace veltc {

/// How the process started.
struct process_start {
  bool stdin_closed = false;   // handle 0 was closed: standard input has nothing to read
  bool stdout_closed = false;  // handle 1 was closed: standard output is unwritable
};

/// Puts the null device on any of handles 0 to 2 that is closed (so that no
/// file opened later takes one of them), ignores SIGXFSZ and SIGPIPE (so that
/// a failing write is reported, not fatal).
process_start start_process();

}  // namespace veltc
