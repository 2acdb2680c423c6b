/* Times two commands in interleaved rounds: each round runs both, the first
 * one first in even rounds and second in odd ones, so that drift and
 * neighbours' load fall on both alike. Prints one line a round: the wall time
 * of each in seconds (from the start of the child to its end, as seen by
 * this process) and the peak resident size of each in KiB. Standard input,
 * output and error of the commands are /dev/null. Any command that fails
 * ends the run with status 1.
 *
 * usage: pair_runner ROUNDS WARMUP A [ARG ...] -- B [ARG ...] */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Runs argv; stores its wall time and peak resident size. */
static int run(char** argv, const posix_spawn_file_actions_t* files, double* seconds,
               long* peak_kb) {
  pid_t pid;
  double start = now();
  if (posix_spawn(&pid, argv[0], files, NULL, argv, environ) != 0) return -1;
  int status;
  struct rusage use;
  while (wait4(pid, &status, 0, &use) < 0)
    ;
  *seconds = now() - start;
  *peak_kb = use.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: pair_runner ROUNDS WARMUP A [ARG ...] -- B [ARG ...]\n");
    return 2;
  }
  int rounds = atoi(argv[1]), warmup = atoi(argv[2]);
  char** a = argv + 3;
  char** b = NULL;
  for (int i = 3; i < argc; i++) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      b = argv + i + 1;
      break;
    }
  }
  if (!b || !b[0]) return 2;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (int fd = 0; fd < 3; fd++)
    posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  for (int r = -warmup; r < rounds; r++) {
    double ta, tb;
    long ma, mb;
    int failed = r % 2 == 0 ? run(a, &files, &ta, &ma) || run(b, &files, &tb, &mb)
                            : run(b, &files, &tb, &mb) || run(a, &files, &ta, &ma);
    if (failed) {
      fprintf(stderr, "pair_runner: %s failed\n", r % 2 == 0 ? a[0] : b[0]);
      return 1;
    }
    if (r >= 0) printf("%.9f %.9f %ld %ld\n", ta, tb, ma, mb);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
