// Random RCL texts for the server's equivalence tests: list statements over
// a few names that repeat, differ only in case or quotes, and are thrown away;
// a colon left out now and then, and a few errors.
#pragma once

#include <random>
#include <string>

namespace lsp_test {

/// A text of one to eight list statements; with numbers, a threshold
/// statement comes between them now and then.
inline std::string random_list_text(std::mt19937& random, bool numbers = false) {
  static const char* const keywords[] = {"precondition", "postcondition", "debug", "trace",
                                         "check"};
  static const char* const values[] = {"a", "A",        "\"a\"", "b",    "c",
                                       "d", "\"e\nf\"", "all",   "none", ""};
  std::string text;
  const int statements = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < statements; i++) {
    text += keywords[random() % 5];
    // Now and then a colon left out, or a stray token: a diagnostic.
    if (random() % 40 != 0) text += ":";
    if (random() % 80 == 0) text += " $";
    const std::string first = values[random() % 10];
    text += " " + first;
    if (first != "all" && first != "none" && !first.empty())
      for (int n = static_cast<int>(random() % 3); n > 0; n--)
        text += std::string(" ") + values[random() % 7];
    // Errors: a stray number, a symbol, an over-long name, an unclosed literal.
    if (random() % 60 == 0) text += " 7";
    if (random() % 80 == 0) text += " $ a";
    if (random() % 120 == 0) text += " " + std::string(70, 'x') + " b";
    if (random() % 200 == 0) text += " \"open";
    if (numbers && random() % 30 == 0) text += "\nthreshold : 3";
    text += random() % 4 == 0 ? " " : "\n";
  }
  return text;
}

}  // namespace lsp_test
