/* rcb.h as a C99 program sees it, compiled with -std=c99 -Wall -Wextra
 * -pedantic -Werror: the build fails if the header is not clean C99. */
#include "rcb.h"

int rcb_header_c99_check(const rcb_file* file);

int rcb_header_c99_check(const rcb_file* file) {
  enum rcb_list list = RCB_DEBUG_KEY;
  size_t length = 0;
  const char* name = rcb_name(file, list, 0, &length);
  return rcb_enabled(file, list, name, length) + (int)rcb_number(file, RCB_THRESHOLD) +
         rcb_switch(file, RCB_COLLECT);
}
