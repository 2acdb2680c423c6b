// An open document: its text, and the conversion between byte offsets and
// the editor's positions (line, and character in UTF-16 code units or bytes).
// A line ends at "\n", at "\r\n" and at a "\r" that no "\n" follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lsp {

/// How the client counts the characters of a line.
enum position_encoding { UTF16, UTF8 };

/// A place in a document as the editor names it, both from 0.
struct position {
  int64_t line = 0;
  int64_t character = 0;
};

struct document {
  std::string uri;
  std::string text;
  int64_t version = 0;
  std::vector<size_t> line_starts;  // offset of each line's first byte
};

/// Makes doc hold text and finds its lines.
void set_text(document& doc, std::string text);

/// The line (from 0) of the byte at offset (clamped to the text).
size_t line_of(const document& doc, size_t offset);

/// The position of the byte at offset (clamped to the text).
position position_of(const document& doc, size_t offset, position_encoding encoding);

/// Where the last position a cursor found is: the next one on that line,
/// further on, is counted from there.
struct position_cursor {
  size_t line = SIZE_MAX;  // SIZE_MAX: none found yet
  size_t offset = 0;       // a character's first byte, or the line's end
  position at;
};

/// position_of, counted from cursor where offset lies behind it on its line:
/// offsets in the order of the text cost each line once. Use one cursor for
/// one document, and not across a change to it.
position position_of(const document& doc, size_t offset, position_encoding encoding,
                     position_cursor& cursor);

/// The positions of offsets, in their order, in one pass over the text in
/// ascending order: any number of offsets on one line costs the line once.
std::vector<position> positions_of(const document& doc, const std::vector<size_t>& offsets,
                                   position_encoding encoding);

/// The offset of pos; a line past the last is the end of the text, a
/// character past the line's end is its end, one inside a character's
/// UTF-8 bytes or UTF-16 pair is that character's first byte.
size_t offset_of(const document& doc, position pos, position_encoding encoding);

/// Replaces the bytes [start, end) with text.
void replace_range(document& doc, size_t start, size_t end, const std::string& text);

}  // namespace lsp
