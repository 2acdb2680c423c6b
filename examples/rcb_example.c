/* rcb_example FILE [NAME...]: opens the RCB file FILE with librcb and asks it
 * a few questions: how each list is set, the numbers and switches, and in
 * which lists each NAME is enabled.
 *   cc rcb_example.c $(pkg-config --cflags --libs rcb) -o rcb_example */
#include <rcb.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: rcb_example FILE [NAME...]\n", stderr);
    return 2;
  }
  rcb_file* file;
  rcb_error err;
  if (rcb_open(argv[1], &file, &err) != RCB_OK) {
    fprintf(stderr, "rcb_example: %s\n", err.message);
    return 1;
  }
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    enum rcb_list list = (enum rcb_list)i;
    if (rcb_all(file, list))
      printf("%s: all\n", rcb_list_keyword(list));
    else
      printf("%s: %zu names\n", rcb_list_keyword(list), rcb_count(file, list));
  }
  for (int i = 0; i < RCB_NUMBER_COUNT; i++)
    printf("%s: %d\n", rcb_number_keyword((enum rcb_number)i),
           (int)rcb_number(file, (enum rcb_number)i));
  for (int i = 0; i < RCB_SWITCH_COUNT; i++)
    printf("%s: %s\n", rcb_switch_keyword((enum rcb_switch)i),
           rcb_switch(file, (enum rcb_switch)i) ? "on" : "off");
  for (int n = 2; n < argc; n++) {
    printf("\"%s\" is enabled in:", argv[n]);
    for (int i = 0; i < RCB_LIST_COUNT; i++)
      if (rcb_enabled(file, (enum rcb_list)i, argv[n], strlen(argv[n])))
        printf(" %s", rcb_list_keyword((enum rcb_list)i));
    printf("\n");
  }
  rcb_close(file);
  return 0;
}
