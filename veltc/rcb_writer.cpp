#include "rcb_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace veltc {

std::array<int32_t, rcb::RCB_HEADER_WORDS> rcb_header(const settings& s) {
  std::array<int32_t, rcb::RCB_HEADER_WORDS> table{};
  table[0] = rcb::RCB_MAGIC;
  for (int i = 0; i < rcb::RCB_LIST_COUNT; i++) {
    table[rcb::word_all(i)] = s.lists[i].all;
    table[rcb::word_count(i)] = s.lists[i].count;
    table[rcb::word_bytes(i)] = compute(s.lists[i]);
  }
  for (const scalar_row& row : SCALARS) table[row.word] = s.*row.member;
  return table;
}

bool emit_rcb(const settings& s, const std::function<bool(const void*, size_t)>& emit) {
  uint8_t header[rcb::RCB_HEADER_BYTES];
  std::array<int32_t, rcb::RCB_HEADER_WORDS> table = rcb_header(s);
  for (int w = 0; w < rcb::RCB_HEADER_WORDS; w++)
    rcb::put_u32_le(header + 4 * w, static_cast<uint32_t>(table[w]));
  if (!emit(header, sizeof header)) return false;
  // Each list already keeps its names packed as its block.
  for (const name_list& list : s.lists) {
    if (!list.names.empty() && !emit(list.names.data(), list.names.size())) return false;
  }
  return true;
}

std::vector<uint8_t> rcb_image(const settings& s) {
  std::vector<uint8_t> image;
  emit_rcb(s, [&image](const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    image.insert(image.end(), bytes, bytes + size);
    return true;
  });
  return image;
}

namespace {

bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The file that path names in the end: a symbolic link is written through, as
// an open of path would, rather than replaced.
std::string final_target(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string target = real;
      std::free(real);
      return target;
    }
  }
  return path;
}

}  // namespace

int write_rcb_file(const std::string& path, const std::string& base_name, const settings& s,
                   FILE* out) {
  std::string target = final_target(path);
  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  // An existing file must be one we may write: renaming over a read-only file
  // or a directory would bypass what its owner set.
  if (exists &&
      (!S_ISREG(old.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)) {
    std::fprintf(out, "Error : Cannot create RCB file \"%s\".\n", base_name.c_str());
    return -1;
  }

  // The temporary file lies in the target's directory, so that rename replaces
  // the target in one step.
  size_t slash = target.rfind('/');
  std::string temp =
      (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + ".veltc-XXXXXX";
  int fd = mkstemp(temp.data());  // created with mode 0600
  if (fd < 0) {
    std::fprintf(out, "Error : Cannot create RCB file \"%s\".\n", base_name.c_str());
    return -1;
  }
  bool ok = !exists || fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && emit_rcb(s, [fd](const void* data, size_t size) { return write_all(fd, data, size); });
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    std::fprintf(out, "Error : Cannot write RCB file \"%s\".\n", base_name.c_str());
    return -1;
  }
  return 0;
}

}  // namespace veltc
