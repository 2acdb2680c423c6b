#include "veltc/process_start.h"

#include <csignal>

#include "common/standard_handles.h"

namespace veltc {

process_start start_process() {
  process_start start;
  // A handle left closed only costs the protection: veltc runs on.
  const velt::standard_handles handles = velt::fill_standard_handles();
  start.stdin_closed = handles.closed[0];
  start.stdout_closed = handles.closed[1];
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  return start;
}

}  // namespace veltc
