#include "rcl/scanner.h"

#include <cstring>
#include <utility>

#include "rcl/keywords.h"
#include "rcl/name_list.h"

namespace rcl {

namespace {

enum byte_class : uint8_t { C_END, C_BLANK, C_COLON, C_DIGIT, C_QUOTE, C_LETTER, C_OTHER };

struct class_table {
  uint8_t of[256];
  bool ident[256];     // continues an identifier
  uint8_t lower[256];  // A to Z folded to lower case, every other byte as it is
  constexpr class_table() : of(), ident(), lower() {
    for (int b = 0; b < 256; b++) {
      uint8_t c = C_OTHER;
      if (b == 0)
        c = C_END;
      else if (b <= 0x20 || b >= 0x80 || b == ',' || b == ';')
        c = C_BLANK;
      else if (b == ':')
        c = C_COLON;
      else if (b >= '0' && b <= '9')
        c = C_DIGIT;
      else if (b == '"')
        c = C_QUOTE;
      else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        c = C_LETTER;
      of[b] = c;
      ident[b] = c == C_LETTER || c == C_DIGIT || b == '_';
      lower[b] = static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
    }
  }
};
constexpr class_table CLASSES;

// A line feed at position at begins the next line as an editor counts it.
void editor_line_feed(scanner& sc, int64_t at) {
  sc.editor_line++;
  sc.line_start = at + 1;
}

// The line feeds among the n bytes a literal string took into tok_string,
// which begin behind its opening quote.
void count_literal_lines(scanner& sc, int n) {
  for (int i = 0; i < n; i++)
    if (sc.tok_string[i] == '\n') editor_line_feed(sc, sc.tok_start + 1 + i);
}

// Every token ends here, errors included: its text is the n bytes taken into
// tok_string, and the next token begins at end.
void end_text(scanner& sc, const unsigned char* end, int n) {
  sc.tok_string[n] = '\0';
  sc.tok_length = n;
  sc.inpptr = end;
}

void make_token(scanner& sc, const unsigned char* end, int n, int32_t tok) {
  end_text(sc, end, n);
  sc.tok = tok;
  sc.consumed = 1;
}

// A lexical error leaves tok and consumed as they were.
void error_token(scanner& sc, const unsigned char* end, int n, diagnostic_code code,
                 const char* message) {
  end_text(sc, end, n);
  report(sc, SEVERITY_ERROR, code, message);
  sc.lexical_failed = true;
  sc.failure = code;
}

void scan_number(scanner& sc, const unsigned char* p) {
  int n = 0;
  while (CLASSES.of[*p] == C_DIGIT) {
    sc.tok_string[n++] = static_cast<char>(*p++);
    if (n > MAX_DIGITS) return error_token(sc, p, n, NUMBER_TOO_LONG, "Number too long.");
  }
  make_token(sc, p, n, TOK_NUMBER);
}

// Sixteen bytes at a time, where the input may be read past its NUL (a
// file's window, OVERREAD): a token's bytes are taken with one load and one
// store for each 16, folded or stopped by comparisons of all 16 at once. The
// stores are whole words, so the name's copies and its hash read them without
// a store-forwarding stall. Against a byte at a time, a run on a million
// names of the realistic mix takes 0.87-0.90 of the time (short plain names:
// level).
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define VELTC_WIDE_SCAN 1
// Signed bytes: every range the scanner tests lies below 0x80, where a
// signed comparison is one instruction and an unsigned one three (SSE2 has
// none): 0.95-0.99 of the time on 1M names, plain and the mixes;
// bench/FIGURES.md#names-in-one-loop.
typedef signed char bytes16 __attribute__((vector_size(16)));
typedef signed char mask16 __attribute__((vector_size(16)));

bytes16 load16(const unsigned char* p) {
  bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The index of the first byte of m that is 0 (16 if none): m's bytes are 0 or -1.
int first_zero(mask16 m) {
  uint64_t half[2];
  std::memcpy(half, &m, sizeof half);
  if (~half[0]) return __builtin_ctzll(~half[0]) / 8;
  if (~half[1]) return 8 + __builtin_ctzll(~half[1]) / 8;
  return 16;
}

// Takes bytes from p into text, 16 at a time, up to and not including the
// first one that keep says to stop at, or up to limit bytes past max; returns
// the number taken (at most max + 1). fold turns 16 bytes into what is stored.
template <typename keep_fn, typename fold_fn>
int take16(const unsigned char* p, char* text, int max, keep_fn keep, fold_fn fold) {
  for (int n = 0;; n += 16) {
    bytes16 v = load16(p + n);
    bytes16 stored = fold(v);
    std::memcpy(text + n, &stored, sizeof stored);
    int k = first_zero(keep(v));
    if (k < 16 || n + 16 > max) return n + k < max + 1 ? n + k : max + 1;
  }
}

mask16 in_range(bytes16 v, signed char lo, signed char hi) { return (v >= lo) & (v <= hi); }

// An identifier's bytes continue while keep_identifier says so, and are
// stored folded to lower case.
mask16 keep_identifier(bytes16 v) {
  return in_range(v | 0x20, 'a', 'z') | in_range(v, '0', '9') | (v == '_');
}
bytes16 fold_identifier(bytes16 v) { return v + (in_range(v, 'A', 'Z') & 0x20); }
#endif

// The bytes of a literal string behind its opening quote, up to its closing
// quote, the end of the input, or one byte past the longest literal; returns
// the number taken into tok_string.
int take_literal(scanner& sc, const unsigned char* p) {
  int n = 0;
#ifdef VELTC_WIDE_SCAN
  if (sc.input.limit) {
    n = take16(
        p, sc.tok_string, RCB_MAX_NAME, [](bytes16 v) { return (v != '"') & (v != 0); },
        [](bytes16 v) { return v; });
    if (n > RCB_MAX_NAME) return n;
    p += n;
  }
#endif
  while (*p != '\0' && *p != '"') {
    sc.tok_string[n++] = static_cast<char>(*p++);
    if (n > RCB_MAX_NAME) return n;
  }
  return n;
}

// The line feeds it took are lines to an editor, not to veltc's messages.
void scan_literal(scanner& sc, const unsigned char* p) {
  p++;  // the opening quote
  const int n = take_literal(sc, p);
  count_literal_lines(sc, n);
  p += n;
  if (n > RCB_MAX_NAME) return error_token(sc, p, n, LITERAL_TOO_LONG, "Literal string too long.");
  if (*p == '\0') return error_token(sc, p, n, QUOTE_EXPECTED, "\"\"\" expected.");
  make_token(sc, p + 1, n, TOK_NAME);  // behind the closing quote
}

void scan_identifier(scanner& sc, const unsigned char* p) {
  // Taken folded to lower case, up to one byte past the longest identifier.
  int n = 0;
#ifdef VELTC_WIDE_SCAN
  if (sc.input.limit) {
    n = take16(p, sc.tok_string, RCB_MAX_NAME, keep_identifier, fold_identifier);
    p += n;
  } else
#endif
    for (; n <= RCB_MAX_NAME && CLASSES.ident[*p]; p++)
      sc.tok_string[n++] = static_cast<char>(CLASSES.lower[*p]);
  if (n > RCB_MAX_NAME) return error_token(sc, p, n, NAME_TOO_LONG, "Identifier too long.");
  make_token(sc, p, n, keyword_token(sc.tok_string, static_cast<size_t>(n)));
}

// Steps over blanks, counting the line feeds among them, to the first byte of
// a token, with the bytes of that token in hand.
// Returns where that token begins.
inline const unsigned char* past_blanks(scanner& sc, const unsigned char* p) {
  do {
    for (; CLASSES.of[*p] == C_BLANK; p++) {
      if (*p == '\n') {
        sc.tok_line++;
        editor_line_feed(sc, position(sc.input, p));
      }
    }
    // At the end of the bytes in hand the blanks may go on in the next ones.
    ensure_lookahead(sc.input, p);
  } while (CLASSES.of[*p] == C_BLANK);
  return p;
}

void skip_blanks(scanner& sc) {
  const unsigned char* p = past_blanks(sc, sc.inpptr);
  sc.inpptr = p;
  sc.tok_start = position(sc.input, p);
  sc.tok_editor_line = sc.editor_line;
  sc.tok_column = sc.tok_start - sc.line_start + 1;
}

// Moves p on while the byte at it is not NUL and keep says so, refilling the
// window as it goes; only the recovery after an error reads bytes this way.
template <typename keep_fn>
const unsigned char* skip_while(text_source& input, const unsigned char* p, keep_fn keep) {
  for (;; p++) {
    ensure_lookahead(input, p);
    if (*p == '\0' || !keep(*p)) return p;
  }
}

// Steps over what is left of the token that the latest lexical error stopped
// in, as the error left the read position.
void step_over_failure(scanner& sc) {
  const unsigned char* p = sc.inpptr;
  switch (sc.failure) {
    case UNRECOGNIZED_SYMBOL:
      if (*p != '\0') p++;
      break;
    case NUMBER_TOO_LONG:
      p = skip_while(sc.input, p, [](unsigned char c) { return CLASSES.of[c] == C_DIGIT; });
      break;
    case NAME_TOO_LONG:
      p = skip_while(sc.input, p, [](unsigned char c) { return CLASSES.ident[c]; });
      break;
    case LITERAL_TOO_LONG:
      // Its line feeds are lines to an editor, as those it took are.
      for (;; p++) {
        ensure_lookahead(sc.input, p);
        if (*p == '\0' || *p == '"') break;
        if (*p == '\n') editor_line_feed(sc, position(sc.input, p));
      }
      if (*p == '"') p++;
      break;
    default:  // an unclosed literal string has read to the end of the text
      break;
  }
  sc.inpptr = p;
}

}  // namespace

diagnostic diagnostic_at(const scanner& sc, severity level, diagnostic_code code,
                         std::string text) {
  diagnostic d;
  d.level = level;
  d.code = code;
  d.line = sc.tok_line;
  d.editor_line = sc.tok_editor_line;
  d.column = sc.tok_column;
  d.start = sc.tok_start;
  d.editor_text = text;
  d.text = std::move(text);
  d.tok = sc.tok;
  return d;
}

void report(scanner& sc, const diagnostic& d) {
  // After a failed read the window holds the bytes read before it and no
  // more: a token that reaches its end may have been cut short, and the end
  // of input there is none of the file's.
  if (read_cut_short(sc)) {
    sc.error = 1;
    return;
  }
  if (d.level == SEVERITY_ERROR) {
    sc.error = 1;
    sc.errors++;
  }
  sc.sink->report(d);
}

void skip_to_statement(scanner& sc) {
  // The parser's error is about the current token, unless that begins the
  // next statement already.
  if (!sc.lexical_failed && sc.tok != TOK_END && !begins_statement(sc.tok)) advance(sc);
  for (;;) {
    if (sc.lexical_failed) {
      step_over_error(sc);
      advance(sc);  // the current token is the one before the error
      continue;
    }
    if (sc.tok == TOK_END || begins_statement(sc.tok)) break;
    advance(sc);
  }
  sc.error = 0;
}

void start_scanner(scanner& sc, const char* text, diagnostic_sink& sink, const char* spare_nul) {
  sc.inpptr = open_text(sc.input, text, spare_nul);
  sc.consumed = 0;
  sc.tok = TOK_END;
  sc.tok_line = 1;
  sc.editor_line = 1;
  sc.tok_editor_line = 1;
  sc.tok_column = 1;
  sc.tok_start = 0;
  sc.line_start = 0;
  sc.tok_string[0] = '\0';
  sc.tok_length = 0;
  sc.tok_quoted = 0;
  sc.error = 0;
  sc.errors = 0;
  sc.lexical_failed = false;
  sc.failure = UNEXPECTED_TOKEN;
  sc.sink = &sink;
}

void seek(scanner& sc, int64_t offset, int64_t line) {
  const unsigned char* to = sc.input.start + offset;
  // The line begins behind the last line feed before offset; with none
  // between where sc stands and offset, where sc's line began. Looking
  // back no further than sc has read keeps seeks forward over one long
  // line linear in it.
  const unsigned char* from = sc.inpptr && sc.inpptr <= to ? sc.inpptr : sc.input.start;
  const unsigned char* p = to;
  while (p > from && p[-1] != '\n') p--;
  if (p > from || from == sc.input.start) sc.line_start = position(sc.input, p);
  sc.inpptr = to;
  sc.tok_line = sc.editor_line = sc.tok_editor_line = line;
  sc.tok_start = offset;
  sc.tok_column = offset - sc.line_start + 1;
  sc.consumed = 0;
  sc.error = 0;
  sc.lexical_failed = false;
}

bool start_scanner(scanner& sc, int fd, size_t piece, diagnostic_sink& sink, int64_t fail_at) {
  start_scanner(sc, "", sink);
  sc.inpptr = open_file(sc.input, fd, piece, fail_at);
  return sc.inpptr != nullptr;
}

void step_over_error(scanner& sc) {
  if (!sc.lexical_failed) return;
  sc.lexical_failed = false;
  sc.error = 0;
  step_over_failure(sc);
}

namespace {

// take_names, with the last name's place kept where placed says so: in a
// few registers a name, made a token's place once, when the loop ends.
// Kept always, a run of veltc without a listener or details takes 1.01 of
// the time on 1M names of the mixes.
template <bool placed>
bool take_names_placed(scanner& sc, name_batch& batch, names_taken* taken) {
#ifdef VELTC_WIDE_SCAN
  // The token read last, a name, was offered: p stands behind it.
  const unsigned char* p = sc.inpptr;
  names_taken last;
  int64_t line_start = 0;  // of the last name's line
  const auto tell = [&] {
    if constexpr (placed) {
      last.column = last.start - line_start + 1;
      *taken = last;
    }
  };
  for (;;) {
    p = past_blanks(sc, p);
    if (CLASSES.of[*p] != C_LETTER) break;
    // Scanned straight into the batch's next row, which holds a whole token.
    char* text = next_row(batch);
    static_assert(name_batch::ROW >= RCB_MAX_NAME + 1, "a row holds what take16 stores");
    const int n = take16(p, text, RCB_MAX_NAME, keep_identifier, fold_identifier);
    // Too long, or a keyword: advance reads it again, as the token that ends the names.
    if (n > RCB_MAX_NAME || keyword_token(text, static_cast<size_t>(n)) != TOK_NAME) break;
    if constexpr (placed) {
      last.count++;
      last.text = text;
      last.length = n;
      last.start = position(sc.input, p);
      last.editor_line = sc.editor_line;
      line_start = sc.line_start;
    }
    // Behind the name, as advance leaves it: the lists ask how far the text is read.
    sc.inpptr = p + n;
    if (!offer_in_row(batch, text, static_cast<size_t>(n))) {
      tell();
      // The current token is the name the lists could not take, as advance leaves it.
      sc.inpptr = p;
      advance(sc);
      return false;
    }
    p += n;
  }
  tell();
  sc.inpptr = p;
#else
  (void)batch;
  (void)taken;
#endif
  advance(sc);
  return true;
}

}  // namespace

bool take_names(scanner& sc, name_batch& batch, names_taken* taken) {
  return taken ? take_names_placed<true>(sc, batch, taken)
               : take_names_placed<false>(sc, batch, nullptr);
}

// The first byte of a token decides its kind; blanks (control bytes, space,
// bytes from 0x80 up, commas and semicolons) only separate tokens.
void advance(scanner& sc) {
  sc.tok_string[0] = '\0';
  sc.tok_length = 0;
  sc.tok_quoted = 0;
  skip_blanks(sc);
  const unsigned char* p = sc.inpptr;
  switch (CLASSES.of[*p]) {
    case C_END:
      sc.tok = TOK_END;
      break;
    case C_COLON:
      make_token(sc, p + 1, 0, TOK_COLON);
      break;
    case C_DIGIT:
      scan_number(sc, p);
      break;
    case C_QUOTE:
      sc.tok_quoted = 1;
      scan_literal(sc, p);
      break;
    case C_LETTER:
      scan_identifier(sc, p);
      break;
    default:
      error_token(sc, p, 0, UNRECOGNIZED_SYMBOL, "Unrecognized symbol.");
      break;
  }
}

}  // namespace rcl
