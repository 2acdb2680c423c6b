/* librcb: the library's version, for programs that check which one they run with. */
#include "rcb.h"

const char* rcb_version(void) { return RCB_VERSION; }
