// Fuzz target: arbitrary bytes as an RCL text for the formatter. It formats
// exactly the texts that compile, the formatted text compiles to the same RCB
// bytes, and formatting it again changes nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "compile.h"
#include "format.h"
#include "fuzz_support.h"
#include "rcb_writer.h"

namespace {

using fuzz::check;
using fuzz::quoted;

bool compile_quietly(const std::string& text, std::vector<uint8_t>& image) {
  char* messages = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&messages, &size);
  veltc::settings s;
  bool compiled = veltc::compile_text(text, s, out) == veltc::COMPILED;
  std::fclose(out);
  std::free(messages);
  if (compiled) image = veltc::rcb_image(s);
  return compiled;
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
