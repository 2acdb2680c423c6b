#include "lsp/request_id.h"

namespace lsp {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_spaces(const std::string& text, size_t& at) {
  while (at < text.size() && is_space(text[at])) at++;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the string that begins at at (its opening quote) and moves at behind
// it. Its bytes go to decoded, escapes undone, except that a \u escape of
// anything but ASCII becomes one byte 0x80: enough to compare it with an
// ASCII key.
void read_string(const std::string& text, size_t& at, std::string& decoded) {
  decoded.clear();
  for (at++; at < text.size() && text[at] != '"'; at++) {
    if (text[at] != '\\') {
      decoded += text[at];
      continue;
    }
    if (++at >= text.size()) return;
    const char c = text[at];
    if (c == 'u') {
      int code = 0;
      for (int i = 0; i < 4 && at + 1 < text.size(); i++) code = code * 16 + hex_value(text[++at]);
      decoded += code >= 0 && code < 0x80 ? static_cast<char>(code) : '\x80';
    } else {
      const char* from = "bfnrt";
      const char* to = "\b\f\n\r\t";
      char plain = c;
      for (int i = 0; from[i]; i++)
        if (c == from[i]) plain = to[i];
      decoded += plain;
    }
  }
  at++;
}

// Moves at behind the value that begins there.
void skip_value(const std::string& text, size_t& at) {
  std::string ignored;
  if (text[at] == '"') return read_string(text, at, ignored);
  if (text[at] == '{' || text[at] == '[') {
    size_t depth = 0;
    do {
      const char c = text[at];
      if (c == '"') {
        read_string(text, at, ignored);
        continue;
      }
      if (c == '{' || c == '[') depth++;
      if (c == '}' || c == ']') depth--;
      at++;
    } while (depth > 0 && at < text.size());
    return;
  }
  // A number, true, false or null.
  while (at < text.size() && !is_space(text[at]) && text[at] != ',' && text[at] != '}' &&
         text[at] != ']')
    at++;
}

}  // namespace

size_t member_at(const std::string& text, const std::string& key, size_t& length) {
  size_t found = std::string::npos;
  size_t at = 0;
  skip_spaces(text, at);
  if (at >= text.size() || text[at] != '{') return found;
  at++;
  std::string name;
  for (;;) {
    skip_spaces(text, at);
    if (at >= text.size() || text[at] != '"') return found;
    read_string(text, at, name);
    skip_spaces(text, at);
    if (at >= text.size() || text[at] != ':') return found;
    at++;
    skip_spaces(text, at);
    if (at >= text.size()) return found;
    const size_t value = at;
    skip_value(text, at);
    if (name == key) {
      found = value;
      length = at - value;
    }
    skip_spaces(text, at);
    if (at >= text.size() || text[at] != ',') return found;
    at++;
  }
}

std::string member_text(const std::string& text, const std::string& key) {
  size_t length = 0;
  const size_t at = member_at(text, key, length);
  return at == std::string::npos ? std::string() : text.substr(at, length);
}

bool is_number_text(const std::string& text) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++;
    return i > from;
  };
  if (i < text.size() && text[i] == '-') i++;
  // A leading zero stands alone: 02 is no JSON number.
  if (i < text.size() && text[i] == '0') {
    i++;
  } else if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.' && (++i, !digits())) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
    if (!digits()) return false;
  }
  return i == text.size();
}

void put_id_text(std::string& message, const std::string& id_text) {
  // Inside a JSON string every quote is escaped, so this is a member "id"
  // wherever it stands; the reply's own is the only one a reply holds.
  const std::string written = "\"id\":\"" + id_text + "\"";
  const size_t at = message.find(written);
  if (at != std::string::npos) message.replace(at, written.size(), "\"id\":" + id_text);
}

}  // namespace lsp
