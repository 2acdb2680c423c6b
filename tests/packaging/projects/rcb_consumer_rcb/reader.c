/* reader FILE NAME: prints 1 when NAME is enabled in FILE's debug list, else 0. */
#include <rcb.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  rcb_file* file;
  rcb_error err;
  if (argc != 3 || rcb_open(argv[1], &file, &err) != RCB_OK) return 1;
  printf("%d\n", rcb_enabled(file, RCB_DEBUG, argv[2], strlen(argv[2])));
  rcb_close(file);
  return 0;
}
