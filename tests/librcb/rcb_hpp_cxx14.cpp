// rcb.hpp included under C++14: one #error naming the standard it needs.
#include <rcb.hpp>
