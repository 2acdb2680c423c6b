/* The RCB file, defined once: its layout, the RCL keywords of its lists and
 * scalar settings, the longest name, and how RCL text is written from them
 * (a statement's layout, which names go bare). veltc's writer, librcb,
 * rcbdump, rclfmt, the fuzz targets and the tests all take it from here. C99
 * and C++; inside the project, never installed.
 *
 * Every integer is a 32-bit two's-complement word in little-endian byte
 * order. The header is 33 words (132 bytes):
 *
 *   word   byte    contents
 *   0      0       RCB_MAGIC (823)
 *   1+3i   4+12i   all-flag of list i (1: every name, 0: only the names given)
 *   2+3i   8+12i   number of names in list i
 *   3+3i   12+12i  byte size of list i's name block
 *   28     112     threshold     (-1: not set)
 *   29     116     max_handles   (-1: not set)
 *   30     120     cache_size    (-1: not set)
 *   31     124     collect       (1 on, 0 off)
 *   32     128     sys_val_chk   (1 on, 0 off)
 *
 * for the nine lists i = 0..8 of enum rcb_list (rcb.h). From byte 132 on
 * follows one name block for each list whose byte size is not 0, in list
 * order: the list's names, each followed by one NUL byte, with nothing
 * between blocks and nothing after the last one. */
#ifndef RCB_FORMAT_H
#define RCB_FORMAT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "rcb.h"

/* The header's words, derived from the order of enum rcb_list, rcb_number and
 * rcb_switch. */
enum rcb_word {
  RCB_WORD_MAGIC = 0,
  RCB_WORD_LISTS = 1,     /* list i's three words begin at RCB_WORD_LISTS + 3i */
  RCB_WORDS_PER_LIST = 3, /* all-flag, count, byte size */
  RCB_WORD_NUMBERS = RCB_WORD_LISTS + RCB_WORDS_PER_LIST * RCB_LIST_COUNT,
  RCB_WORD_THRESHOLD = RCB_WORD_NUMBERS + RCB_THRESHOLD,
  RCB_WORD_MAX_HANDLES = RCB_WORD_NUMBERS + RCB_MAX_HANDLES,
  RCB_WORD_CACHE_SIZE = RCB_WORD_NUMBERS + RCB_CACHE_SIZE,
  RCB_WORD_SWITCHES = RCB_WORD_NUMBERS + RCB_NUMBER_COUNT,
  RCB_WORD_COLLECT = RCB_WORD_SWITCHES + RCB_COLLECT,
  RCB_WORD_SYS_VAL_CHK = RCB_WORD_SWITCHES + RCB_SYS_VAL_CHK,
  RCB_HEADER_WORDS = RCB_WORD_SWITCHES + RCB_SWITCH_COUNT
};

enum {
  RCB_MAGIC = 823,
  RCB_HEADER_BYTES = 4 * RCB_HEADER_WORDS,
  /* The longest name an RCL file can give (an identifier or a literal
   * string), and so the longest in an RCB file. */
  RCB_MAX_NAME = 63
};

/* The header words of list (an rcb_list): its all-flag, its name count and
 * its block's byte size. */
static inline int rcb_word_all(int list) { return RCB_WORD_LISTS + RCB_WORDS_PER_LIST * list; }
static inline int rcb_word_count(int list) { return rcb_word_all(list) + 1; }
static inline int rcb_word_bytes(int list) { return rcb_word_all(list) + 2; }

