#include "scanner.h"

#include <cstring>
#include <iterator>

#include "settings.h"

namespace veltc {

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

struct keyword {
  const char* text;
  int32_t tok;
};
// The words that are values rather than statements; the statements' keywords
// are those of the settings' tables.
constexpr keyword VALUE_WORDS[] = {{RCB_VALUE_WORDS[RCB_VALUE_ON], TOK_ON},
                                   {RCB_VALUE_WORDS[RCB_VALUE_OFF], TOK_OFF},
                                   {RCB_VALUE_WORDS[RCB_VALUE_NONE], TOK_NONE},
                                   {RCB_VALUE_WORDS[RCB_VALUE_ALL], TOK_ALL}};
constexpr int KEYWORD_COUNT = RCB_LIST_COUNT + std::size(SCALARS) + std::size(VALUE_WORDS);
constexpr size_t LONGEST_KEYWORD = 14;  // "loop_invariant"

constexpr size_t text_length(const char* text) {
  size_t n = 0;
  while (text[n]) n++;
  return n;
}

// The keywords by their first letter and length: at most one keyword has a
// given first letter and length, so a lookup compares one keyword at most.
struct keyword_table {
  keyword words[KEYWORD_COUNT];
  int8_t at[26][LONGEST_KEYWORD + 1];  // index into words, or -1
  bool sound = true;                   // every keyword lower case, fits, and alone at its place
  constexpr keyword_table() : words(), at() {
    int n = 0;
    for (const list_row& row : LISTS) words[n++] = {row.keyword, row.tok};
    for (const scalar_row& row : SCALARS) words[n++] = {row.keyword, row.tok};
    for (const keyword& word : VALUE_WORDS) words[n++] = word;
    for (auto& row : at)
      for (int8_t& k : row) k = -1;
    for (int k = 0; k < KEYWORD_COUNT; k++) {
      int first = words[k].text[0] - 'a';
      size_t length = text_length(words[k].text);
      if (first < 0 || first >= 26 || length > LONGEST_KEYWORD || at[first][length] >= 0) {
        sound = false;
        continue;
      }
      at[first][length] = static_cast<int8_t>(k);
    }
  }
};
constexpr keyword_table KEYWORDS;
static_assert(KEYWORDS.sound,
              "keywords must be lower case, at most 14 bytes, one per first letter and length");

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
void error_token(scanner& sc, const unsigned char* end, int n, const char* message) {
  end_text(sc, end, n);
  report(sc.out, sc.gnu, LEXICAL_ERROR, sc.tok_line, sc.tok_column, "%s", message);
  sc.error = 1;
}

void scan_number(scanner& sc, const unsigned char* p) {
  int n = 0;
  while (CLASSES.of[*p] == C_DIGIT) {
    sc.tok_string[n++] = static_cast<char>(*p++);
    if (n > MAX_DIGITS) return error_token(sc, p, n, "Number too long.");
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
typedef unsigned char bytes16 __attribute__((vector_size(16)));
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

mask16 in_range(bytes16 v, unsigned char lo, unsigned char hi) {
  return reinterpret_cast<mask16>((v >= lo) & (v <= hi));
}
#endif

void scan_literal(scanner& sc, const unsigned char* p) {
  p++;  // the opening quote
  int n = 0;
#ifdef VELTC_WIDE_SCAN
  if (sc.input.limit) {
    n = take16(
        p, sc.tok_string, RCB_MAX_NAME,
        [](bytes16 v) { return reinterpret_cast<mask16>((v != '"') & (v != 0)); },
        [](bytes16 v) { return v; });
    p += n;
    if (n > RCB_MAX_NAME) return error_token(sc, p, n, "Literal string too long.");
  }
#endif
  while (*p != '\0' && *p != '"') {
    sc.tok_string[n++] = static_cast<char>(*p++);
    if (n > RCB_MAX_NAME) return error_token(sc, p, n, "Literal string too long.");
  }
  if (*p == '\0') return error_token(sc, p, n, "\"\"\" expected.");
  make_token(sc, p + 1, n, TOK_NAME);  // behind the closing quote
}

void scan_identifier(scanner& sc, const unsigned char* p) {
  // Taken folded to lower case, up to one byte past the longest identifier.
  int n = 0;
#ifdef VELTC_WIDE_SCAN
  if (sc.input.limit) {
    n = take16(
        p, sc.tok_string, RCB_MAX_NAME,
        [](bytes16 v) {
          return in_range(v | 0x20, 'a', 'z') | in_range(v, '0', '9') |
                 reinterpret_cast<mask16>(v == '_');
        },
        [](bytes16 v) { return v + (reinterpret_cast<bytes16>(in_range(v, 'A', 'Z')) & 0x20); });
    p += n;
  } else
#endif
    for (; n <= RCB_MAX_NAME && CLASSES.ident[*p]; p++)
      sc.tok_string[n++] = static_cast<char>(CLASSES.lower[*p]);
  if (n > RCB_MAX_NAME) return error_token(sc, p, n, "Identifier too long.");
  make_token(sc, p, n, keyword_token(sc.tok_string, static_cast<size_t>(n)));
}

// Steps over blanks, counting the line feeds among them, to the first byte of
// a token, with the bytes of that token in hand.
void skip_blanks(scanner& sc) {
  const unsigned char* p = sc.inpptr;
  do {
    for (; CLASSES.of[*p] == C_BLANK; p++) {
      if (*p == '\n') {
        sc.tok_line++;
        sc.line_start = position(sc.input, p + 1);
      }
    }
    // At the end of the bytes in hand the blanks may go on in the next ones.
    ensure_lookahead(sc.input, p);
  } while (CLASSES.of[*p] == C_BLANK);
  sc.inpptr = p;
  sc.tok_column = position(sc.input, p) - sc.line_start + 1;
}

}  // namespace

void start_scanner(scanner& sc, const char* text, FILE* out) {
  sc.inpptr = open_text(sc.input, text);
  sc.consumed = 0;
  sc.tok = TOK_END;
  sc.tok_line = 1;
  sc.tok_column = 1;
  sc.line_start = 0;
  sc.tok_string[0] = '\0';
  sc.tok_length = 0;
  sc.tok_quoted = 0;
  sc.error = 0;
  sc.out = out;
  sc.gnu = nullptr;
}

bool start_scanner(scanner& sc, int fd, size_t piece, FILE* out) {
  start_scanner(sc, "", out);
  sc.inpptr = open_file(sc.input, fd, piece);
  return sc.inpptr != nullptr;
}

int32_t keyword_token(const char* text, size_t length) {
  if (length < 2 || length > LONGEST_KEYWORD || text[0] < 'a' || text[0] > 'z') return TOK_NAME;
  int k = KEYWORDS.at[text[0] - 'a'][length];
  return k >= 0 && std::memcmp(KEYWORDS.words[k].text, text, length) == 0 ? KEYWORDS.words[k].tok
                                                                          : TOK_NAME;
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
      error_token(sc, p, 0, "Unrecognized symbol.");
      break;
  }
}

}  // namespace veltc
