// A finding: one diagnostic or lint as the server shows it, placed on the
// bytes of its token, with its quick fix; and the placing of the core's
// records, each by cutting the one token it names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rcl/diagnostic.h"
#include "rcl/token_walk.h"

namespace lsp {

enum diagnostic_level { LEVEL_ERROR, LEVEL_WARNING, LEVEL_INFORMATION };

/// One diagnostic, with its place as byte offsets into the text.
struct finding {
  diagnostic_level level = LEVEL_ERROR;
  std::string code;     // stable: "unexpected-token", "name-too-long", "duplicate-name", ...
  std::string message;  // the text veltc prints after "Error in line N : ", editors' form
  size_t start = 0;     // the token it is about
  size_t end = 0;
  // The list (an rcb_list) of the statement it is about, or of the names a
  // lint is about; -1: none (a number's or a switch's statement).
  int list = -1;
  // A lint's: the statement (its first byte) at which the lint engine made
  // it, SIZE_MAX at the end of the text, where it makes those of each list in
  // turn. The lints come in the order made.
  size_t made_at = 0;
  size_t quoted_at = SIZE_MAX;  // a lint's: the token whose line its message quotes
  // A quick fix, when there is one: replace [fix_start, fix_end) with fix_text.
  bool has_fix = false;
  std::string fix_title;
  size_t fix_start = 0;
  size_t fix_end = 0;
  std::string fix_text;
  // Where the fix is offered: a cursor anywhere in [offer_start, offer_end]
  // (the whole statement of a missing colon) is given it.
  size_t offer_start = 0;
  size_t offer_end = 0;
};

/// A lint's warning, code and message on the bytes [start, end).
finding warning(const char* code, std::string message, size_t start, size_t end);

/// The tokens of a text where the core names them, each cut where it begins,
/// as a walk over the whole text would cut it; the text must outlive it.
class token_places {
 public:
  explicit token_places(const std::string& text);
  /// The same, where end is known to be the first NUL byte or the text's size.
  token_places(const std::string& text, size_t end) : text_(text), end_(end) {}

  /// The bytes of the token that the core names at offset: a token, a token
  /// the scanner refused, or the end of the text. Only that token is cut: a
  /// line of many refused tokens is cut once, not once a record.
  void place(int64_t offset, size_t& start, size_t& end) const;

  /// The token that begins at offset, unless none does or the scanner
  /// refuses the one there.
  bool token_at(size_t offset, rcl::token& t) const;

  /// The first statement at offset, cut as the walk cuts it, with its lines
  /// counted from line: its keyword, colon and the first token of its value.
  rcl::token_walk statement_at(size_t offset, int64_t line) const;

  const std::string& text() const { return text_; }
  size_t end() const { return end_; }  // the first NUL byte, or the text's size

 private:
  const std::string& text_;
  const size_t end_;  // the first NUL byte, or the text's size
};

/// The finding of the core's record d, placed on its token, with its fix: a
/// ":" inserted after the keyword of the statement that begins at statement
/// (the one being read when d was reported), or the keyword that d suggests
/// in place of the misspelt word.
finding finding_of(const rcl::diagnostic& d, size_t statement, const token_places& places);

}  // namespace lsp
