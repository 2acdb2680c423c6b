// The fixes of a document as one edit: in the order of the text, however
// the findings come, and none that overlaps one before it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/answers.h"

namespace {

using nlohmann::json;

lsp::finding fix(size_t start, size_t end, const char* text) {
  lsp::finding f;
  f.level = lsp::LEVEL_WARNING;
  f.start = start;
  f.end = end;
  f.has_fix = true;
  f.fix_title = text;
  f.fix_start = start;
  f.fix_end = end;
  f.fix_text = text;
  return f;
}

TEST(FixAll, EditsComeInTheTextsOrderAndNeverOverlap) {
  lsp::open_document d;
  lsp::set_text(d.doc, "abcdefghij\n");
  d.doc.uri = "file:///w/a.rcl";
  d.result.has_walk = true;
  // Out of order; [3, 6) overlaps [2, 5); two inserts at 8; an insert at 5
  // right behind [2, 5) and a replacement from 8 behind the insert there.
  d.result.findings = {fix(8, 8, "X"), fix(3, 6, "overlaps"), fix(2, 5, "C"),
                       fix(8, 8, "Y"), fix(5, 5, "I"),        fix(8, 10, "Z")};
  lsp::finding plain;
  plain.start = 0;
  plain.end = 1;
  d.result.findings.push_back(plain);  // no fix
  const json actions = lsp::code_actions(d, 0, 0, json::array({"source.fixAll"}), lsp::UTF8);
  ASSERT_EQ(actions.size(), 1u) << actions.dump();
  std::vector<std::string> got;
  for (const json& e : actions[0]["edit"]["changes"]["file:///w/a.rcl"])
    got.push_back(std::to_string(e["range"]["start"]["character"].get<int>()) + "-" +
                  std::to_string(e["range"]["end"]["character"].get<int>()) + " " +
                  e["newText"].get<std::string>());
  EXPECT_EQ(got, (std::vector<std::string>{"2-5 C", "5-5 I", "8-8 X", "8-10 Z"}));
  EXPECT_EQ(actions[0]["title"], "Apply the 4 fixes of the file");
}

}  // namespace
