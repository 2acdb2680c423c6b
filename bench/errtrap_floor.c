/* The floor for errtrap's start-up: a launcher that does only the essential work of
 * "errtrap e w o w program ...": open the two files on handles 2 and 1, start the
 * program with vfork, wait for it, and remove the files after a success. It skips
 * the modes (always "w"), the program search, the signal handling and every error
 * path; the benchmark starts it just as it starts errtrap.
 *   errtrap_floor err_file err_mode out_file out_mode program [argument ...]
 * program must be a path. */
#define _DEFAULT_SOURCE /* vfork */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char* argv[]) {
  if (argc < 6) return 255;
  /* Each open takes the handle that the close before it has just freed. */
  close(2);
  if (open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0666) != 2) return 255;
  close(1);
  if (open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666) != 1) return 255;
  pid_t pid = vfork();
  if (pid == 0) {
    execve(argv[5], argv + 5, environ);
    _exit(127);
  }
  int status;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return 255;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 255;
  unlink(argv[1]);
  unlink(argv[3]);
  return 0;
}
