// Fuzz target: arbitrary bytes as an RCB file, read by rcbdump's reader. It
// must never crash or read outside the bytes; when it takes them, the settings
// it leaves are sound and give back exactly these bytes, and the RCL text
// written for them compiles without a message to these bytes again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rcb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  veltc::settings s;
  std::string why;
  if (!rcbdump::read_rcb(data, size, s, why)) {
    fuzz::check(!why.empty() && why.find('\n') == std::string::npos,
                "a refusal says why, in one line", why);
    return 0;
  }
  fuzz::check(why.empty(), "an accepted file leaves no reason", why);
  fuzz::check_settings(s);
  std::vector<uint8_t> image(data, data + size);
  fuzz::check_image(s, image);
  fuzz::check_round_trip(image);
  return 0;
}
