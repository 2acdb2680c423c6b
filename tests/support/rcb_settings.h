// An open RCB file as the compiler's settings, so that tests and fuzz targets
// can hand what the library read to veltc's RCB writer and compare bytes.
#pragma once

#include <string_view>

#include "rcb.h"
#include "rcl/settings.h"

namespace testsupport {

/// The settings that file says, names in file order.
inline rcl::settings settings_of(const rcb_file* file) {
  rcl::settings s;
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    rcb_list list = static_cast<rcb_list>(i);
    for (size_t n = 0; n < rcb_count(file, list); n++) {
      size_t length = 0;
      const char* name = rcb_name(file, list, n, &length);
      rcl::add(s.lists[i], std::string_view(name, length));
    }
    s.lists[i].all = rcb_all(file, list);
  }
  s.threshold = rcb_number(file, RCB_THRESHOLD);
  s.handles = rcb_number(file, RCB_MAX_HANDLES);
  s.cache = rcb_number(file, RCB_CACHE_SIZE);
  s.collect = rcb_switch(file, RCB_COLLECT);
  s.sysval = rcb_switch(file, RCB_SYS_VAL_CHK);
  return s;
}

}  // namespace testsupport
