// Retrying a system call that a signal interrupted.
#pragma once

#include <cerrno>

namespace velt {

/// Calls call() until it succeeds or fails for another reason than EINTR;
/// returns its last result (errno then tells why it failed). For calls that
/// return a negative value on failure: read, writev, open, waitpid, poll...
template <typename Call>
auto retry_on_eintr(Call call) -> decltype(call()) {
  decltype(call()) result;
  while ((result = call()) < 0 && errno == EINTR) {
  }
  return result;
}

}  // namespace velt
