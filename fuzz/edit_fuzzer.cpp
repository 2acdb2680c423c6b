// Fuzz target: an RCL text and one edit of it, as the language server keeps
// them: where analyze_edit compiles only the edited list's statements, what
// it keeps is what a fresh analysis of the edited text gives, field for
// field. The first bytes say the edit: where (two bytes, a share of the
// text), how many bytes go (0-3), how many come (0-7) and which, and
// whether the lints are bounded; the rest is the text.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lsp/analysis.h"
#include "lsp/document.h"
#include "render_analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const size_t where = data[0] | data[1] << 8;
  const size_t removed = data[2] & 3, inserted = data[3] & 7;
  const size_t most = data[2] & 4 ? 3 : SIZE_MAX;
  if (size < 4 + inserted) return 0;
  const std::string typed(reinterpret_cast<const char*>(data) + 4, inserted);
  lsp::document doc;
  lsp::set_text(
      doc, std::string(reinterpret_cast<const char*>(data) + 4 + inserted, size - 4 - inserted));
  const size_t start = doc.text.empty() ? 0 : where * (doc.text.size() + 1) / 65536;
  const size_t end = std::min(start + removed, doc.text.size());
  lsp::analysis a = lsp::analyze(doc.text, most);
  const lsp::text_edit edit = lsp::edit_of(doc.text, start, end, typed.size());
  lsp::replace_range(doc, start, end, typed);
  if (!lsp::analyze_edit(a, doc.text, edit, most)) return 0;
  const std::string kept = lsp_test::render_kept(a);
  const std::string fresh = lsp_test::render_kept(lsp::analyze(doc.text, most));
  fuzz::check(kept == fresh, "an edit keeps what a fresh analysis gives",
              doc.text + "\n--- kept:\n" + kept + "--- fresh:\n" + fresh);
  return 0;
}
