// What each keyword of RCL does, in one paragraph: the one text that hover
// and completion show.
#pragma once

#include <cstdint>

namespace lsp {

struct keyword_help {
  const char* keyword;
  int32_t tok;
  const char* text;
};

/// The help for the keyword token tok, or nullptr.
const keyword_help* help_for(int32_t tok);

/// Every keyword's help, statement keywords first.
const keyword_help* all_help(int& count);

}  // namespace lsp
