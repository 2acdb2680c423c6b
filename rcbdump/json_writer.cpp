/*
 * Builds the JSON by appending to one string in a single pass. json_text walks the lists, numbers
 * and switches by index and writes the braces and commas itself. append_list hands each name to
 * append_json_name, where a UTF-8 check picks between a quoted string and a hex object, so no
 * name's bytes can make the output invalid UTF-8.
 */
#include "rcbdump/json_writer.h"

#include <cstdint>

namespace rcbdump {

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

bool is_continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the UTF-8 sequence that starts at bytes[i], or 0 when none
// does. The second byte's range rules out overlong forms, surrogates and code
// points above U+10FFFF.
size_t sequence_length(std::string_view bytes, size_t i) {
  // Plain char may be signed; without the cast a byte such as 0xe2 could be negative and pass as
  // ASCII below.
  unsigned char lead = static_cast<unsigned char>(bytes[i]);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xbf;
  // Leads 0xc0 and 0xc1 are left out because they could only encode code points below 0x80, which
  // take one byte.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // e0 a0 80 is U+0800, the first code point that needs three bytes; a lower second byte would
    // be overlong.
    if (lead == 0xe0) low = 0xa0;
    // ed 9f bf is U+D7FF; a second byte of 0xa0 would begin the surrogates at U+D800.
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // Must precede the reads below. The subtraction cannot wrap, since i is below the size.
  if (bytes.size() - i < length) return 0;
  unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
  if (second < low || second > high) return 0;
  for (size_t k = 2; k < length; k++) {
    if (!is_continuation(static_cast<unsigned char>(bytes[i + k]))) return 0;
  }
  return length;
}

// Expects UTF-8 text: bytes from 0x80 up are copied unchanged.
void append_string(std::string& json, std::string_view text) {
  json += '"';
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\b':
        json += "\\b";
        break;
      case '\f':
        json += "\\f";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (c < 0x20) {
          json += "\\u00";
          json += HEX_DIGITS[c >> 4];
          json += HEX_DIGITS[c & 0xf];
        } else {
          json += ch;
        }
    }
  }
  json += '"';
}

// Two digits a byte, high half first: the bytes ff 41 give {"hex": "ff41"}.
void append_hex(std::string& json, std::string_view bytes) {
  json += "{\"hex\": \"";
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    json += HEX_DIGITS[c >> 4];
    json += HEX_DIGITS[c & 0xf];
  }
  json += "\"}";
}

void append_list(std::string& json, const rcb_file* file, rcb_list list) {
  append_string(json, rcb_list_keyword(list));
  json += ": {\"all\": ";
  json += rcb_all(file, list) ? "true" : "false";
  json += ", \"names\": [";
  size_t count = rcb_count(file, list);
  for (size_t i = 0; i < count; i++) {
    size_t length = 0;
    const char* name = rcb_name(file, list, i, &length);
    if (i > 0) json += ", ";
    append_json_name(json, std::string_view(name, length));
  }
  json += "]}";
}

}  // namespace

bool is_utf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t length = sequence_length(bytes, i);
    // Also keeps the loop finite, as a zero length would never advance i.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void append_json_name(std::string& json, std::string_view name) {
  if (is_utf8(name)) {
    append_string(json, name);
  } else {
    append_hex(json, name);
  }
}

std::string json_text(const rcb_file* file) {
  std::string json = "{\"lists\": {";
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    if (i > 0) json += ", ";
    append_list(json, file, static_cast<rcb_list>(i));
  }
  json += "}, \"numbers\": {";
  for (int i = 0; i < RCB_NUMBER_COUNT; i++) {
    // The enum keyword is needed because a function of the same name hides the type.
    enum rcb_number number = static_cast<enum rcb_number>(i);
    if (i > 0) json += ", ";
    append_string(json, rcb_number_keyword(number));
    int32_t value = rcb_number(file, number);
    json += ": ";
    // Only -1 becomes null; a number set to 0 is written as 0.
    json += value == -1 ? "null" : std::to_string(value);
  }
  json += "}, \"switches\": {";
  for (int i = 0; i < RCB_SWITCH_COUNT; i++) {
    enum rcb_switch which = static_cast<enum rcb_switch>(i);
    if (i > 0) json += ", ";
    append_string(json, rcb_switch_keyword(which));
    json += rcb_switch(file, which) ? ": true" : ": false";
  }
  json += "}}\n";
  return json;
}

}  // namespace rcbdump
