// Positions in a document: bytes to the editor's line and character, in
// UTF-16 code units or bytes, and back, with lines ended by "\n", "\r\n"
// and a lone "\r"; and incremental edits.
#include "lsp/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rcl/compile.h"

namespace {

// "é" is 2 bytes and 1 UTF-16 unit, "😀" 4 bytes and 2 units.
const std::string TEXT = "ab\n\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80x\r\nlast";

struct position_case {
  size_t offset;
  int64_t line;
  int64_t utf16;
  int64_t utf8;
};

TEST(Document, OffsetsAndPositionsBothWays) {
  lsp::document doc;
  lsp::set_text(doc, TEXT);
  const position_case cases[] = {
      {0, 0, 0, 0},  {2, 0, 2, 2},  {3, 1, 0, 0},  {5, 1, 1, 2},  {7, 1, 2, 4},
      {11, 1, 4, 8}, {12, 1, 5, 9}, {14, 2, 0, 0}, {18, 2, 4, 4},
  };
  for (const position_case& c : cases) {
    SCOPED_TRACE(c.offset);
    lsp::position p16 = lsp::position_of(doc, c.offset, lsp::UTF16);
    lsp::position p8 = lsp::position_of(doc, c.offset, lsp::UTF8);
    EXPECT_EQ(p16.line, c.line);
    EXPECT_EQ(p16.character, c.utf16);
    EXPECT_EQ(p8.character, c.utf8);
    // The way back gives the same offset only because each one in the table starts a character or
    // a line break; columns inside a character are clamped, as the next test shows.
    EXPECT_EQ(lsp::offset_of(doc, {c.line, c.utf16}, lsp::UTF16), c.offset);
    EXPECT_EQ(lsp::offset_of(doc, {c.line, c.utf8}, lsp::UTF8), c.offset);
  }
}

struct clamp_case {
  const char* name;
  lsp::position pos;
  lsp::position_encoding encoding;
  size_t offset;
};

TEST(Document, PositionsOutsideTheTextAreClamped) {
  lsp::document doc;
  lsp::set_text(doc, TEXT);
  const clamp_case cases[] = {
      {"inside a UTF-16 pair: the character's first byte", {1, 3}, lsp::UTF16, 7},
      {"inside a UTF-8 sequence", {1, 1}, lsp::UTF8, 3},
      {"past the line's end: before its \\r\\n", {1, 40}, lsp::UTF16, 12},
      {"past the last line: the end of the text", {9, 0}, lsp::UTF16, TEXT.size()},
      {"a negative line", {-1, 5}, lsp::UTF16, 0},
  };
  for (const clamp_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lsp::offset_of(doc, c.pos, c.encoding), c.offset);
  }
}

// The text keeps zero bytes behind its NUL for the scanner, through edits
// that grow it past its capacity and shrink it again.
TEST(Document, TheTextKeepsItsSpareBytesThroughEdits) {
  lsp::document doc;
  lsp::set_text(doc, "debug : a\n");
  const std::string grown(5000, 'x');
  const std::pair<size_t, std::string> edits[] = {
      {0, ""}, {3, grown}, {3, "b"}, {10, grown + grown}, {1, ""}, {0, "z"}};
  for (const auto& [at, text] : edits) {
    lsp::replace_range(doc, at, at + (text.empty() ? 4000 : 1), text);
    ASSERT_TRUE(rcl::has_spare(doc.text)) << doc.text.size();
    const char* nul = doc.text.c_str() + doc.text.size();
    for (size_t i = 0; i <= rcl::TEXT_SPARE; i++) EXPECT_EQ(nul[i], 0) << i;
  }
}

TEST(Document, ReplacingARangeFindsTheLinesAgain) {
  lsp::document doc;
  lsp::set_text(doc, "a\nb\nc");
  lsp::replace_range(doc, 2, 3, "x\ny");
  EXPECT_EQ(doc.text, "a\nx\ny\nc");
  EXPECT_EQ(lsp::offset_of(doc, {3, 0}, lsp::UTF16), 6u);
  // The end lies past the 7 bytes of text and counts as the text's end, so the last line feed goes
  // too and three lines are left.
  lsp::replace_range(doc, 5, 99, "");
  EXPECT_EQ(doc.text, "a\nx\ny");
  EXPECT_EQ(doc.line_starts.size(), 3u);
}

