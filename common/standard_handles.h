// The standard handles at start-up.
#pragma once

namespace velt {

/// Which of handles 0 to 2 the process was started without, and whether
/// each of them now holds the null device.
struct standard_handles {
  bool closed[3] = {false, false, false};  // handle i was closed at the start
  bool filled = true;                      // false: the null device could not be put on one of them
};

/// Puts the null device on handle, read and write, so that the next file
/// opened cannot take it. False when that fails; the handle then stays as it
/// was.
bool put_null_device(int handle);

/// Puts the null device on each of handles 0 to 2 that is closed, so that no
/// file opened later lands on a standard handle and is written by a message
/// meant for the console.
standard_handles fill_standard_handles();

}  // namespace velt
