#include "compile.h"

#include <fcntl.h>
#include <unistd.h>

#include "parser.h"
#include "rcb_writer.h"
#include "scanner.h"

namespace veltc {

namespace {

// The first token, then the statements, if the first token was read.
compile_result compile(scanner& sc, settings& s) {
  start_run(s);
  advance(sc);
  if (!sc.error) parse(sc, s);
  if (sc.input.failed) return READ_FAILED;
  for (const name_list& list : s.lists) {
    if (list.failure == ADD_NO_MEMORY) return OUT_OF_MEMORY;
    if (list.failure == ADD_TOO_LARGE) return TOO_MANY_NAMES;
  }
  return sc.error ? NOT_COMPILED : COMPILED;
}

}  // namespace

compile_result compile_text(const std::string& text, settings& s, FILE* out) {
  scanner sc;
  start_scanner(sc, text.c_str(), out);
  return compile(sc, s);
}

compile_result compile_file(int fd, size_t piece, settings& s, FILE* out) {
  scanner sc;
  if (!start_scanner(sc, fd, piece, out)) return OUT_OF_MEMORY;
  return compile(sc, s);
}

int veltc(const std::string& base_name, FILE* out) {
  std::string rcl_name = base_name + ".rcl";
  int fd = open(rcl_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(out, "Error : Cannot open RCL file \"%s\".\n", base_name.c_str());
    return -1;
  }
  settings s;
  compile_result result = compile_file(fd, 1 << 16, s, out);
  close(fd);
  switch (result) {
    case COMPILED:
      return write_rcb_file(base_name + ".rcb", base_name, s, out);
    case NOT_COMPILED:
      return -1;
    case READ_FAILED:
      std::fprintf(out, "Error : Cannot read RCL file \"%s\".\n", base_name.c_str());
      return -1;
    case OUT_OF_MEMORY:
      std::fprintf(out, "Error : Out of memory.\n");
      return -1;
    case TOO_MANY_NAMES:
      std::fprintf(out, "Error : Too many names for RCB file \"%s\".\n", base_name.c_str());
      return -1;
  }
  return -1;
}

}  // namespace veltc
