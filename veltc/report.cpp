#include "veltc/report.h"

#include <cinttypes>
#include <cstdarg>
#include <cstring>

namespace veltc {

namespace {

// The usual line's opening words for each kind, and the editors' word for it.
struct kind_row {
  const char* opening;
  const char* gnu_word;
};
constexpr kind_row KINDS[] = {
    {"Lexical error in line", "error"},  // LEXICAL_ERROR
    {"Error in line", "error"},          // STATEMENT_ERROR
    {"Warning in line", "warning"},      // WARNING
};

std::string format_text(const char* format, va_list args) {
  char small[256];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  if (n < 0) {
    text = format;
  } else if (static_cast<size_t>(n) < sizeof small) {
    text.assign(small, static_cast<size_t>(n));
  } else {
    text.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return text;
}

}  // namespace

// The editors' form is read a line at a time and shown on a terminal: a
// byte that would end the line, or move the cursor or begin an escape
// sequence there, is written as a C escape, and so is the backslash, so that
// no name can forge a line of its own. Bytes from 0x80 up stay as they are.
std::string escaped_for_editors(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c < 0x20 || c == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

// Prints "PATH: error: TEXT: REASON" (TEXT's closing "." dropped), or
// without a reason "PATH: error: TEXT", escaped.
void print_file_line(FILE* gnu_err, const std::string& path, std::string text, const char* reason) {
  if (reason) {
    if (!text.empty() && text.back() == '.') text.pop_back();
    text += std::string(": ") + reason;
  }
  std::fprintf(gnu_err, "%s: error: %s\n", escaped_for_editors(path).c_str(),
               escaped_for_editors(text).c_str());
}

}  // namespace

void report(FILE* out, const gnu_sink* gnu, report_kind kind, int64_t line, int64_t column,
            const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  if (gnu && gnu->err)
    std::fprintf(gnu->err, "%s:%" PRId64 ":%" PRId64 ": %s: %s\n",
                 escaped_for_editors(gnu->path).c_str(), line, column, KINDS[kind].gnu_word,
                 escaped_for_editors(text).c_str());
  else
    std::fprintf(out, "%s %" PRId64 " : %s\n", KINDS[kind].opening, line, text.c_str());
}

printing_sink::printing_sink(FILE* out, const gnu_sink* gnu)
    : out_(out), gnu_(gnu && gnu->err ? gnu : nullptr) {
  // Only the editors' form shows the name before a colon.
  rcl::diagnostic_sink::details = gnu_ != nullptr;
}

void printing_sink::report(const rcl::diagnostic& d) {
  const report_kind kind = d.level == rcl::SEVERITY_WARNING ? WARNING
                           : rcl::is_lexical(d.code)        ? LEXICAL_ERROR
                                                            : STATEMENT_ERROR;
  veltc::report(out_, gnu_, kind, gnu_ ? d.editor_line : d.line, d.column, "%s",
                gnu_ ? d.editor_text.c_str() : d.text.c_str());
  if (!gnu_ || !d.suggestion) return;
  if (!d.before.text.empty())
    report_note(gnu_, d.before.line, d.before.column,
                "\"%s\" was read as a name of the %s list; did you mean \"%s\"?",
                d.before.text.c_str(), d.before.list, d.suggestion);
  else
    report_note(gnu_, d.editor_line, d.column, "did you mean \"%s\"?", d.suggestion);
}

void report_note(const gnu_sink* gnu, int64_t line, int64_t column, const char* format, ...) {
  if (!gnu || !gnu->err) return;
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  std::fprintf(gnu->err, "%s:%" PRId64 ":%" PRId64 ": note: %s\n",
               escaped_for_editors(gnu->path).c_str(), line, column,
               escaped_for_editors(text).c_str());
}

void report_failure(FILE* out, const gnu_sink* gnu, const char* prefix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  if (gnu && gnu->err)
    std::fprintf(gnu->err, "%s: error: %s\n", escaped_for_editors(gnu->path).c_str(),
                 escaped_for_editors(text).c_str());
  else
    std::fprintf(out, "%s%s\n", prefix, text.c_str());
}

void report_file_failure(FILE* out, FILE* gnu_err, const std::string& path, int error,
                         const char* prefix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  if (!gnu_err)
    std::fprintf(out, "%s%s\n", prefix, text.c_str());
  else
    print_file_line(gnu_err, path, std::move(text), error != 0 ? std::strerror(error) : nullptr);
}

void report_file_refusal(FILE* out, FILE* gnu_err, const std::string& path, const char* reason,
                         const char* prefix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  if (gnu_err) {
    print_file_line(gnu_err, path, std::move(text), reason);
    return;
  }
  // The message stays as it always was; the reason is a sentence of its own.
  std::string sentence = reason;
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] -= 'a' - 'A';
  std::fprintf(out, "%s%s\n%s.\n", prefix, text.c_str(), sentence.c_str());
}

}  // namespace veltc
