#include "rcbdump/rcl_writer.h"

#include "rcb_format.h"

namespace rcbdump {

namespace {

void start_statement(std::string& text, const char* keyword) {
  char head[RCB_TEXT_VALUE_COLUMN + 1];
  text.append(head, static_cast<size_t>(rcb_text_head(head, keyword)));
}

void append_name(std::string& text, std::string_view name, bool bare) {
  if (!bare) text += '"';
  text += name;
  if (!bare) text += '"';
}

// list_statement -> LIST_KEYWORD ":" ("none" | "all" | NAME {NAME})
void write_list(std::string& text, rcb_list list, const rcb_file* file, rcl_layout layout) {
  start_statement(text, rcb_list_keyword(list));
  if (rcb_all(file, list)) {
    text += "all\n";
    return;
  }
  size_t count = rcb_count(file, list);
  if (count == 0) {
    text += "none\n";
    return;
  }
  if (layout == rcl_layout::one_per_line) {
    text.pop_back();  // the blank after the colon: no line ends in one
    for (size_t i = 0; i < count; i++) {
      size_t length = 0;
      const char* text_of_name = rcb_name(file, list, i, &length);
      std::string_view name(text_of_name, length);
      text += '\n';
      text.append(RCB_TEXT_VALUE_COLUMN, ' ');
      append_name(text, name, is_identifier(name));
    }
    text += '\n';
    return;
  }
  size_t line_start = text.size() - RCB_TEXT_VALUE_COLUMN;
  bool first = true;
  for (size_t i = 0; i < count; i++) {
    size_t length = 0;
    const char* text_of_name = rcb_name(file, list, i, &length);
    std::string_view name(text_of_name, length);
    bool bare = is_identifier(name);
    size_t width = name.size() + (bare ? 0 : 2);
    if (!first && !rcb_text_fits(text.size() - line_start, width)) {
      text += '\n';
      line_start = text.size();
      text.append(RCB_TEXT_VALUE_COLUMN, ' ');
    } else if (!first) {
      text += ' ';
    }
    first = false;
    append_name(text, name, bare);
  }
  text += '\n';
}

}  // namespace

bool is_identifier(std::string_view name) { return rcb_bare_name(name.data(), name.size()); }

std::string rcl_text(const rcb_file* file, rcl_layout layout) {
  std::string text;
  // A postcondition statement with "all" or names also sets the precondition
  // list, so it has to come before the precondition statement; and names it
  // entered there must be cleared before the list's own names are given. One
  // name a line is for diffs: there the order must not depend on whether the
  // postcondition list is empty, or its first name would move other lines.
  bool post_first = layout == rcl_layout::one_per_line || rcb_all(file, RCB_POSTCONDITION) ||
                    rcb_count(file, RCB_POSTCONDITION) > 0;
  if (post_first) {
    write_list(text, RCB_POSTCONDITION, file, layout);
    if (!rcb_all(file, RCB_PRECONDITION) && rcb_count(file, RCB_PRECONDITION) > 0) {
      start_statement(text, rcb_list_keyword(RCB_PRECONDITION));
      text += "none\n";
    }
  }
  for (int i = 0; i < RCB_LIST_COUNT; i++) {
    rcb_list list = static_cast<rcb_list>(i);
    if (post_first && list == RCB_POSTCONDITION) continue;
    write_list(text, list, file, layout);
  }
  for (int i = 0; i < RCB_NUMBER_COUNT; i++) {
    int32_t value = rcb_number(file, static_cast<enum rcb_number>(i));
    if (value == -1) continue;
    start_statement(text, rcb_number_keyword(static_cast<enum rcb_number>(i)));
    text += std::to_string(value);
    text += '\n';
  }
  for (int i = 0; i < RCB_SWITCH_COUNT; i++) {
    start_statement(text, rcb_switch_keyword(static_cast<enum rcb_switch>(i)));
    text += rcb_switch(file, static_cast<enum rcb_switch>(i)) ? "on\n" : "off\n";
  }
  return text;
}

}  // namespace rcbdump
