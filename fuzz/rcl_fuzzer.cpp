// Fuzz target: arbitrary bytes as the text of an RCL file, compiled through the
// compiler core in memory. Whatever the bytes, the run reports an error exactly
// when it fails, its messages have their fixed forms, the settings and their
// RCB image are sound, reading the text from a file in small pieces changes
// nothing, going on after errors begins as stopping does, and a compiled
// image reads back and compiles again to itself.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "rcl/keywords.h"
#include "rcl/rcb_writer.h"
#include "veltc/run.h"

namespace {

using fuzz::check;
using fuzz::quoted;

// Reads the fixed text want at at; moves past it and returns true if it is there.
bool take(const std::string& text, size_t& at, const char* want) {
  size_t n = std::strlen(want);
  if (text.compare(at, n, want) != 0) return false;
  at += n;
  return true;
}

// Reads a line number (decimal, from 1) at at; returns it, or -1.
long take_line(const std::string& text, size_t& at) {
  long line = 0;
  size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 10)
    line = line * 10 + (text[at++] - '0');
  return at > start && text[start] != '0' ? line : -1;
}

// Reads a quoted statement keyword of one of the kinds, then the fixed text
// behind it.
bool take_keyword(const std::string& text, size_t& at,
                  std::initializer_list<rcl::statement_kind> kinds, const char* behind) {
  size_t p = at;
  if (!take(text, p, "\"")) return false;
  size_t end = text.find('"', p);
  if (end == std::string::npos) return false;
  const rcl::statement_kind kind = rcl::statement_of(rcl::keyword_token(text.data() + p, end - p));
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return false;
  p = end + 1;
  if (!take(text, p, behind)) return false;
  at = p;
  return true;
}

constexpr std::initializer_list<rcl::statement_kind> NUMBER = {rcl::NUMBER_STATEMENT};
constexpr std::initializer_list<rcl::statement_kind> SWITCH = {rcl::SWITCH_STATEMENT};
constexpr std::initializer_list<rcl::statement_kind> ANY_STATEMENT = {
    rcl::LIST_STATEMENT, rcl::NUMBER_STATEMENT, rcl::SWITCH_STATEMENT};

// The messages of a run on text: warnings, then, when the run fails, the
// messages of its one error in their fixed order (the scanner's lexical error,
// a colon warning, the statement's own error, "Unexpected token"), each at
// most once and at least one of them. Each names a line of the text, in order.
void check_messages(const std::string& text, const fuzz::compiled& c) {
  size_t end = std::min(text.find('\0'), text.size());
  long lines = 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n');
  // The place of each kind of message in an error's order; warnings before
  // the error may repeat.
  enum rank { WARNING = 0, LEXICAL = 1, ERROR_WARNING = 2, STATEMENT = 3, UNEXPECTED = 4 };
  const std::string& m = c.messages;
  size_t at = 0;
  long last_line = 1;
  bool error = false;
  int last_rank = WARNING;
  while (at < m.size()) {
    long line;
    bool known;
    int rank;
    if (take(m, at, "Warning in line ")) {
      rank = error ? ERROR_WARNING : WARNING;
      line = take_line(m, at);
      known = take(m, at, " : \":\" expected after ") &&
              take_keyword(m, at, ANY_STATEMENT, " - inserted.\n");
    } else if (take(m, at, "Error in line ")) {
      line = take_line(m, at);
      known = take(m, at, " : ");
      if (known && take(m, at, "Unexpected token \"")) {
        rank = UNEXPECTED;
        // The token's text runs to the end; it may hold anything a literal string can.
        known = m.size() - at >= 3 && m.compare(m.size() - 3, 3, "\".\n") == 0 &&
                m.size() - at - 3 <= 64;
        at = m.size();
      } else {
        rank = STATEMENT;
        known = known &&
                ((take(m, at, "Number expected after ") && take_keyword(m, at, NUMBER, ".\n")) ||
                 (take(m, at, "Number too large after ") && take_keyword(m, at, NUMBER, ".\n")) ||
                 (take(m, at, "\"on\" or \"off\" expected after ") &&
                  take_keyword(m, at, SWITCH, ".\n")));
      }
    } else if (take(m, at, "Lexical error in line ")) {
      rank = LEXICAL;
      line = take_line(m, at);
      known = take(m, at, " : ") &&
              (take(m, at, "Number too long.\n") || take(m, at, "Literal string too long.\n") ||
               take(m, at, "Identifier too long.\n") || take(m, at, "\"\"\" expected.\n") ||
               take(m, at, "Unrecognized symbol.\n"));
    } else {
      rank = WARNING;
      line = -1;
      known = false;
    }
    check(known, "every message has one of the fixed forms", quoted(m));
    check(!error || rank > last_rank, "an error's messages come once each, in their order",
          quoted(m));
    check(rank != ERROR_WARNING || last_rank == LEXICAL,
          "a warning follows an error only right after a lexical one", quoted(m));
    check(line >= last_line && line <= lines, "messages name lines of the text, in order",
          quoted(m));
    error = error || rank != WARNING;
    last_rank = rank;
    last_line = line;
  }
  check(error == (c.result != 0), "a run fails exactly when it reports an error", quoted(m));
}

