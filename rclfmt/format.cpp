#include "rclfmt/format.h"

#include "rcb_format.h"
#include "rcl/compile.h"
#include "rcl/token_walk.h"

namespace rclfmt {

namespace {

// Keeps the first error of a compilation; the rest are not needed.
class first_error_sink : public rcl::diagnostic_sink {
 public:
  bool failed = false;
  rcl::diagnostic first;
  void report(const rcl::diagnostic& d) override {
    if (d.level != rcl::SEVERITY_ERROR || failed) return;
    failed = true;
    first = d;
  }
};

// Compiles text; on an error returns its first one as veltc stops at it.
bool first_error(const std::string& text, format_result& result) {
  first_error_sink sink;
  rcl::settings s;
  rcl::compile_result compiled = rcl::compile(rcl::text_input(text), s, sink);
  if (compiled == rcl::COMPILED) return false;
  if (sink.failed) {
    result.error_record = sink.first;
  } else {
    result.error_record.text = result.error_record.editor_text =
        compiled == rcl::OUT_OF_MEMORY ? "Out of memory." : "Too many names.";
  }
  const rcl::diagnostic& d = result.error_record;
  result.error =
      std::to_string(d.editor_line) + ":" + std::to_string(d.column) + ": error: " + d.editor_text;
  return true;
}

void append_token(std::string& out, const rcl::token& t) {
  if (!t.quoted) {
    out += t.text;
    return;
  }
  out += '"';
  out += t.text;
  out += '"';
}

void append_statement(std::string& out, const rcl::token_walk& walk, const rcl::statement& st) {
  char head[RCB_TEXT_VALUE_COLUMN + 1];
  out.append(head, static_cast<size_t>(rcb_text_head(head, walk.tokens[st.keyword].text.c_str())));
  size_t line_start = out.size() - RCB_TEXT_VALUE_COLUMN;
  if (st.value_first == st.value_end) out.pop_back();  // an empty list: no line ends in a blank
  for (size_t i = st.value_first; i < st.value_end; i++) {
    const rcl::token& t = walk.tokens[i];
    size_t width = t.text.size() + (t.quoted ? 2 : 0);
    if (i > st.value_first && !rcb_text_fits(out.size() - line_start, width)) {
      out += '\n';
      line_start = out.size();
      out.append(RCB_TEXT_VALUE_COLUMN, ' ');
    } else if (i > st.value_first) {
      out += ' ';
    }
    append_token(out, t);
  }
  out += '\n';
}

}  // namespace

format_result format_rcl(const std::string& text) {
  format_result result;
  if (first_error(text, result)) return result;
  // A text that compiles has no lexical error and no token outside a
  // statement's keyword, colon and value.
  rcl::token_walk walk = rcl::walk_tokens(text);
  for (const rcl::statement& st : walk.statements) append_statement(result.text, walk, st);
  result.formatted = true;
  return result;
}

}  // namespace rclfmt
