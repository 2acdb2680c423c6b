// The keywords of RCL text: the statements' (from the settings' tables) and
// the values' (from the RCB format's words). Header only, so that the
// scanner's lookup is inlined where it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "rcl/settings.h"
#include "rcl/tokens.h"

namespace rcl {

/// What a keyword's statement sets, and so what its value is: a list
/// ("none", "all" or names), a number, a switch ("on" or "off"); or not a
/// statement keyword at all.
enum statement_kind : int8_t {
  NOT_A_STATEMENT,
  LIST_STATEMENT,
  NUMBER_STATEMENT,
  SWITCH_STATEMENT
};

namespace keyword_detail {

struct keyword {
  const char* text;
  int32_t tok;
};
// The words that are values rather than statements; the statements' keywords
// are those of the settings' tables.
inline constexpr keyword VALUE_WORDS[] = {{RCB_VALUE_WORDS[RCB_VALUE_ON], TOK_ON},
                                          {RCB_VALUE_WORDS[RCB_VALUE_OFF], TOK_OFF},
                                          {RCB_VALUE_WORDS[RCB_VALUE_NONE], TOK_NONE},
                                          {RCB_VALUE_WORDS[RCB_VALUE_ALL], TOK_ALL}};
inline constexpr int KEYWORD_COUNT = RCB_LIST_COUNT + std::size(SCALARS) + std::size(VALUE_WORDS);
inline constexpr size_t LONGEST_KEYWORD = 14;  // "loop_invariant"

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
  statement_kind kind[TOK_TRACE + 1];  // by token: the statement it begins
  int8_t list[TOK_TRACE + 1];          // by token: its list's place in LISTS, or -1
  bool sound = true;                   // every keyword lower case, fits, and alone at its place
  constexpr keyword_table() : words(), at(), kind(), list() {
    for (int8_t& l : list) l = -1;
    int n = 0;
    for (const list_row& row : LISTS) {
      kind[row.tok] = LIST_STATEMENT;
      list[row.tok] = static_cast<int8_t>(n);
      words[n++] = {row.keyword, row.tok};
    }
    for (const scalar_row& row : SCALARS) {
      kind[row.tok] = row.kind == SCALAR_NUMBER ? NUMBER_STATEMENT : SWITCH_STATEMENT;
      words[n++] = {row.keyword, row.tok};
    }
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
inline constexpr keyword_table KEYWORDS;
static_assert(KEYWORDS.sound,
              "keywords must be lower case, at most 14 bytes, one per first letter and length");

}  // namespace keyword_detail

/// The keyword token spelled exactly by text (lower case), or TOK_NAME.
inline int32_t keyword_token(const char* text, size_t length) {
  if (length < 2 || length > keyword_detail::LONGEST_KEYWORD || text[0] < 'a' || text[0] > 'z')
    return TOK_NAME;
  int k = keyword_detail::KEYWORDS.at[text[0] - 'a'][length];
  return k >= 0 && std::memcmp(keyword_detail::KEYWORDS.words[k].text, text, length) == 0
             ? keyword_detail::KEYWORDS.words[k].tok
             : TOK_NAME;
}

/// The kind of statement that the token tok begins (LISTS and SCALARS say
/// which), NOT_A_STATEMENT for any other token.
constexpr statement_kind statement_of(int32_t tok) {
  return tok >= TOK_END && tok <= TOK_TRACE ? keyword_detail::KEYWORDS.kind[tok] : NOT_A_STATEMENT;
}

/// Whether tok is a statement keyword's token.
constexpr bool begins_statement(int32_t tok) { return statement_of(tok) != NOT_A_STATEMENT; }

/// The place in LISTS (an rcb_list) of the list keyword tok, or -1.
constexpr int list_of(int32_t tok) {
  return tok >= TOK_END && tok <= TOK_TRACE ? keyword_detail::KEYWORDS.list[tok] : -1;
}

}  // namespace rcl