// The text of an editors' line with its escapes undone.
std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'r') {
      out += '\r';
    } else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

const char* const LEXICAL_TEXTS[] = {"Number too long.", "Literal string too long.",
                                     "Identifier too long.", "\"\"\" expected.",
                                     "Unrecognized symbol."};

// veltc's count of lines at the byte an editors' line names by its line
// and column: the line feeds before it that stand outside a literal string
// (every double quote before it opens or closes one).
long usual_line(const std::string& text, long line, long column) {
  size_t at = 0;
  for (long l = 1; l < line; l++) {
    at = text.find('\n', at);
    if (at == std::string::npos) return -1;
    at++;
  }
  at += static_cast<size_t>(column - 1);
  long usual = 1;
  bool literal = false;
  for (size_t i = 0; i < at && i < text.size() && text[i] != '\0'; i++) {
    if (text[i] == '"')
      literal = !literal;
    else if (text[i] == '\n' && !literal)
      usual++;
  }
  return usual;
}

// The same text compiled with the editors' form: the same result and
// settings, nothing on the usual output, and on the editors' stream one line
// for each usual message, in order, with no control byte in it, and notes
// after "Unexpected token" only. Undone, each line is its usual message, but
// that the empty text of the last one may be named by what the token is, and
// that its line counts the line feeds inside literal strings.
void check_editors_form(const std::string& text, const fuzz::compiled& plain) {
  testsupport::captured_output out, err;
  const veltc::gnu_sink gnu{err.file(), "app.rcl"};
  rcl::settings s;
  int result = veltc::compile(rcl::text_input(text), s, out.file(), &gnu) == rcl::COMPILED ? 0 : -1;
  check(result == plain.result, "the editors' form compiles alike: result");
  check(rcl::rcb_image(s) == plain.image, "the editors' form compiles alike: settings");
  check(out.text().empty(), "the editors' form prints nothing on the usual output",
        quoted(out.text()));
  const std::string lines = err.text();
  check(lines.empty() || lines.back() == '\n', "the editors' lines end with a line feed",
        quoted(lines));
  const std::string empty_token = "Unexpected token \"\".";
  const bool ends_empty = plain.messages.size() > empty_token.size() &&
                          plain.messages.compare(plain.messages.size() - empty_token.size() - 1,
                                                 empty_token.size(), empty_token) == 0;
  std::string rebuilt;
  bool after_unexpected = false;
  for (size_t at = 0, end; at < lines.size(); at = end + 1) {
    end = lines.find('\n', at);
    const std::string line = lines.substr(at, end - at);
    check(std::none_of(line.begin(), line.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }),
          "an editors' line holds no control byte", quoted(line));
    size_t p = 0;
    long number = -1, column = -1;
    bool known = take(line, p, "app.rcl:") && (number = take_line(line, p)) > 0 &&
                 take(line, p, ":") && (column = take_line(line, p)) > 0 && take(line, p, ": ");
    check(known, "an editors' line names the file, a line and a column", quoted(line));
    const std::string where = " " + std::to_string(usual_line(text, number, column)) + " : ";
    if (take(line, p, "note: ")) {
      check(after_unexpected, "a note follows \"Unexpected token\"", quoted(lines));
      continue;
    }
    const bool warning = take(line, p, "warning: ");
    check(warning || take(line, p, "error: "), "an editors' line is an error, a warning or a note",
          quoted(line));
    std::string body = unescaped(line.substr(p));
    after_unexpected = body.rfind("Unexpected token \"", 0) == 0;
    // A colon, an empty literal string, a symbol or the end, named.
    if (ends_empty && (body == "Unexpected end of file." ||
                       (after_unexpected && body.size() <= empty_token.size() + 2)))
      body = empty_token;
    const bool lexical = std::any_of(std::begin(LEXICAL_TEXTS), std::end(LEXICAL_TEXTS),
                                     [&body](const char* t) { return body == t; });
    rebuilt += warning ? "Warning in line" : lexical ? "Lexical error in line" : "Error in line";
    rebuilt += where + body + "\n";
  }
  check(rebuilt == plain.messages, "the editors' lines are the usual messages, once each",
        quoted(rebuilt) + "\n" + quoted(plain.messages));
}

