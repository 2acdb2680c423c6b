// The compilation: RCL text in, settings and diagnostic records out. Opens
// no file and prints nothing; veltc's run (run.h) does both around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rcl/diagnostic.h"
#include "rcl/settings.h"

namespace rcl {

class statement_listener;  // statement_listener.h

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

/// Where a compilation reads the RCL text: a text in memory, up to its first
/// NUL byte (text), or a descriptor from its current offset, in reads of at
/// most piece bytes.
struct compile_input {
  const std::string* text = nullptr;  // null: read fd
  int fd = -1;
  size_t piece = 0;
  int64_t fail_read_at = -1;  // a test's: the read that would bring this byte fails (EIO)
  // The text's buffer holds OVERREAD (text_source.h) bytes behind its NUL,
  // zeros, which its owner keeps (has_spare): the scanner takes 16 at a time.
  bool spare = false;
};

/// The bytes a text keeps behind its NUL for the scanner.
constexpr size_t TEXT_SPARE = 16;

/// Whether text's buffer has TEXT_SPARE bytes behind its NUL (its capacity
/// beyond its size; keep_spare makes them zeros).
inline bool has_spare(const std::string& text) {
  return text.capacity() - text.size() >= TEXT_SPARE;
}

/// Makes text's buffer hold TEXT_SPARE zero bytes behind its NUL, growing it
/// by an eighth when it must, so that a run of edits seldom moves it.
inline void keep_spare(std::string& text) {
  const size_t size = text.size();
  if (!has_spare(text)) text.reserve(size + size / 8 + TEXT_SPARE);
  text.append(TEXT_SPARE, '\0');
  text.resize(size);
}

/// The text in memory (which must outlive the compilation). With spare, its
/// owner keeps the room behind it (keep_spare) until the compilation ends.
inline compile_input text_input(const std::string& text, bool spare = false) {
  return compile_input{&text, -1, 0, -1, spare && has_spare(text)};
}

/// The descriptor fd, read in pieces of at most piece bytes.
inline compile_input file_input(int fd, size_t piece, int64_t fail_read_at = -1) {
  return compile_input{nullptr, fd, piece, fail_read_at};
}

/// How a compilation runs, beside its input.
struct compile_options {
  error_mode mode = STOP_AT_FIRST_ERROR;
  statement_listener* listener = nullptr;  // told each statement as it is read
  int* read_error = nullptr;               // where a failed read's errno goes
};

/// Compiles the RCL text of input into s, which the run starts from its
/// starting values, reporting every warning and error to sink. On a failure s
/// holds what was read before it (with REPORT_EVERY_ERROR, what the
/// statements without an error said). A failed read is returned, not
/// reported; its errno goes to options.read_error when that is given.
compile_result compile(const compile_input& input, settings& s, diagnostic_sink& sink,
                       const compile_options& options = {});

/// A run of statements of a text in memory: those that begin from start, a
/// statement's keyword on line (every line feed counted), up to end, where
/// the next statement or the text's end is.
struct statement_run {
  size_t start = 0;
  size_t end = 0;
  int64_t line = 1;
};

/// Compiles only the statements of runs (in the order of the text) of the
/// text in memory of input into s, as compile would a text that held them
/// alone where they stand: records and listener calls carry their places in
/// the whole text, and lines as an editor counts them. Returns as compile
/// does, after the first error with STOP_AT_FIRST_ERROR. runs_held says
/// whether each run ended at its end: false when a token went on past it,
/// and the result then says nothing of those statements.
compile_result compile_runs(const compile_input& input, const std::vector<statement_run>& runs,
                            settings& s, diagnostic_sink& sink, const compile_options& options,
                            bool& runs_held);

}  // namespace rcl