/* The 32-bit little-endian word at p. */
static inline uint32_t rcb_get_word(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* Stores value at p as a 32-bit little-endian word. */
static inline void rcb_put_word(unsigned char* p, uint32_t value) {
  p[0] = (unsigned char)(value & 0xff);
  p[1] = (unsigned char)(value >> 8 & 0xff);
  p[2] = (unsigned char)(value >> 16 & 0xff);
  p[3] = (unsigned char)(value >> 24 & 0xff);
}

/* C++ reads the keyword tables in constant expressions (veltc's statement
 * tables and its scanner's keyword table are built from them at compile
 * time); C sees plain constant arrays. */
#ifdef __cplusplus
#define RCB_TABLE constexpr const char* const
#else
#define RCB_TABLE static const char* const
#endif

/* The RCL keyword of each list's statement. ORDER: rcb_list */
RCB_TABLE RCB_LIST_KEYWORDS[RCB_LIST_COUNT] = {"precondition",   "postcondition", "invariant",
                                               "loop_invariant", "loop_variant",  "debug",
                                               "check",          "trace",         "debug_key"};

/* The RCL keyword of each number's statement. ORDER: rcb_number */
RCB_TABLE RCB_NUMBER_KEYWORDS[RCB_NUMBER_COUNT] = {"threshold", "max_handles", "cache_size"};

/* The RCL keyword of each switch's statement. ORDER: rcb_switch */
RCB_TABLE RCB_SWITCH_KEYWORDS[RCB_SWITCH_COUNT] = {"collect", "sys_val_chk"};

/* The words that RCL statements take as values: a list's "none" and "all", a
 * switch's "on" and "off". Like the keywords, none of them can be a name
 * written bare. */
enum rcb_value { RCB_VALUE_ON, RCB_VALUE_OFF, RCB_VALUE_NONE, RCB_VALUE_ALL, RCB_VALUE_COUNT };

/* ORDER: rcb_value */
RCB_TABLE RCB_VALUE_WORDS[RCB_VALUE_COUNT] = {"on", "off", "none", "all"};

#undef RCB_TABLE

/* The layout of RCL text as rcbdump writes it, rclfmt formats it and veltc
 * writes its default file: one statement a line, the keyword left-justified
 * in RCB_TEXT_KEYWORD_WIDTH columns, ": " and the value; a list's names one
 * blank apart, wrapped so that no line is longer than RCB_TEXT_LINE_WIDTH
 * unless one name alone is, each continuation line indented to the value. */
enum rcb_text_layout {
  RCB_TEXT_KEYWORD_WIDTH = 15,
  RCB_TEXT_VALUE_COLUMN = RCB_TEXT_KEYWORD_WIDTH + 2, /* bytes before a value, counted from 0 */
  RCB_TEXT_LINE_WIDTH = 79
};

/* Writes a statement's head to head, which holds at least
 * RCB_TEXT_VALUE_COLUMN + 1 bytes: keyword (at most RCB_TEXT_KEYWORD_WIDTH
 * bytes, as every keyword is), blanks up to RCB_TEXT_KEYWORD_WIDTH, ": " and
 * a NUL byte. Returns RCB_TEXT_VALUE_COLUMN, the bytes before the NUL. */
static inline int rcb_text_head(char* head, const char* keyword) {
  int n = 0;
  while (keyword[n] && n < RCB_TEXT_KEYWORD_WIDTH) {
    head[n] = keyword[n];
    n++;
  }
  while (n < RCB_TEXT_KEYWORD_WIDTH) head[n++] = ' ';
  head[n++] = ':';
  head[n++] = ' ';
  head[n] = '\0';
  return n;
}

/* Whether a blank and a value of width bytes still fit on a line that holds
 * line_length bytes: otherwise the value begins a continuation line. */
static inline int rcb_text_fits(size_t line_length, size_t width) {
  return line_length + 1 + width <= (size_t)RCB_TEXT_LINE_WIDTH;
}

/* Whether the word of length bytes at text is one of the count words. */
static inline int rcb_is_one_of(const char* text, size_t length, const char* const* words,
                                int count) {
  for (int i = 0; i < count; i++)
    if (strlen(words[i]) == length && memcmp(words[i], text, length) == 0) return 1;
  return 0;
}

/* Whether the name of length bytes at name may be written bare, without
 * quotes, and scan back as exactly that name: it begins with a lower-case
 * letter, holds only lower-case letters, digits and underscores, is at most
 * RCB_MAX_NAME bytes long and is no keyword nor value word. Any other name
 * is written as a literal string. */
static inline int rcb_bare_name(const char* name, size_t length) {
  if (length == 0 || length > (size_t)RCB_MAX_NAME || name[0] < 'a' || name[0] > 'z') return 0;
  for (size_t i = 0; i < length; i++) {
    char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return 0;
  }
  return !rcb_is_one_of(name, length, RCB_LIST_KEYWORDS, RCB_LIST_COUNT) &&
         !rcb_is_one_of(name, length, RCB_NUMBER_KEYWORDS, RCB_NUMBER_COUNT) &&
         !rcb_is_one_of(name, length, RCB_SWITCH_KEYWORDS, RCB_SWITCH_COUNT) &&
         !rcb_is_one_of(name, length, RCB_VALUE_WORDS, RCB_VALUE_COUNT);
}

#endif
