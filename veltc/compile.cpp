#include "compile.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "parser.h"
#include "rcb_writer.h"
#include "scanner.h"

namespace veltc {

namespace {

// The first token, then the statements, if the first token was read.
int compile(scanner& sc, settings& s) {
  start_run(s);
  advance(sc);
  if (!sc.error) parse(sc, s);
  return sc.error ? -1 : 0;
}

}  // namespace

int compile_text(const std::string& text, settings& s, FILE* out) {
  scanner sc;
  start_scanner(sc, text.c_str(), out);
  return compile(sc, s);
}

compile_result compile_file(int fd, size_t piece, settings& s, FILE* out) {
  scanner sc;
  start_scanner(sc, fd, piece, out);
  int result = compile(sc, s);
  if (sc.input.failed) return READ_FAILED;
  return result == 0 ? COMPILED : NOT_COMPILED;
}

int veltc(const std::string& base_name, FILE* out) {
  try {
    std::string rcl_name = base_name + ".rcl";
    int fd = open(rcl_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(out, "Error : Cannot open RCL file \"%s\".\n", base_name.c_str());
      return -1;
    }
    settings s;
    compile_result result = compile_file(fd, 1 << 16, s, out);
    close(fd);
    if (result == READ_FAILED) {
      std::fprintf(out, "Error : Cannot read RCL file \"%s\".\n", base_name.c_str());
      return -1;
    }
    if (result != COMPILED) return -1;
    return write_rcb_file(base_name + ".rcb", base_name, s, out);
  } catch (const std::bad_alloc&) {
    std::fprintf(out, "Error : Out of memory.\n");
    return -1;
  } catch (const std::length_error&) {
    std::fprintf(out, "Error : Too many names for RCB file \"%s\".\n", base_name.c_str());
    return -1;
  }
}

}  // namespace veltc
