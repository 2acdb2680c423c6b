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

/* The first block for the image, header included; it doubles as bytes arrive,
 * and the names in it are checked before more is read. */
enum { FIRST_BLOCK = 1 << 20 };

static int fail_system(rcb_error* err, const char* name, const char* what, int number) {
  rcb_fail(err, RCB_ERROR_SYSTEM, name, "%s: %s", what, strerror(number));
  if (err != NULL) err->system_errno = number;
  return RCB_ERROR_SYSTEM;
}

/* Reads from fd into p until want bytes are there or the input ends; *got is
 * how many arrived. Returns 0 or the errno of the failed read. A read broken
 * by a signal is not retried: EINTR is how a caller's alarm breaks in. */
static int read_some(int fd, unsigned char* p, size_t want, size_t* got) {
  size_t used = 0;
  while (used < want) {
    ssize_t n = read(fd, p + used, want - used);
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

/* Reads the rest of file's image of size bytes into *image (which holds the
 * first used bytes and has room for capacity), growing it as bytes arrive and
 * checking the names in each part before the next is read. Never asks for a
 * byte past size: a pipe whose writer stays open is read to the end of the
 * image and no further. */
static int read_image(int fd, rcb_file* file, unsigned char** image, size_t capacity, size_t size,
                      const char* name, rcb_error* err) {
  size_t used = RCB_HEADER_BYTES;
  for (;;) {
    int code = rcb_take(file, *image, used, name, err);
    if (code != RCB_OK || used == size) return code;
    if (used == capacity) {
      size_t bigger = capacity > size / 2 ? size : 2 * capacity;
      unsigned char* grown = realloc(*image, bigger);
      if (grown == NULL) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
      *image = grown;
      capacity = bigger;
    }
    size_t got = 0;
    int number = read_some(fd, *image + used, capacity - used, &got);
    used += got;
    if (number != 0) return fail_system(err, name, "cannot read the file", number);
    if (used < capacity) return rcb_fail_size(err, name, size, used); /* the input ended */
  }
}

/* Ends an open with its result code: on success f, holding the size bytes
 * of image, is the file opened; on a failure both go. */
static int end_open(int code, rcb_file* f, unsigned char* image, size_t size, rcb_file** file) {
  if (code != RCB_OK) {
    rcb_close(f);
    free(image);
    return code;
  }
  rcb_finish(f, image, size);
  *file = f;
  return RCB_OK;
}

/* A regular file of at most this many bytes from where it is read is read
 * whole, with one read of its size, and checked where it lies: its header
 * and size first, then its names. The bound is the piecewise path's first
 * block, so a file of the wrong size or with a bad header costs no more
 * memory than that path would give it. */
enum { WHOLE_READ_LIMIT = FIRST_BLOCK };

/* Opens the size bytes that fd holds from where it stands (a regular file of
 * at most WHOLE_READ_LIMIT bytes there) with one read of them all. */
static int open_whole(int fd, size_t size, const char* name, rcb_file** file, rcb_error* err) {
  unsigned char* image = malloc(size > 0 ? size : 1);
  if (image == NULL) return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  size_t got = 0;
  int number = read_some(fd, image, size, &got);
  uint64_t total = 0;
  int code = number != 0 ? fail_system(err, name, "cannot read the file", number)
                         : rcb_check_header(image, got, name, &total, err);
  if (code == RCB_OK && total != size) code = rcb_fail_size(err, name, total, size);
  if (code == RCB_OK && got < size) code = rcb_fail_size(err, name, total, got); /* it shrank */
  rcb_file* f = NULL;
  if (code == RCB_OK) code = rcb_begin(image, name, &f, err);
  if (code == RCB_OK) code = rcb_take(f, image, size, name, err);
  return end_open(code, f, image, size, file);
}

/* Opens what fd holds from where it stands; at_start says that it stands at
 * the start of the file (the library opened it), which then needs no seek. */
static int open_descriptor(int fd, int at_start, const char* name, rcb_file** file,
                           rcb_error* err) {
  /* A regular file's size says, before a name is looked at, whether it is
   * what its header announces. */
  struct stat st;
  int regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  off_t start = !regular ? -1 : at_start ? 0 : lseek(fd, 0, SEEK_CUR);
  regular = regular && start >= 0 && st.st_size >= start;
  if (regular && (uint64_t)(st.st_size - start) <= WHOLE_READ_LIMIT)
    return open_whole(fd, (size_t)(st.st_size - start), name, file, err);

  /* A larger file, a pipe or a device: the header, then the names in parts. */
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

  size_t size = (size_t)total;
  size_t capacity = size < FIRST_BLOCK ? size : FIRST_BLOCK;
  rcb_file* f = NULL;
  code = rcb_begin(header, name, &f, err);
  if (code != RCB_OK) return code;
  unsigned char* image = malloc(capacity);
  if (image == NULL) {
    rcb_close(f);
    return rcb_fail(err, RCB_ERROR_MEMORY, name, "out of memory");
  }
  memcpy(image, header, sizeof header);
  code = read_image(fd, f, &image, capacity, size, name, err);
  return end_open(code, f, image, size, file);
}

int rcb_open_fd(int fd, const char* name, rcb_file** file, rcb_error* err) {
  rcb_clear(err);
  if (file == NULL) return rcb_fail(err, RCB_ERROR_ARGUMENT, name, "a null pointer was given");
  *file = NULL;
  return open_descriptor(fd, 0, name, file, err);
}

int rcb_open(const char* path, rcb_file** file, rcb_error* err) {
  rcb_clear(err);
  if (path == NULL || file == NULL)
    return rcb_fail(err, RCB_ERROR_ARGUMENT, path ? path : "(no path)", "a null pointer was given");
  *file = NULL;
  /* Not retried on EINTR either: opening a FIFO waits for its writer. */
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail_system(err, path, "cannot open the file", errno);
  int code = open_descriptor(fd, 1, path, file, err);
  close(fd); /* read only: nothing to lose when close fails */
  return code;
}
