// The fuzz corpus's RCL texts, which the equivalence tests read beside the
// texts they generate.
#pragma once

#include <string>
#include <vector>

#include "run_program.h"

namespace lsp_test {

struct named_text {
  std::string name;  // the file's, for a failure's trace
  std::string text;
};

/// Every file of the corpus (FUZZ_CORPUS, the build's), read whole.
inline std::vector<named_text> corpus_texts() {
  const std::string dir = FUZZ_CORPUS;
  std::vector<named_text> texts;
  for (const std::string& name : testsupport::list_dir(dir))
    texts.push_back({name, testsupport::read_file(dir + "/" + name)});
  return texts;
}

}  // namespace lsp_test
