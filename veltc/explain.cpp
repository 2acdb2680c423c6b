#include "veltc/explain.h"

#include "common/rcl_name.h"
#include "common/read_file.h"

namespace veltc {

namespace {

// The statement that decided, as "PATH:LINE: KEYWORD : VALUE"; a statement
// without a value ends at its colon.
std::string statement_text(const rcl::decision& d, const std::string& rcl_path) {
  std::string text = rcl_path + ":" + std::to_string(d.line) + ": " + d.keyword + " :";
  if (!d.value.empty()) text += " " + escaped_for_editors(d.value);
  return text;
}

}  // namespace

std::string explanation(const rcl::decision (&decided)[RCB_LIST_COUNT],
                        const std::string& rcl_path) {
  // The lines are read as the editors' lines are: escaped alike.
  const std::string path = escaped_for_editors(rcl_path);
  std::string text;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    const rcl::decision& d = decided[list];
    text += rcl::LISTS[list].keyword;
    text += d.enabled ? ": on" : ": not on";
    // A list that never met the name, nor a statement that set it, has no
    // statement to show.
    if (d.line > 0) text += ": " + statement_text(d, path);
    text += "\n";
  }
  return text;
}

rcl::compile_result explain_file(int fd, size_t piece, const std::string& name,
                                 const std::string& rcl_path, rcl::settings& s, FILE* out,
                                 const gnu_sink* gnu, int* read_error) {
  // The name's statements are watched over the text in memory: an
  // explanation is asked of files that people write, not of generated ones
  // of millions of names.
  std::string text;
  velt::read_options whole;
  whole.piece = piece;
  const velt::read_outcome read = velt::read_all(fd, text, whole);
  if (read.status == velt::READ_NO_MEMORY) return rcl::OUT_OF_MEMORY;
  if (read.status != velt::READ_WHOLE) {
    *read_error = read.error;
    return rcl::READ_FAILED;
  }
  printing_sink sink(out, gnu);
  rcl::decision decided[RCB_LIST_COUNT];
  rcl::compile_result result =
      decide_name(text, velt::rcl_name_of(name), s, decided, sink, rcl::REPORT_EVERY_ERROR);
  if (result == rcl::COMPILED) std::fputs(explanation(decided, rcl_path).c_str(), out);
  return result;
}

}  // namespace veltc
