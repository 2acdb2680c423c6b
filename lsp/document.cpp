#include "lsp/document.h"

#include <algorithm>
#include <numeric>

#include "rcl/compile.h"

namespace lsp {

namespace {

// The bytes of the UTF-8 sequence that begins with lead; a stray byte
// counts as one (JSON gives the server only valid UTF-8).
size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The code units a character of n UTF-8 bytes takes in the encoding.
int64_t units(size_t n, position_encoding encoding) {
  if (encoding == UTF8) return static_cast<int64_t>(n);
  return n == 4 ? 2 : 1;
}

// Whether a line begins at p (from 1 to the text's size): behind a "\n", or
// behind a "\r" that no "\n" follows. A "\r\n" ends one line.
bool begins_line(const std::string& text, size_t p) {
  const char before = text[p - 1];
  return before == '\n' || (before == '\r' && (p == text.size() || text[p] != '\n'));
}

// Appends to starts each p in [from, to] where a line of text begins (from >= 1).
void add_line_starts(std::vector<size_t>& starts, const std::string& text, size_t from, size_t to) {
  for (size_t p = from; p <= to; p++)
    if (begins_line(text, p)) starts.push_back(p);
}

// Where the line's characters end: before its "\n", "\r\n" or "\r".
size_t line_end(const document& doc, size_t line) {
  if (line + 1 >= doc.line_starts.size()) return doc.text.size();
  size_t end = doc.line_starts[line + 1] - 1;
  if (doc.text[end] == '\n' && end > doc.line_starts[line] && doc.text[end - 1] == '\r') end--;
  return end;
}

}  // namespace

void set_text(document& doc, std::string text) {
  doc.text = std::move(text);
  rcl::keep_spare(doc.text);
  doc.line_starts.assign(1, 0);
  add_line_starts(doc.line_starts, doc.text, 1, doc.text.size());
}

size_t line_of(const document& doc, size_t offset) {
  offset = std::min(offset, doc.text.size());
  auto after = std::upper_bound(doc.line_starts.begin(), doc.line_starts.end(), offset);
  return static_cast<size_t>(after - doc.line_starts.begin()) - 1;
}

position position_of(const document& doc, size_t offset, position_encoding encoding,
                     position_cursor& cursor) {
  offset = std::min(offset, doc.text.size());
  const std::vector<size_t>& starts = doc.line_starts;
  const bool on_cursor_line =
      cursor.line != SIZE_MAX && offset >= cursor.offset &&
      (cursor.line + 1 == starts.size() || offset < starts[cursor.line + 1]);
  if (!on_cursor_line) {
    cursor.line = line_of(doc, offset);
    cursor.offset = starts[cursor.line];
    cursor.at = {static_cast<int64_t>(cursor.line), 0};
  }
  // A character's bytes are counted whole: an offset inside them stands
  // behind it.
  while (cursor.offset < offset) {
    size_t n = sequence_length(static_cast<unsigned char>(doc.text[cursor.offset]));
    cursor.at.character += units(n, encoding);
    cursor.offset += n;
  }
  return cursor.at;
}

position position_of(const document& doc, size_t offset, position_encoding encoding) {
  position_cursor fresh;
  return position_of(doc, offset, encoding, fresh);
}

std::vector<position> positions_of(const document& doc, const std::vector<size_t>& offsets,
                                   position_encoding encoding) {
  std::vector<size_t> order(offsets.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&offsets](size_t a, size_t b) { return offsets[a] < offsets[b]; });
  std::vector<position> found(offsets.size());
  position_cursor cursor;
  for (size_t i : order) found[i] = position_of(doc, offsets[i], encoding, cursor);
  return found;
}

size_t offset_of(const document& doc, position pos, position_encoding encoding) {
  if (pos.line < 0) return 0;
  if (static_cast<size_t>(pos.line) >= doc.line_starts.size()) return doc.text.size();
  const size_t line = static_cast<size_t>(pos.line);
  const size_t end = line_end(doc, line);
  size_t p = doc.line_starts[line];
  int64_t counted = 0;
  while (p < end) {
    size_t n = sequence_length(static_cast<unsigned char>(doc.text[p]));
    int64_t next = counted + units(n, encoding);
    if (next > pos.character) break;
    counted = next;
    p += n;
  }
  return std::min(p, end);
}

void replace_range(document& doc, size_t start, size_t end, const std::string& text) {
  start = std::min(start, doc.text.size());
  end = std::min(std::max(start, end), doc.text.size());
  // In place: a second copy of a large text would double the peak memory.
  doc.text.replace(start, end - start, text);
  rcl::keep_spare(doc.text);
  // Whether a line begins at p depends on the bytes before and at p: the
  // starts in [start, end] go, those in [start, start + the new bytes] are
  // found anew (a "\r" and a "\n" may meet or part there), and those behind
  // move by the change in length.
  std::vector<size_t>& starts = doc.line_starts;
  const size_t from = std::max<size_t>(start, 1);
  auto first = std::lower_bound(starts.begin() + 1, starts.end(), from);
  auto behind = std::upper_bound(first, starts.end(), end);
  std::vector<size_t> added;
  add_line_starts(added, doc.text, from, start + text.size());
  const size_t removed = end - start;
  for (auto p = behind; p != starts.end(); ++p) *p = *p - removed + text.size();
  starts.insert(starts.erase(first, behind), added.begin(), added.end());
}

}  // namespace lsp
