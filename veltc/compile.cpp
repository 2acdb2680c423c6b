#include "compile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <stdexcept>

#include "parser.h"
#include "rcb_writer.h"
#include "scanner.h"

namespace veltc {

namespace {

// Reads the whole file behind fd into text. Returns false on a read error.
bool read_whole(int fd, std::string& text) {
  struct stat st;
  size_t expected = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  text.resize(expected + 1);  // one byte more, to see the end without a second pass
  size_t used = 0;
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    ssize_t n = read(fd, &text[used], text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  text.resize(used);
  return true;
}

}  // namespace

int compile_text(const std::string& text, settings& s, FILE* out) {
  scanner sc;
  start_scanner(sc, text.c_str(), out);
  start_run(s);
  advance(sc);
  if (!sc.error) parse(sc, s);
  return sc.error ? -1 : 0;
}

int veltc(const std::string& base_name, FILE* out) {
  try {
    std::string rcl_name = base_name + ".rcl";
    int fd = open(rcl_name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::fprintf(out, "Error : Cannot open RCL file \"%s\".\n", base_name.c_str());
      return -1;
    }
    std::string text;
    bool read_ok = read_whole(fd, text);
    close(fd);
    if (!read_ok) {
      std::fprintf(out, "Error : Cannot read RCL file \"%s\".\n", base_name.c_str());
      return -1;
    }

    settings s;
    int result = compile_text(text, s, out);
    std::string().swap(text);  // the text is not needed while the RCB file is written
    if (result != 0) return -1;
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
