/* rcb_open_bench DIR [OPENS]: librcb's open of a small file beside its floor.
 * DIR holds f0.rcb to f255.rcb, small RCB files; each timing opens them in
 * turn, the first 16 or all 256, OPENS times (default 20000): rcb_open and
 * rcb_close, against the floor of any open of a whole file, the four system
 * calls open, fstat, read (the whole size, into one buffer) and close. The two
 * alternate in blocks, 8 of each; each figure is the median over its blocks
 * of the time per open. Prints one line: "ours16 floor16 ours256 floor256",
 * in nanoseconds, for bench/rcb_bench.sh to pair with another build's. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "rcb.h"

enum { FILES = 256, BLOCKS = 8 };

static char paths[FILES][4096];
static char buffer[1 << 16];

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int ours(const char* path) {
  rcb_file* file = NULL;
  rcb_error err;
  if (rcb_open(path, &file, &err) != RCB_OK) {
    fprintf(stderr, "rcb_open_bench: %s\n", err.message);
    return 0;
  }
  rcb_close(file);
  return 1;
}

static int floor_open(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size > (off_t)sizeof buffer ||
      read(fd, buffer, (size_t)st.st_size) != st.st_size) {
    fprintf(stderr, "rcb_open_bench: %s: cannot read\n", path);
    return 0;
  }
  close(fd);
  return 1;
}

/* The time per open of opens opens of the first files files in turn. */
static double per_open(int (*open_one)(const char*), int files, long opens) {
  double start = now();
  for (long i = 0; i < opens; i++)
    if (!open_one(paths[i % files])) exit(1);
  return (now() - start) / (double)opens;
}

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values) {
  qsort(values, BLOCKS, sizeof *values, by_value);
  return (values[BLOCKS / 2 - 1] + values[BLOCKS / 2]) / 2;
}

int main(int argc, char** argv) {
  long opens = argc == 3 ? atol(argv[2]) : 20000;
  if ((argc != 2 && argc != 3) || opens < 1) {
    fputs("usage: rcb_open_bench DIR [OPENS]\n", stderr);
    return 2;
  }
  for (int i = 0; i < FILES; i++) snprintf(paths[i], sizeof paths[i], "%s/f%d.rcb", argv[1], i);
  /* The first open of a process draws its key: a warm-up, untimed. */
  per_open(ours, FILES, FILES);
  per_open(floor_open, FILES, FILES);
  for (int files = 16; files <= FILES; files *= 16) {
    double ours_s[BLOCKS], floor_s[BLOCKS];
    for (int b = 0; b < BLOCKS; b++) {
      if (b % 2 == 0) {
        ours_s[b] = per_open(ours, files, opens);
        floor_s[b] = per_open(floor_open, files, opens);
      } else {
        floor_s[b] = per_open(floor_open, files, opens);
        ours_s[b] = per_open(ours, files, opens);
      }
    }
    printf("%s%.1f %.1f", files == 16 ? "" : " ", median(ours_s) * 1e9, median(floor_s) * 1e9);
  }
  putchar('\n');
  return 0;
}
