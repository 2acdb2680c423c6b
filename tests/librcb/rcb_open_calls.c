/* rcb_open_calls FILE: opens FILE three times with rcb_open and once with
 * rcb_open_fd on a descriptor of its own, closing each, with a getppid()
 * before, between and after, which mark the opens apart in a trace of the
 * system calls (rcb_syscall_test.cpp). A first allocation before them sets
 * up malloc, whose first use may make calls of its own (getrandom too). */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "rcb.h"

static int check(int code, const rcb_error* err) {
  if (code != RCB_OK) fprintf(stderr, "rcb_open_calls: %s\n", err->message);
  return code == RCB_OK;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: rcb_open_calls FILE\n", stderr);
    return 2;
  }
  void* volatile first = malloc(1); /* volatile: not elided with its free */
  free(first);
  rcb_file* file = NULL;
  rcb_error err;
  for (int i = 0; i < 3; i++) {
    getppid();
    if (!check(rcb_open(argv[1], &file, &err), &err)) return 1;
    rcb_close(file);
  }
  getppid();
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !check(rcb_open_fd(fd, argv[1], &file, &err), &err)) return 1;
  rcb_close(file);
  close(fd);
  getppid();
  return 0;
}
