/* Times launchers against a floor in interleaved rounds: each round starts every
 * launcher once as "LAUNCHER e w o w PROGRAM" in the current directory, in an order
 * shuffled afresh each round (a fixed order, or one that only turns, would give
 * each launcher the same predecessor every time), and the figure for a launcher is its time
 * divided by the floor's in the same round. Prints each launcher's median time and
 * the median and quartiles of its paired ratios.
 *   errtrap_rounds ROUNDS PROGRAM FLOOR LAUNCHER...
 * Each launcher is started with vfork and execve and waited for; that cost is the
 * same for all of them and is part of every time. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { WARMUP_ROUNDS = 200, MAX_LAUNCHERS = 8 };

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

/* Runs launcher once; returns its wall time in microseconds, or -1 when it did not
 * exit with 0. */
static double run_once(const char* launcher, const char* program) {
  char* argv[] = {(char*)launcher, "e", "w", "o", "w", (char*)program, NULL};
  double start = now_us();
  pid_t pid = vfork();
  if (pid == 0) {
    execve(launcher, argv, environ);
    _exit(127);
  }
  int status;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  double elapsed = now_us() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

/* A small fixed-seed generator (xorshift64), so that runs shuffle alike. */
static unsigned long long next_random(unsigned long long* state) {
  *state ^= *state << 13;
  *state ^= *state >> 7;
  *state ^= *state << 17;
  return *state;
}

static int compare(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

/* The q-quantile of the n sorted values, interpolated. */
static double quantile(const double* sorted, int n, double q) {
  double at = q * (n - 1);
  int i = (int)at;
  return i + 1 < n ? sorted[i] + (at - i) * (sorted[i + 1] - sorted[i]) : sorted[i];
}

int main(int argc, char* argv[]) {
  if (argc < 5) {
    fprintf(stderr, "usage: errtrap_rounds ROUNDS PROGRAM FLOOR LAUNCHER...\n");
    return 2;
  }
  int rounds = atoi(argv[1]);
  const char* program = argv[2];
  int n = argc - 3;
  if (rounds < 1 || n > MAX_LAUNCHERS) return 2;
  const char** launchers = (const char**)argv + 3;
  double* times[MAX_LAUNCHERS];
  for (int k = 0; k < n; k++) times[k] = malloc(sizeof(double) * rounds);
  unsigned long long seed = 0x9e3779b97f4a7c15ULL;
  int order[MAX_LAUNCHERS];
  for (int k = 0; k < n; k++) order[k] = k;
  for (int r = -WARMUP_ROUNDS; r < rounds; r++) {
    for (int j = n - 1; j > 0; j--) {
      int i = (int)(next_random(&seed) % (unsigned)(j + 1));
      int swap = order[i];
      order[i] = order[j];
      order[j] = swap;
    }
    for (int j = 0; j < n; j++) {
      int k = order[j];
      double t = run_once(launchers[k], program);
      if (t < 0) {
        fprintf(stderr, "errtrap_rounds: %s e w o w %s failed\n", launchers[k], program);
        return 1;
      }
      if (r >= 0) times[k][r] = t;
    }
  }
  double* ratio = malloc(sizeof(double) * rounds);
  double* sorted = malloc(sizeof(double) * rounds);
  printf("%-28s %10s   %s\n", "", "median us", "ratio to the floor: median [quartiles]");
  for (int k = 0; k < n; k++) {
    memcpy(sorted, times[k], sizeof(double) * rounds);
    qsort(sorted, rounds, sizeof(double), compare);
    const char* name = strrchr(launchers[k], '/');
    name = name ? name + 1 : launchers[k];
    printf("%-28s %10.1f", name, quantile(sorted, rounds, 0.5));
    if (k == 0) {
      printf("   (floor)\n");
      continue;
    }
    for (int r = 0; r < rounds; r++) ratio[r] = times[k][r] / times[0][r];
    qsort(ratio, rounds, sizeof(double), compare);
    printf("   %.3f [%.3f, %.3f]\n", quantile(ratio, rounds, 0.5), quantile(ratio, rounds, 0.25),
           quantile(ratio, rounds, 0.75));
  }
  return 0;
}
