// Fuzz target: arbitrary bytes as an RCB file, loaded by librcb. It must never
// crash or read outside the bytes; a refusal says why in one line naming the
// file; when it takes them, every query agrees with the bytes: the settings
// read are sound and give back exactly these bytes, every name is enabled in
// its list, and the RCL text written for them compiles without a message to
// these bytes again.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rcb.h"
#include "rcb_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rcb_file* file = nullptr;
  rcb_error err;
  if (rcb_load(data, size, "input", &file, &err) != RCB_OK) {
    std::string why = err.message;
    fuzz::check(file == nullptr, "a refusal leaves no file");
    fuzz::check(
        why.rfind("input: ", 0) == 0 && why.size() > 7 && why.find('\n') == std::string::npos,
        "a refusal names the file and says why, in one line", why);
    return 0;
  }
  fuzz::check(err.code == RCB_OK && err.message[0] == '\0', "an accepted file leaves no reason",
              err.message);
  rcl::settings s = testsupport::settings_of(file);
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    rcb_list list = static_cast<rcb_list>(i);
    for (size_t n = 0; n < rcb_count(file, list); n++) {
      size_t length = 0;
      const char* name = rcb_name(file, list, n, &length);
      fuzz::check(rcb_enabled(file, list, name, length) == 1, "every name is enabled in its list",
                  fuzz::quoted(std::string(name, length)));
      std::string longer = std::string(name, length) + '"';
      fuzz::check(rcb_enabled(file, list, longer.data(), longer.size()) == rcb_all(file, list),
                  "a name no list can hold is enabled only where the list is all");
    }
  }
  rcb_close(file);
  fuzz::check_settings(s);
  std::vector<uint8_t> image(data, data + size);
  fuzz::check_image(s, image);
  fuzz::check_round_trip(image);
  return 0;
}
