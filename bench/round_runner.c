/* The one round runner of the benchmarks: times commands in interleaved
 * rounds, each round running every command once, and prints one line a round.
 *
 * The rule, for every benchmark of the project:
 * - Order: shuffled afresh every other round, from a fixed seed so that runs
 *   shuffle alike, and the round after each shuffle runs the same order
 *   backwards. Drift and a neighbour's load then fall on all commands alike,
 *   no command always follows the same one (a fixed or merely rotating order
 *   gives each the same predecessor, whose leftovers in the caches and the
 *   page cache it then always pays or profits from), and of any two commands
 *   each goes first in half of the rounds, whatever the number of rounds
 *   shuffles alone leave uneven (an even number of rounds splits exactly).
 * - Statistics: a command's figure is the median, with the quartiles, of its
 *   time divided by the floor's time in the same round (bench/round_stats.py),
 *   so that what a round suffers as a whole cancels out.
 * - CPU: every run is pinned to one CPU, the one given, or else the one this
 *   process may use that was idlest over the second before the rounds, since
 *   one busy neighbour spreads the ratios far more than anything measured.
 *
 * Prints, each round, the wall time of each command in seconds (from its
 * start to its end, as seen by this process), then the peak resident size of
 * each in KiB, in the order given; the warm-up rounds are not printed. A CPU
 * the runner chose goes to standard error. Standard input, output and error of the
 * commands are /dev/null; a command written as "-C DIR PROGRAM ..." runs in
 * DIR. A command that fails ends the run with status 1.
 *
 * usage: round_runner [--cpu N] ROUNDS WARMUP A [ARG ...] -- B [ARG ...] [-- C ...]
 *        round_runner --idlest-cpu   (prints the CPU it would choose)
 *
 * Build it statically: a child it starts counts the runner's own resident
 * pages in its peak until the exec (2 MB for a dynamic runner, 0.1 MB for a
 * static one). */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MAX_COMMANDS = 12, MAX_CPUS = 1024 };

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Reads each CPU's idle time (idle + iowait, in ticks) from /proc/stat into
 * idle; returns 0, or -1 when it cannot be read. */
static int read_idle(unsigned long long* idle) {
  FILE* f = fopen("/proc/stat", "r");
  if (f == NULL) return -1;
  char line[512];
  while (fgets(line, sizeof line, f) != NULL) {
    int cpu;
    unsigned long long user, nice, system, idle_ticks, iowait;
    if (sscanf(line, "cpu%d %llu %llu %llu %llu %llu", &cpu, &user, &nice, &system, &idle_ticks,
               &iowait) == 6 &&
        cpu >= 0 && cpu < MAX_CPUS)
      idle[cpu] = idle_ticks + iowait;
  }
  fclose(f);
  return 0;
}

/* The CPU this process may use that was idlest over one second, or -1. */
static int idlest_cpu(void) {
  static unsigned long long before[MAX_CPUS], after[MAX_CPUS];
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || read_idle(before) != 0) return -1;
  sleep(1);
  if (read_idle(after) != 0) return -1;
  int best = -1;
  unsigned long long most = 0;
  for (int cpu = 0; cpu < MAX_CPUS && cpu < CPU_SETSIZE; cpu++) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    unsigned long long gain = after[cpu] - before[cpu];
    if (best < 0 || gain > most) best = cpu, most = gain;
  }
  return best;
}

/* A small fixed-seed generator (xorshift64), so that runs shuffle alike. */
static unsigned long long next_random(unsigned long long* state) {
  *state ^= *state << 13;
  *state ^= *state >> 7;
  *state ^= *state << 17;
  return *state;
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
  if (argc == 2 && strcmp(argv[1], "--idlest-cpu") == 0) {
    int cpu = idlest_cpu();
    if (cpu < 0) return 1;
    printf("%d\n", cpu);
    return fflush(stdout) == 0 ? 0 : 1;
  }
  int cpu = -1;
  if (argc > 2 && strcmp(argv[1], "--cpu") == 0) {
    cpu = atoi(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc < 6) {
    fprintf(stderr,
            "usage: round_runner [--cpu N] ROUNDS WARMUP A [ARG ...] -- B [ARG ...] [-- C ...]\n");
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

  int chosen = cpu < 0;
  if (chosen) cpu = idlest_cpu();
  cpu_set_t one;
  CPU_ZERO(&one);
  if (cpu >= 0) CPU_SET(cpu, &one);
  if (cpu < 0 || sched_setaffinity(0, sizeof one, &one) != 0) {
    fprintf(stderr, "round_runner: cannot pin the runs to a CPU\n");
    return 2;
  }
  if (chosen) fprintf(stderr, "round_runner: pinned to CPU %d, the idlest\n", cpu);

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
  unsigned long long seed = 0x9e3779b97f4a7c15ULL;
  int order[MAX_COMMANDS];
  for (int c = 0; c < commands; c++) order[c] = c;
  for (int r = -warmup; r < rounds; r++) {
    if ((r & 1) == 0) {
      for (int j = commands - 1; j > 0; j--) {
        int i = (int)(next_random(&seed) % (unsigned)(j + 1));
        int swap = order[i];
        order[i] = order[j];
        order[j] = swap;
      }
    } else {
      for (int i = 0, j = commands - 1; i < j; i++, j--) {
        int swap = order[i];
        order[i] = order[j];
        order[j] = swap;
      }
    }
    double seconds[MAX_COMMANDS];
    long peak[MAX_COMMANDS];
    for (int k = 0; k < commands; k++) {
      int c = order[k];
      if (run(command[c], &files[c], &seconds[c], &peak[c]) != 0) {
        fprintf(stderr, "round_runner: %s failed\n", command[c][0]);
        return 1;
      }
    }
    if (r < 0) continue;
    for (int c = 0; c < commands; c++) printf("%.9f ", seconds[c]);
    for (int c = 0; c < commands; c++) printf(c + 1 < commands ? "%ld " : "%ld\n", peak[c]);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
