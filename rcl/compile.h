// The compilation: RCL text in, settings and diagnostic records out. Opens
// no file and prints nothing; veltc's run (run.h) does both around it.
#pragma once

#include <cstddef>
#include <string>

#include "rcl/diagnostic.h"
#include "rcl/settings.h"

namespace rcl {

struct name_watch;    // decide.h
class list_observer;  // list_observer.h

/// The result of a compilation: compiled, an error reported, or a failure
/// that the caller reports (it knows the file's name).
enum compile_result {
  COMPILED = 0,
  NOT_COMPILED = -1,    // an error, reported to the sink
  READ_FAILED = -2,     // reading the file failed
  OUT_OF_MEMORY = -3,   // memory ran out
  TOO_MANY_NAMES = -4,  // a list outgrew what an RCB file can hold
};

/// What a compilation does after an error.
enum error_mode {
  STOP_AT_FIRST_ERROR,  // read no further token, as veltc always has
  REPORT_EVERY_ERROR,   // step over the offending token, go on at the next statement
};

/// Compiles the RCL text (up to its first NUL byte) into s, which the run
/// starts from its starting values, reporting every warning and error to
/// sink. On a failure s holds what was read before it (with
/// REPORT_EVERY_ERROR, what the statements without an error said). With
/// watch, the parser keeps there the statements that decided its name; with
/// observer, it tells it what each list statement did.
compile_result compile_text(const std::string& text, settings& s, diagnostic_sink& sink,
                            error_mode mode = STOP_AT_FIRST_ERROR, name_watch* watch = nullptr,
                            list_observer* observer = nullptr);

/// Compiles the RCL text read from fd, in reads of at most piece bytes, as
/// compile_text would. A failed read is returned, not reported; its errno
/// goes to read_error when that is given. fail_read_at is a test's: the
/// read that would bring the byte at that position fails (EIO).
compile_result compile_file(int fd, size_t piece, settings& s, diagnostic_sink& sink,
                            error_mode mode = STOP_AT_FIRST_ERROR, int* read_error = nullptr,
                            int64_t fail_read_at = -1);

}  // namespace rcl