// The same text compiled going on after errors: it ends, fails exactly when
// the run that stops fails, begins with that run's messages, and leaves sound
// settings (the same, when there was no error).
void check_recovery(const std::string& text, const fuzz::compiled& plain) {
  testsupport::captured_output out;
  veltc::printing_sink sink(out.file());
  rcl::settings s;
  rcl::compile_result result =
      rcl::compile(rcl::text_input(text), s, sink, {rcl::REPORT_EVERY_ERROR});
  check((result == rcl::COMPILED ? 0 : -1) == plain.result,
        "going on after errors fails exactly when stopping does");
  check(out.text().compare(0, plain.messages.size(), plain.messages) == 0,
        "going on after errors begins with the messages of the run that stops",
        quoted(out.text()) + "\n" + quoted(plain.messages));
  fuzz::check_settings(s);
  if (plain.result == 0)
    check(rcl::rcb_image(s) == plain.image, "without an error, going on changes nothing");
}

// Compiles text read from a file in reads of piece bytes.
void compile_from_file(const std::string& text, size_t piece, fuzz::compiled& c) {
  static int fd = memfd_create("rcl", MFD_CLOEXEC);
  check(fd >= 0, "memfd_create", std::strerror(errno));
  check(ftruncate(fd, 0) == 0, "ftruncate");
  for (size_t done = 0; done < text.size();) {
    ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    check(n > 0, "pwrite", std::strerror(errno));
    done += static_cast<size_t>(n);
  }
  check(lseek(fd, 0, SEEK_SET) == 0, "lseek");
  testsupport::captured_output out;
  rcl::compile_result result = veltc::compile(rcl::file_input(fd, piece), c.s, out.file());
  check(result != rcl::READ_FAILED, "a memory file reads");
  c.result = result == rcl::COMPILED ? 0 : -1;
  c.messages = out.text();
  c.image = rcl::rcb_image(c.s);
}

// Piece sizes around the scanner's look-ahead (128 bytes) and far below and above it.
constexpr size_t PIECES[] = {1, 2, 3, 7, 63, 64, 127, 128, 129, 255, 1000, 65536};

// A piece size that follows from the bytes, so that a finding replays the same.
size_t piece_for(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; i++) h = (h ^ data[i]) * 16777619u;
  return PIECES[h % (sizeof PIECES / sizeof PIECES[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::compiled mem;
  fuzz::compile_in_memory(text, mem);
  check_messages(text, mem);
  check_editors_form(text, mem);
  check_recovery(text, mem);
  fuzz::check_settings(mem.s);
  fuzz::check_image(mem.s, mem.image);

  size_t piece = piece_for(data, size);
  fuzz::compiled file;
  compile_from_file(text, piece, file);
  std::string detail = "in pieces of " + std::to_string(piece) + " bytes";
  check(file.result == mem.result, "a file compiles as its text in memory: result", detail);
  check(file.messages == mem.messages, "a file compiles as its text in memory: messages",
        detail + "\n" + quoted(file.messages) + "\n" + quoted(mem.messages));
  check(file.image == mem.image, "a file compiles as its text in memory: settings", detail);

  if (mem.result == 0) fuzz::check_round_trip(mem.image);
  return 0;
}
