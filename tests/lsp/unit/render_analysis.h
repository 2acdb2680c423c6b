// An analysis written out field by field, one finding a line: what the
// equivalence tests and the edit fuzzer compare.
#pragma once

#include <string>

#include "lsp/analysis.h"

namespace lsp_test {

/// Whether it compiled, then every field of every finding, one line each.
inline std::string render(const lsp::analysis& a) {
  std::string out = a.compiled ? "compiled\n" : "not compiled\n";
  for (const lsp::finding& f : a.findings) {
    out += (f.level == lsp::LEVEL_ERROR     ? "E "
            : f.level == lsp::LEVEL_WARNING ? "W "
                                            : "I ") +
           f.code + " [" + std::to_string(f.start) + "," + std::to_string(f.end) + ") " + f.message;
    if (f.has_fix)
      out += " | " + f.fix_title + " [" + std::to_string(f.fix_start) + "," +
             std::to_string(f.fix_end) + ") " + f.fix_text + " @[" + std::to_string(f.offer_start) +
             "," + std::to_string(f.offer_end) + "]";
    out += "\n";
  }
  return out;
}

// The findings, then what the analysis keeps for hover and for the next edit.
inline std::string render_kept(const lsp::analysis& a) {
  std::string out = render(a);
  out += "diagnostics " + std::to_string(a.compiler_findings) + ", end " +
         std::to_string(a.text_end) + ", error " + std::to_string(a.error_at) + ", left out " +
         std::to_string(a.lints_left_out) + "\n";
  for (const rcl::kept_list& k : a.decisions.lists) {
    out += "list set at " + std::to_string(k.set_at) + " by " + k.set_by + (k.all ? " all" : "");
    for (const rcl::kept_list::giver& g : k.givers)
      out += " " + std::to_string(g.at) + ":" + std::to_string(g.first) + "-" +
             std::to_string(g.end) + g.keyword;
    out += "\n";
  }
  for (const lsp::finding& f : a.findings)
    out += std::to_string(f.list) + "@" + std::to_string(f.made_at) + "~" +
           std::to_string(f.quoted_at) + " ";
  out += "\n";
  for (const lsp::kept_statement& st : a.statements)
    out += std::to_string(st.start) + "/" + std::to_string(st.value) + "/" +
           std::to_string(st.line) + "/" + std::to_string(st.list) + " ";
  return out + "\n";
}

}  // namespace lsp_test
