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

// The bytes of a compilation's runs read: those of the runs before the
// current one, and of it up to where sc has read.
struct runs_read {
  const scanner* sc = nullptr;
  const statement_run* current = nullptr;
  uint64_t before = 0;
};

uint64_t bytes_of_runs_read(const void* reader) {
  const runs_read& r = *static_cast<const runs_read*>(reader);
  return r.before + static_cast<uint64_t>(position(r.sc->input, r.sc->inpptr)) - r.current->start;
}

compile_result result_of(const scanner& sc, const settings& s) {
  if (sc.input.failed) return READ_FAILED;
  for (const name_list& list : s.lists) {
    if (list.failure == ADD_NO_MEMORY) return OUT_OF_MEMORY;
    if (list.failure == ADD_TOO_LARGE) return TOO_MANY_NAMES;
  }
  return sc.error ? NOT_COMPILED : COMPILED;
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
  return result_of(sc, s);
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

compile_result compile_runs(const compile_input& input, const std::vector<statement_run>& runs,
                            settings& s, diagnostic_sink& sink, const compile_options& options,
                            bool& runs_held) {
  scanner sc;
  const char* nul = input.text->c_str() + input.text->size();
  start_scanner(sc, input.text->c_str(), sink, input.spare ? nul : nullptr);
  // The lists grow as if the runs were the whole text.
  uint64_t bytes = 0;
  for (const statement_run& r : runs) bytes += r.end - r.start;
  runs_read read{&sc, runs.empty() ? nullptr : runs.data(), 0};
  expect_text(s, text_progress{bytes, bytes_of_runs_read, &read});
  start_run(s);
  runs_held = true;
  for (const statement_run& r : runs) {
    read.current = &r;
    seek(sc, static_cast<int64_t>(r.start), r.line);
    advance(sc);
    if (!sc.error) parse(sc, s, options.mode, options.listener, static_cast<int64_t>(r.end));
    if (sc.error && options.mode == STOP_AT_FIRST_ERROR) break;
    if (sc.tok_start != static_cast<int64_t>(r.end)) {
      runs_held = false;
      break;
    }
    read.before += r.end - r.start;
  }
  end_text(s);
  return result_of(sc, s);
}

}  // namespace rcl
