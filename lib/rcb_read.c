/* librcb: reading an RCB file from a path or a descriptor, bounded by what its
 * header announces. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rcb_internal.h"

/* The first block for the bytes after the header; it doubles as they arrive. */
enum { FIRST_BLOCK = 65536 };

static int fail_system(rcb_error* err, const char* name, const char* what, int number) {
  rcb_fail(err, RCB_ERROR_SYSTEM, name, "%s: %s", what, strerror(number));
  if (err != NULL) err->system_errno = number;
  return RCB_ERROR_SYSTEM;
}

/* Reads from fd into p until want bytes are there or the input ends; *got is
 * how many arrived. Returns 0 or the errno of the failed read. */
static int read_some(int fd, unsigned char* p, size_t want, size_t* got) {
  size_t used = 0;
  while (used < want) {
    ssize_t n = read(fd, p + used, want - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *got = used;
      return errno;
    }
    if (n == 0) break;
    used += (size_t)n;
  }
  *got = used;
  return 0;
}

/* Reads the bytes after the header into image (which holds the header and
 * has room for capacity bytes), growing it as they arrive, until the input
 * ends or limit bytes are there. */
static int read_rest(int fd, unsigned char** image, size_t* capacity, size_t limit, size_t* used,
                     const char* name, rcb_error* err) {
  for (;;) {
    if (*used == *capacity) {
      if (*capacity == limit) return RCB_OK;
      size_t bigger = *capacity > limit / 2 ? limit : 2 * *capacity;
      unsigned char* grown = realloc(*image, bigger);
      if (grown == NULL) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
      *image = grown;
      *capacity = bigger;
    }
    size_t got = 0;
    int number = read_some(fd, *image + *used, *capacity - *used, &got);
    *used += got;
    if (number != 0) return fail_system(err, name, "cannot read the file", number);
    if (*used < *capacity) return RCB_OK; /* the input ended */
  }
}

int rcb_open_fd(int fd, const char* name, rcb_file** file, rcb_error* err) {
  rcb_clear(err);
  if (file == NULL) return rcb_fail(err, RCB_ERROR_ARGUMENT, name, "a null pointer was given");
  *file = NULL;
  /* A regular file's size says, before a byte is read, whether it is what
   * its header announces. */
  struct stat st;
  int regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  off_t start = regular ? lseek(fd, 0, SEEK_CUR) : -1;
  regular = regular && start >= 0 && st.st_size >= start;

  unsigned char header[RCB_HEADER_BYTES];
  size_t got = 0;
  int number = read_some(fd, header, sizeof header, &got);
  if (number != 0) return fail_system(err, name, "cannot read the file", number);
  uint64_t total = 0;
  int code = rcb_check_header(header, got, name, &total, err);
  if (code != RCB_OK) return code;
  if (regular && (uint64_t)(st.st_size - start) != total)
    return rcb_fail_size(err, name, total, (uint64_t)(st.st_size - start));
  if (total >= SIZE_MAX) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");

  /* One byte more than announced shows a longer input without reading it. */
  size_t limit = (size_t)total + 1;
  size_t capacity = limit < FIRST_BLOCK ? limit : FIRST_BLOCK;
  unsigned char* image = malloc(capacity);
  if (image == NULL) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  memcpy(image, header, sizeof header);
  size_t used = sizeof header;
  code = read_rest(fd, &image, &capacity, limit, &used, name, err);
  if (code == RCB_OK && used != total) {
    if (used > total)
      code = rcb_fail(err, RCB_ERROR_FORMAT, name,
                      "the header and the byte sizes of the name blocks add up to %llu bytes, "
                      "but the file is longer",
                      (unsigned long long)total);
    else
      code = rcb_fail_size(err, name, total, used);
  }
  if (code != RCB_OK) {
    free(image);
    return code;
  }
  return rcb_build(image, used, name, file, err);
}

int rcb_open(const char* path, rcb_file** file, rcb_error* err) {
  rcb_clear(err);
  if (path == NULL || file == NULL)
    return rcb_fail(err, RCB_ERROR_ARGUMENT, path ? path : "(no path)", "a null pointer was given");
  *file = NULL;
  int fd;
  do fd = open(path, O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return fail_system(err, path, "cannot open the file", errno);
  int code = rcb_open_fd(fd, path, file, err);
  close(fd); /* read only: nothing to lose when close fails */
  return code;
}
