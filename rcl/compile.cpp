#include "rcl/compile.h"

#include <sys/stat.h>

#include "rcl/parser.h"
#include "rcl/scanner.h"

namespace rcl {

static_assert(TEXT_SPARE >= static_cast<size_t>(OVERREAD),
              "the scan reads OVERREAD bytes past a NUL");

namespace {

// The bytes of the text that the scanner has read.
uint64_t bytes_read(const void* reader) {
  const scanner& sc = *static_cast<const scanner*>(reader);
  return static_cast<uint64_t>(position(sc.input, sc.inpptr));
}

// The first token, then the statements, if the first token was read (or the
// run goes on after errors). bytes is the text's length, 0 when not known;
// the lists ask how far sc has read only while it reads.
compile_result run(scanner& sc, settings& s, uint64_t bytes, const compile_options& options) {
  expect_text(s, text_progress{bytes, bytes_read, &sc});
  start_run(s);
  advance(sc);
  if (sc.error && options.mode == REPORT_EVERY_ERROR && !read_cut_short(sc)) skip_to_statement(sc);
  if (!sc.error) parse(sc, s, options.mode, options.listener);
  end_text(s);
  if (sc.input.failed) return READ_FAILED;
  for (const name_list& list : s.lists) {
    if (list.failure == ADD_NO_MEMORY) return OUT_OF_MEMORY;
    if (list.failure == ADD_TOO_LARGE) return TOO_MANY_NAMES;
  }
  return sc.error ? NOT_COMPILED : COMPILED;
}

}  // namespace

compile_result compile(const compile_input& input, settings& s, diagnostic_sink& sink,
                       const compile_options& options) {
  scanner sc;
  if (input.text) {
    const char* nul = input.text->c_str() + input.text->size();
    start_scanner(sc, input.text->c_str(), sink, input.spare ? nul : nullptr);
    return run(sc, s, input.text->size(), options);
  }
  if (!start_scanner(sc, input.fd, input.piece, sink, input.fail_read_at)) return OUT_OF_MEMORY;
  // A file whose first read fills the window may be large; a smaller one is
  // not asked its size (one system call less at start-up).
  uint64_t bytes = 0;
  struct stat st;
  if (static_cast<size_t>(sc.input.limit - sc.input.start) >= input.piece &&
      fstat(input.fd, &st) == 0 && S_ISREG(st.st_mode))
    bytes = static_cast<uint64_t>(st.st_size);
  compile_result result = run(sc, s, bytes, options);
  if (options.read_error) *options.read_error = sc.input.error;
  return result;
}

}  // namespace rcl
