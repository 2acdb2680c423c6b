#include "document.h"

#include <algorithm>
#include <cstring>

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

// Where the line that starts at start ends: at its "\n" (or "\r\n").
size_t line_end(const document& doc, size_t line) {
  size_t end = line + 1 < doc.line_starts.size() ? doc.line_starts[line + 1] - 1 : doc.text.size();
  if (end > doc.line_starts[line] && doc.text[end - 1] == '\r' && end < doc.text.size()) end--;
  return end;
}

}  // namespace

// Appends to starts the offset behind each "\n" of bytes, which begin at
// offset base.
void add_line_starts(std::vector<size_t>& starts, const char* bytes, size_t n, size_t base) {
  const char* end = bytes + n;
  for (const char* p = bytes; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));)
    starts.push_back(base + static_cast<size_t>(++p - bytes));
}

void set_text(document& doc, std::string text) {
  doc.text = std::move(text);
  doc.line_starts.assign(1, 0);
  add_line_starts(doc.line_starts, doc.text.data(), doc.text.size(), 0);
}

position position_of(const document& doc, size_t offset, position_encoding encoding) {
  offset = std::min(offset, doc.text.size());
  auto after = std::upper_bound(doc.line_starts.begin(), doc.line_starts.end(), offset);
  size_t line = static_cast<size_t>(after - doc.line_starts.begin()) - 1;
  position pos;
  pos.line = static_cast<int64_t>(line);
  for (size_t p = doc.line_starts[line]; p < offset;) {
    size_t n = sequence_length(static_cast<unsigned char>(doc.text[p]));
    pos.character += units(n, encoding);
    p += n;
  }
  return pos;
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
  // The lines that began inside the replaced bytes go, those of the new
  // bytes come, and those behind them move by the change in length.
  std::vector<size_t>& starts = doc.line_starts;
  auto first = std::upper_bound(starts.begin(), starts.end(), start);
  auto behind = std::upper_bound(first, starts.end(), end);
  std::vector<size_t> added;
  add_line_starts(added, text.data(), text.size(), start);
  const size_t removed = end - start;
  for (auto p = behind; p != starts.end(); ++p) *p = *p - removed + text.size();
  starts.insert(starts.erase(first, behind), added.begin(), added.end());
}

}  // namespace lsp