// "\r\n" ends one line, a lone "\r" one, and so does a "\r" that ends the text.
TEST(Document, EachOfTheThreeLineEndsEndsOneLine) {
  struct line_case {
    const char* text;
    std::vector<size_t> starts;
  };
  const line_case cases[] = {
      {"debug : a\rcheck : b\r", {0, 10, 20}},
      {"a\r\nb\n\rc\r\r\nd", {0, 3, 5, 6, 8, 10}},
      {"\r", {0, 1}},
      {"\r\n", {0, 2}},
      {"\n\r", {0, 1, 2}},
      {"", {0}},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    lsp::document doc;
    lsp::set_text(doc, c.text);
    EXPECT_EQ(doc.line_starts, c.starts);
  }
  lsp::document doc;
  lsp::set_text(doc, "ab\rcd\r\nef");
  const position_case cases_at[] = {
      {2, 0, 2, 2}, {3, 1, 0, 0}, {5, 1, 2, 2}, {7, 2, 0, 0}, {9, 2, 2, 2},
  };
  for (const position_case& c : cases_at) {
    SCOPED_TRACE(c.offset);
    lsp::position p = lsp::position_of(doc, c.offset, lsp::UTF16);
    EXPECT_EQ(p.line, c.line);
    EXPECT_EQ(p.character, c.utf16);
    EXPECT_EQ(lsp::offset_of(doc, {c.line, c.utf16}, lsp::UTF16), c.offset);
  }
  // Past a line's end: before its "\r", its "\r\n".
  EXPECT_EQ(lsp::offset_of(doc, {0, 9}, lsp::UTF16), 2u);
  EXPECT_EQ(lsp::offset_of(doc, {1, 9}, lsp::UTF16), 5u);
}

// A cursor, and the positions of many offsets at once, give what each
// offset's own position is, in any order of the offsets.
TEST(Document, ACursorAndManyOffsetsGiveEachOffsetsPosition) {
  lsp::document doc;
  lsp::set_text(doc, TEXT + "\r" + TEXT);
  std::vector<size_t> offsets;
  for (size_t i = 0; i <= doc.text.size() + 1; i++) offsets.push_back(i);
  for (size_t i = doc.text.size() + 1; i-- > 0;) offsets.push_back(i);
  for (size_t i = 0; i < doc.text.size(); i += 3) offsets.push_back(i);
  for (lsp::position_encoding e : {lsp::UTF16, lsp::UTF8}) {
    std::vector<lsp::position> all = lsp::positions_of(doc, offsets, e);
    ASSERT_EQ(all.size(), offsets.size());
    lsp::position_cursor cursor;
    for (size_t i = 0; i < offsets.size(); i++) {
      SCOPED_TRACE(offsets[i]);
      lsp::position alone = lsp::position_of(doc, offsets[i], e);
      lsp::position by_cursor = lsp::position_of(doc, offsets[i], e, cursor);
      EXPECT_EQ(all[i].line, alone.line);
      EXPECT_EQ(all[i].character, alone.character);
      EXPECT_EQ(by_cursor.line, alone.line);
      EXPECT_EQ(by_cursor.character, alone.character);
    }
  }
}

struct replace_case {
  size_t start;
  size_t end;
  const char* text;
};

// The lines of a text changed in place are those found in the same text anew.
TEST(Document, LinesOfAChangedTextAreThoseOfTheTextAnew) {
  // The changes add up, each made on the text the one before it left: the first puts a line feed
  // in front and the second takes it out again. Among them are ends past the text and one range
  // whose end comes before its start.
  const replace_case changes[] = {
      {0, 0, "\n"},   {0, 1, ""},          {3, 9, ""},      {2, 2, "x\ny\n\nz"},
      {5, 6, "\r\n"}, {1, 4, "q"},         {7, 99, "\n\n"}, {99, 99, "end\n"},
      {4, 2, "\n"},   {0, 99, "one\ntwo"}, {3, 3, ""},      {8, 8, "\n"},
  };
  lsp::document doc;
  lsp::set_text(doc, "ab\ncd\n\nef\r\ngh\n");
  for (const replace_case& c : changes) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end) + " " + c.text);
    lsp::replace_range(doc, c.start, c.end, c.text);
    // The reference is built from the text the change left, so a case needs no expected text, only
    // line starts that agree with it.
    lsp::document fresh;
    lsp::set_text(fresh, doc.text);
    EXPECT_EQ(doc.line_starts, fresh.line_starts);
  }
}

// A "\r" and a "\n" that an edit brings together end one line; parted,
// two. The edits are kept: each works on the text the one before left.
TEST(Document, LinesOfAChangedTextWithCarriageReturnsAreThoseOfTheTextAnew) {
  const replace_case changes[] = {
      {3, 3, "\n"},   {2, 2, "\r"},   {4, 5, ""},    {4, 4, "x"},  {0, 0, "\n"},
      {0, 1, "\r"},   {1, 1, "\n"},   {1, 2, ""},    {9, 9, "\r"}, {10, 10, "\n"},
      {11, 99, "\r"}, {2, 6, "\r\r"}, {0, 99, "\r"}, {1, 1, "\n"}, {0, 1, ""},
  };
  lsp::document doc;
  lsp::set_text(doc, "ab\rcd\r\nef\rgh");
  for (const replace_case& c : changes) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end) + " " + c.text);
    lsp::replace_range(doc, c.start, c.end, c.text);
    lsp::document fresh;
    lsp::set_text(fresh, doc.text);
    EXPECT_EQ(doc.line_starts, fresh.line_starts);
  }
}

}  // namespace
