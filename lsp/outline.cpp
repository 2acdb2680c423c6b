#include "lsp/outline.h"

#include "lsp/answers.h"

namespace lsp {

namespace {

using nlohmann::json;

struct span {
  size_t start;
  size_t end;
};

// The statement's bytes: its keyword to the end of its last token.
span statement_span(const rcl::token_walk& walk, const rcl::statement& st) {
  return {walk.tokens[st.keyword].start, walk.tokens[st.end - 1].end};
}

// The spans around offset, outermost first.
std::vector<span> spans_around(const open_document& d, size_t offset) {
  const rcl::token_walk& walk = d.result.walk;
  std::vector<span> spans{{0, d.doc.text.size()}};
  for (const rcl::statement& st : walk.statements) {
    span whole = statement_span(walk, st);
    if (offset < whole.start || offset > whole.end) continue;
    spans.push_back(whole);
    if (st.value_end > st.value_first + 1) {
      span values{walk.tokens[st.value_first].start, walk.tokens[st.value_end - 1].end};
      if (values.start <= offset && offset <= values.end) spans.push_back(values);
    }
    break;
  }
  // The token under the cursor, or the one the cursor stands just behind.
  for (size_t i = 0; i + 1 < walk.tokens.size(); i++) {
    const rcl::token& t = walk.tokens[i];
    if (t.start > offset) break;
    if (offset <= t.end) {
      spans.push_back({t.start, t.end});
      if (offset < t.end) break;
    }
  }
  return spans;
}

}  // namespace

json folding_ranges(const open_document& d) {
  const rcl::token_walk& walk = d.result.walk;
  json ranges = json::array();
  for (const rcl::statement& st : walk.statements) {
    span whole = statement_span(walk, st);
    size_t first = line_of(d.doc, whole.start);
    size_t last = line_of(d.doc, whole.end);
    if (last > first) ranges.push_back({{"startLine", first}, {"endLine", last}});
  }
  return ranges;
}

json selection_ranges(const open_document& d, const std::vector<size_t>& offsets,
                      position_encoding e) {
  json result = json::array();
  for (size_t offset : offsets) {
    json chain;
    span last{SIZE_MAX, SIZE_MAX};
    for (const span& s : spans_around(d, offset)) {
      // Each range lies inside its parent; one equal to its parent adds nothing.
      if (s.start == last.start && s.end == last.end) continue;
      json range = {{"range", range_json(d.doc, s.start, s.end, e)}};
      if (!chain.is_null()) range["parent"] = std::move(chain);
      chain = std::move(range);
      last = s;
    }
    result.push_back(std::move(chain));
  }
  return result;
}

}  // namespace lsp
