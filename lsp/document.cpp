#include "document.h"

#include <algorithm>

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

void set_text(document& doc, std::string text) {
  doc.text = std::move(text);
  doc.line_starts.assign(1, 0);
  for (size_t i = 0; i < doc.text.size(); i++)
    if (doc.text[i] == '\n') doc.line_starts.push_back(i + 1);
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
  std::string whole = std::move(doc.text);
  whole.replace(start, end - start, text);
  set_text(doc, std::move(whole));
}

}  // namespace lsp
