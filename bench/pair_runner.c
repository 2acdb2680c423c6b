/* Times commands in interleaved rounds: each round runs every command once,
 * starting one command further on each round, so that drift and neighbours'
 * load fall on all alike. Prints one line a round: the wall time of each
 * command in seconds (from its start to its end, as seen by this process),
 * then the peak resident size of each in KiB, in the order given. Standard
 * input, output and error of the commands are /dev/null; a command written
 * as "-C DIR PROGRAM ..." runs in DIR. A command that fails ends the run with
 * status 1.
 *
 * usage: pair_runner ROUNDS WARMUP A [ARG ...] -- B [ARG ...] [-- C ...] */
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

enum { MAX_COMMANDS = 8 };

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
    fprintf(stderr, "usage: pair_runner ROUNDS WARMUP A [ARG ...] -- B [ARG ...] [-- C ...]\n");
    return 2;
  }
  int rounds = atoi(argv[1]), warmup = atoi(argv[2]);
  char** command[MAX_COMMANDS];
  int commands = 0;
  command[commands++] = argv + 3;
  for (int i = 3; i < argc; i++) {
    if (strcmp(argv[i], "--") != 0) continue;
    if (commands == MAX_COMMANDS || i + 1 == argc) return 2;
    argv[i] = NULL;
    command[commands++] = argv + i + 1;
  }
  posix_spawn_file_actions_t files[MAX_COMMANDS];
  for (int c = 0; c < commands; c++) {
    posix_spawn_file_actions_init(&files[c]);
    for (int fd = 0; fd < 3; fd++)
      posix_spawn_file_actions_addopen(&files[c], fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    if (strcmp(command[c][0], "-C") == 0 && command[c][1] && command[c][2]) {
      posix_spawn_file_actions_addchdir_np(&files[c], command[c][1]);
      command[c] += 2;
    }
  }
  for (int r = -warmup; r < rounds; r++) {
    double seconds[MAX_COMMANDS];
    long peak[MAX_COMMANDS];
    for (int k = 0; k < commands; k++) {
      int c = ((r + warmup) + k) % commands;
      if (run(command[c], &files[c], &seconds[c], &peak[c]) != 0) {
        fprintf(stderr, "pair_runner: %s failed\n", command[c][0]);
        return 1;
      }
    }
    if (r < 0) continue;
    for (int c = 0; c < commands; c++) printf("%.9f ", seconds[c]);
    for (int c = 0; c < commands; c++) printf(c + 1 < commands ? "%ld " : "%ld\n", peak[c]);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
