/* The floor for veltc's start-up: bench/veltc_floor.c's compilation with the
 * work around it that veltc must do on every run, and nothing more, as plain
 * system calls:
 *   - one poll for closed standard handles;
 *   - PIPE and XFSZ ignored, so that a failed write is reported;
 *   - the existence check of the RCL file;
 *   - the target looked up in a handle on its directory: its permission
 *     check, and the check that it is not the RCL file itself;
 *   - the bytes written to an unnamed temporary file in that directory, given
 *     the target's permission bits and flushed to the disk (fdatasync), then
 *     linked in under a temporary name and renamed over the target while the
 *     terminating signals are held, and the directory flushed (fsync);
 *   - the banner and "DONE" on standard output, one write each.
 * veltc's own choices beyond that (stdio and its buffer, C++ start-up) are
 * what it is measured against. bench/veltc_floor.c, the bare floor, does the
 * compilation alone. Keep this in step with what veltc must do.
 *
 * It knows no errors: on a failure it ends with status 1.
 *
 * usage: startup_floor [--no-sync] IN.rcl OUT.rcb   (OUT.rcb in the current directory) */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

/* veltc's banner, byte for byte. */
static const char BANNER[] =
    "*******************************************************\n"
    "*    Veltrane Runtime Control Compiler Release 1.3    *\n"
    "*    Compiles an RCL control file into an RCB file    *\n"
    "*                  for POSIX systems                  *\n"
    "*******************************************************\n"
    "\n";

/* What the first step leaves for the last. */
static struct {
  int sync;
  struct stat rcl;
} run = {1, {0}};

static int startup_begin(int* argc, char*** argv) {
  if (*argc == 4 && strcmp((*argv)[1], "--no-sync") == 0) {
    run.sync = 0;
    (*argc)--;
    (*argv)++;
  }
  if (*argc != 3) return 2;
  struct pollfd handles[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(handles, 3, 0) < 0) return 1;
  struct sigaction ignore;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, NULL);
  sigaction(SIGPIPE, &ignore, NULL);
  return lstat((*argv)[1], &run.rcl) == 0 ? 0 : 1;
}

static int startup_write(const struct iovec* iov, int parts, char** argv) {
  const char* target = argv[2];
  int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 1;
  struct stat st;
  mode_t mode = 0600; /* a new RCB file is the owner's alone */
  if (fstatat(dir, target, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (st.st_dev == run.rcl.st_dev && st.st_ino == run.rcl.st_ino) return 1;
    if (faccessat(dir, target, W_OK, AT_EACCESS) != 0) return 1;
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  int fd = openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0 || writev(fd, iov, parts) < 0 || fchmod(fd, mode) != 0 ||
      (run.sync && fdatasync(fd) != 0))
    return 1;
  if (write(1, BANNER, sizeof BANNER - 1) < 0) return 1;
  /* A name of its own: six letters from the process, as veltc makes them. */
  char name[16] = ".veltc-";
  unsigned v = (unsigned)getpid() * 2654435761u;
  for (int i = 0; i < 6; i++, v /= 26) name[7 + i] = (char)('a' + v % 26);
  sigset_t held, previous;
  sigfillset(&held);
  static const int UNHELD[] = {SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,   SIGKILL,
                               SIGSEGV, SIGPIPE, SIGCHLD, SIGCONT, SIGSTOP,  SIGTSTP,
                               SIGTTIN, SIGTTOU, SIGURG,  SIGXFSZ, SIGWINCH, SIGSYS};
  for (size_t i = 0; i < sizeof UNHELD / sizeof UNHELD[0]; i++) sigdelset(&held, UNHELD[i]);
  sigprocmask(SIG_BLOCK, &held, &previous);
  int ok = linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && renameat(dir, name, dir, target) == 0;
  sigprocmask(SIG_SETMASK, &previous, NULL);
  ok = ok && (!run.sync || fsync(dir) == 0);
  close(dir);
  return ok && write(1, "DONE\n", 5) == 5 ? 0 : 1;
}

#define FLOOR_BEGIN(argc, argv) startup_begin(&argc, &argv)
#define FLOOR_WRITE(iov, parts, argv) startup_write(iov, parts, argv)
#include "veltc_floor.c"
