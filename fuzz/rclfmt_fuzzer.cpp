// Fuzz target: arbitrary bytes as an RCL text for the formatter. It formats
// exactly the texts that compile, the formatted text compiles to the same RCB
// bytes, and formatting it again changes nothing.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rclfmt/format.h"

namespace {

using fuzz::check;
using fuzz::quoted;

bool compile_quietly(const std::string& text, std::vector<uint8_t>& image) {
  fuzz::compiled c;
  fuzz::compile_in_memory(text, c);
  if (c.result == 0) image = c.image;
  return c.result == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> before, after;
  const bool compiled = compile_quietly(text, before);
  const rclfmt::format_result once = rclfmt::format_rcl(text);
  check(once.formatted == compiled, "exactly a text that compiles is formatted", quoted(text));
  if (!compiled) return 0;
  check(compile_quietly(once.text, after), "the formatted text compiles", quoted(once.text));
  check(after == before, "the formatted text compiles to the same bytes", quoted(text));
  const rclfmt::format_result twice = rclfmt::format_rcl(once.text);
  check(twice.formatted && twice.text == once.text, "formatting twice changes nothing",
        quoted(once.text));
  return 0;
}
