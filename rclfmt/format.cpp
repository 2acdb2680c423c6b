#include "format.h"

#include <cstdio>
#include <cstdlib>

#include "compile.h"
#include "statements.h"
#include "tokens.h"

namespace rclfmt {

namespace {

// Compiles text; on an error returns its first line in the editors' form
// without the path ("L:C: error: TEXT").
std::string first_error(const std::string& text) {
  char* messages = nullptr;
  size_t size = 0;
  FILE* gnu_out = open_memstream(&messages, &size);
  if (!gnu_out) return "1:1: error: out of memory";
  veltc::gnu_sink gnu{gnu_out, ""};
  veltc::settings s;
  veltc::compile_result result = veltc::compile_text(text, s, gnu_out, &gnu);
  std::fclose(gnu_out);
  std::string all(messages ? messages : "", size);
  std::free(messages);
  if (result == veltc::COMPILED) return "";
  // The path is empty: every line starts with ":".
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    if (line.find(": error: ") != std::string::npos) return line.substr(1);
    at = end + 1;
  }
  return result == veltc::OUT_OF_MEMORY ? "1:1: error: out of memory" : "1:1: error: not compiled";
}

void append_token(std::string& out, const token& t) {
  if (!t.quoted) {
    out += t.text;
    return;
  }
  out += '"';
  out += t.text;
  out += '"';
}

void append_statement(std::string& out, const token_walk& walk, const statement& st) {
  char head[32];
  std::snprintf(head, sizeof head, "%-15s:", walk.tokens[st.keyword].text.c_str());
  out += head;
  size_t line_start = out.size() - (VALUE_COLUMN - 1);
  for (size_t i = st.value_first; i < st.value_end; i++) {
    const token& t = walk.tokens[i];
    size_t width = t.text.size() + (t.quoted ? 2 : 0);
    if (i > st.value_first && out.size() - line_start + 1 + width > LINE_WIDTH) {
      out += '\n';
      line_start = out.size();
      out.append(VALUE_COLUMN, ' ');
    } else {
      out += ' ';
    }
    append_token(out, t);
  }
  out += '\n';
}

}  // namespace

format_result format_rcl(const std::string& text) {
  format_result result;
  result.error = first_error(text);
  if (!result.error.empty()) return result;
  // A text that compiles has no lexical error and no token outside a
  // statement's keyword, colon and value.
  token_walk walk = walk_tokens(text);
  for (const statement& st : walk.statements) append_statement(result.text, walk, st);
  result.formatted = true;
  return result;
}

}  // namespace rclfmt
