#include "rcl_writer.h"

#include <array>
#include <cstdio>

#include "rcb_writer.h"
#include "scanner.h"

namespace rcbdump {

namespace {

// Where continuation lines of a list begin: under its first name.
constexpr size_t VALUE_COLUMN = 17;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void start_statement(std::string& text, const char* keyword) {
  char head[32];
  std::snprintf(head, sizeof head, "%-15s: ", keyword);
  text += head;
}

// list_statement -> LIST_KEYWORD ":" ("none" | "all" | NAME {NAME})
void write_list(std::string& text, int list, const veltc::name_list& names) {
  start_statement(text, veltc::LISTS[list].keyword);
  if (names.all) {
    text += "all\n";
    return;
  }
  if (names.count == 0) {
    text += "none\n";
    return;
  }
  size_t line_start = text.size() - VALUE_COLUMN;
  bool first = true;
  for (std::string_view name : veltc::names_of(names)) {
    bool bare = is_identifier(name);
    size_t width = name.size() + (bare ? 0 : 2);
    if (!first && text.size() - line_start + 1 + width > static_cast<size_t>(LINE_WIDTH)) {
      text += '\n';
      line_start = text.size();
      text.append(VALUE_COLUMN, ' ');
    } else if (!first) {
      text += ' ';
    }
    first = false;
    if (!bare) text += '"';
    text += name;
    if (!bare) text += '"';
  }
  text += '\n';
}

}  // namespace

bool is_identifier(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(rcb::MAX_NAME_LENGTH)) return false;
  if (!is_lower(name[0])) return false;
  for (char c : name) {
    if (!is_lower(c) && !is_digit(c) && c != '_') return false;
  }
  return veltc::keyword_token(name.data(), name.size()) == veltc::TOK_NAME;
}

std::string rcl_text(const veltc::settings& s) {
  std::string text;
  const veltc::name_list& pre = s.lists[rcb::LIST_PRE];
  const veltc::name_list& post = s.lists[rcb::LIST_POST];

  // A postcondition statement with "all" or names also sets the precondition
  // list, so it has to come before the precondition statement; and names it
  // entered there must be cleared before the list's own names are given.
  bool post_first = post.all || post.count > 0;
  if (post_first) {
    write_list(text, rcb::LIST_POST, post);
    if (!pre.all && pre.count > 0) write_list(text, rcb::LIST_PRE, veltc::name_list{});
  }
  for (int list = 0; list < rcb::RCB_LIST_COUNT; list++) {
    if (post_first && list == rcb::LIST_POST) continue;
    write_list(text, list, s.lists[list]);
  }

  // The header words say which scalar setting each keyword stands for.
  std::array<int32_t, rcb::RCB_HEADER_WORDS> header = veltc::rcb_header(s);
  for (const veltc::scalar_row& scalar : veltc::SCALARS) {
    int32_t value = header[scalar.word];
    if (scalar.kind == veltc::SCALAR_SWITCH) {
      start_statement(text, scalar.keyword);
      text += value ? "on\n" : "off\n";
    } else if (value != -1) {
      start_statement(text, scalar.keyword);
      text += std::to_string(value);
      text += '\n';
    }
  }
  return text;
}

}  // namespace rcbdump
