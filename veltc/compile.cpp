#include "compile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "parser.h"
#include "rcb_writer.h"
#include "scanner.h"

namespace veltc {

namespace {

// The bytes of the text that the scanner has read.
uint64_t bytes_read(const void* reader) {
  const scanner& sc = *static_cast<const scanner*>(reader);
  return static_cast<uint64_t>(position(sc.input, sc.inpptr));
}

// The first token, then the statements, if the first token was read. bytes is
// the text's length, 0 when not known; the lists ask how far sc has read only
// while it reads.
compile_result compile(scanner& sc, settings& s, uint64_t bytes) {
  expect_text(s, text_progress{bytes, bytes_read, &sc});
  start_run(s);
  advance(sc);
  if (!sc.error) parse(sc, s);
  end_text(s);
  if (sc.input.failed) return READ_FAILED;
  for (const name_list& list : s.lists) {
    if (list.failure == ADD_NO_MEMORY) return OUT_OF_MEMORY;
    if (list.failure == ADD_TOO_LARGE) return TOO_MANY_NAMES;
  }
  return sc.error ? NOT_COMPILED : COMPILED;
}

}  // namespace

compile_result compile_text(const std::string& text, settings& s, FILE* out, const gnu_sink* gnu) {
  scanner sc;
  start_scanner(sc, text.c_str(), out);
  sc.gnu = gnu;
  return compile(sc, s, text.size());
}

compile_result compile_file(int fd, size_t piece, settings& s, FILE* out, const gnu_sink* gnu) {
  scanner sc;
  if (!start_scanner(sc, fd, piece, out)) return OUT_OF_MEMORY;
  // A file whose first read fills the window may be large; a smaller one is
  // not asked its size (one system call less at start-up).
  uint64_t bytes = 0;
  struct stat st;
  if (static_cast<size_t>(sc.input.limit - sc.input.start) >= piece && fstat(fd, &st) == 0 &&
      S_ISREG(st.st_mode))
    bytes = static_cast<uint64_t>(st.st_size);
  sc.gnu = gnu;
  return compile(sc, s, bytes);
}

int write_rcb_file(const std::string& path, const std::string& base_name, const settings& s,
                   FILE* out, const gnu_sink* gnu, const replace_context& ctx) {
  auto write_content = [&s](int fd) {
    // One write for the whole file: a small one is written with one system
    // call rather than up to ten.
    rcb_pieces pieces;
    gather_rcb(s, pieces);
    return write_all(fd, pieces.piece, pieces.count);
  };
  switch (replace_file(path, 0600, write_content, ctx)) {
    case REPLACED:
      return 0;
    case CANNOT_CREATE:
      report_failure(out, gnu, "Error : ", "Cannot create RCB file \"%s\".", base_name.c_str());
      return -1;
    case CANNOT_WRITE:
      report_failure(out, gnu, "Error : ", "Cannot write RCB file \"%s\".", base_name.c_str());
      return -1;
    case NOT_READY:
      break;
  }
  return -1;
}

run_files default_files(const std::string& base_name) {
  return run_files{base_name, base_name + ".rcl", base_name + ".rcb"};
}

int veltc(const run_files& files, FILE* out, const replace_context& ctx) {
  const std::string& base_name = files.base_name;
  gnu_sink sink{files.gnu, files.rcl_path};
  const gnu_sink* gnu = files.gnu ? &sink : nullptr;
  int fd = open(files.rcl_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    report_failure(out, gnu, "Error : ", "Cannot open RCL file \"%s\".", base_name.c_str());
    return -1;
  }
  settings s;
  compile_result result = compile_file(fd, 1 << 16, s, out, gnu);
  close(fd);
  switch (result) {
    case COMPILED:
      if (files.check) return 0;
      return write_rcb_file(files.rcb_path, base_name, s, out, gnu, ctx);
    case NOT_COMPILED:
      return -1;
    case READ_FAILED:
      report_failure(out, gnu, "Error : ", "Cannot read RCL file \"%s\".", base_name.c_str());
      return -1;
    case OUT_OF_MEMORY:
      report_failure(out, gnu, "Error : ", "Out of memory.");
      return -1;
    case TOO_MANY_NAMES:
      report_failure(out, gnu, "Error : ", "Too many names for RCB file \"%s\".",
                     base_name.c_str());
      return -1;
  }
  return -1;
}

}  // namespace veltc
