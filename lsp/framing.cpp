/*
 * Cuts messages out of a byte stream. next reads header lines through read_line up to a blank one,
 * then takes as many body bytes as the length says. Both consume pending_ from at_ onwards and
 * call fill when it runs out. Bytes read past one message stay there for the next call, so a
 * source should keep the same reader.
 */
#include "lsp/framing.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lsp {

namespace {

constexpr size_t CHUNK = 1 << 16;
// A header line longer than this is not one.
constexpr size_t MAX_HEADER_LINE = 4096;

// Only the line is lowered, so field must be passed in lower case.
bool starts_with_field(const std::string& line, const char* field) {
  size_t n = std::strlen(field);
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; i++)
    if (std::tolower(static_cast<unsigned char>(line[i])) != field[i]) return false;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The value of a Content-Length field: decimal digits, with blanks before
// and behind them, as some clients write the field.
bool read_length(const char* value, unsigned long long& length) {
  while (is_blank(*value)) value++;
  // strtoull would itself accept a sign and wrap "-1" to a huge length, so a digit is required
  // first.
  if (*value < '0' || *value > '9') return false;
  char* end = nullptr;
  // strtoull reports overflow through errno but never clears it, so an older error would refuse a
  // good number.
  errno = 0;
  length = std::strtoull(value, &end, 10);
  if (errno != 0) return false;
  while (is_blank(*end)) end++;
  return *end == '\0';
}

}  // namespace

// Shifts pending_ down, so a position taken before the call no longer holds after it.
bool message_reader::fill() {
  // What has been taken goes before more comes.
  if (at_ > 0) {
    pending_.erase(0, at_);
    at_ = 0;
  }
  char buffer[CHUNK];
  size_t n = source_.read(buffer, sizeof buffer);
  if (n == 0) return false;
  pending_.append(buffer, n);
  return true;
}

bool message_reader::read_line(std::string& line) {
  line.clear();
  for (;;) {
    size_t nl = pending_.find('\n', at_);
    if (nl != std::string::npos) {
      line.append(pending_, at_, nl - at_);
      at_ = nl + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.append(pending_, at_, std::string::npos);
    // The partial line is kept in line, so a "\r" ending one chunk is still dropped when its "\n"
    // opens the next.
    at_ = pending_.size();
    if (line.size() > MAX_HEADER_LINE) return true;  // not a header: let the caller refuse it
    if (!fill()) return false;
  }
}

read_status message_reader::next(std::string& body) {
  std::string line;
  bool any = false;
  bool have_length = false;
  bool usable = true;
  unsigned long long length = 0;
  for (;;) {
    if (!read_line(line)) return any || !line.empty() ? TRUNCATED : END_OF_INPUT;
    if (line.empty()) {
      if (!any) continue;  // blank lines between messages
      break;
    }
    any = true;
    if (starts_with_field(line, "content-length:")) {
      // A later valid length replaces an earlier one, but a malformed one spoils the whole header.
      have_length = read_length(line.c_str() + std::strlen("content-length:"), length);
      if (!have_length) usable = false;
    } else if (line.size() > MAX_HEADER_LINE || line.find(':') == std::string::npos) {
      usable = false;
    }
  }
  if (!have_length || !usable) return BAD_HEADER;
  // An oversized body is still read through and dropped, so the next header is found where it
  // begins.
  const bool keep = length <= MAX_MESSAGE;
  body.clear();
  if (keep) body.reserve(static_cast<size_t>(length));
  unsigned long long left = length;
  while (left > 0) {
    // With 30 bytes pending of a 100-byte body, the first round takes 30 and the next one fills
    // for the other 70.
    if (at_ == pending_.size() && !fill()) return TRUNCATED;
    size_t take = pending_.size() - at_;
    if (take > left) take = static_cast<size_t>(left);
    if (keep) body.append(pending_, at_, take);
    at_ += take;
    left -= take;
  }
  return keep ? MESSAGE : TOO_LARGE;
}

std::string frame(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace lsp
