// Compiled with -DIGNORED=EXPRESSION: a statement that drops one result of
// rcb.hpp, which must not compile with -Werror=unused-result.
#include "rcb.hpp"

void drop(const rcb::file& f, rcb::opened& o);

void drop(const rcb::file& f, rcb::opened& o) {
  (void)f;
  (void)o;
  IGNORED;
}
