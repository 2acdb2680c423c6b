#include "veltc/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rcl/rcb_writer.h"
#include "veltc/explain.h"

namespace veltc {

rcl::compile_result compile(const rcl::compile_input& input, rcl::settings& s, FILE* out,
                            const gnu_sink* gnu, const rcl::compile_options& options) {
  printing_sink sink(out, gnu);
  return rcl::compile(input, s, sink, options);
}

int write_rcb_file(const run_files& files, const rcl::settings& s, FILE* out,
                   const velt::replace_context& ctx, const struct stat* rcl) {
  // One write for the whole file: a small one is written with one system
  // call rather than up to ten.
  rcl::rcb_pieces pieces;
  rcl::gather_rcb(s, pieces);
  const velt::file_content content{pieces.piece, pieces.count};
  velt::replace_outcome outcome = files.rcb_on_stdout
                                      ? velt::write_whole(1, content, ctx, rcl)
                                      : velt::replace_file(files.rcb_path, 0600, content, ctx, rcl);
  const char* base = files.base_name.c_str();
  switch (outcome.result) {
    case velt::REPLACED:
      return 0;
    case velt::CANNOT_CREATE:
      report_file_failure(out, files.gnu, files.rcb_path, outcome.error,
                          "Error : ", "Cannot create RCB file \"%s\".", base);
      return -1;
    case velt::CANNOT_WRITE:
      report_file_failure(out, files.gnu, files.rcb_path, outcome.error,
                          "Error : ", "Cannot write RCB file \"%s\".", base);
      return -1;
    case velt::SAME_AS_SOURCE:
      report_file_failure(out, files.gnu, files.rcb_path, 0,
                          "Error : ", "The RCB file would replace the RCL file \"%s\".", base);
      return -1;
    case velt::NOT_READY:
      break;
  }
  return -1;
}

run_files default_files(const std::string& base_name) {
  run_files files;
  files.base_name = base_name;
  files.rcl_path = base_name + ".rcl";
  files.rcb_path = base_name + ".rcb";
  return files;
}

run_files stdin_files() {
  run_files files;
  files.base_name = "stdin";
  files.rcl_path = "<stdin>";
  files.rcl_on_stdin = true;
  return files;
}

namespace {

// The RCL file open for reading, or -1 with errno set. Standard input is
// read where it stands, and stays open.
int open_rcl(const run_files& files) {
  if (!files.rcl_on_stdin) return open(files.rcl_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (!files.stdin_closed) return 0;
  // The null device stands in for it: reading that would compile an empty text.
  errno = EBADF;
  return -1;
}

}  // namespace

int veltc(const run_files& files, FILE* out, const velt::replace_context& ctx) {
  const char* base = files.base_name.c_str();
  gnu_sink sink{files.gnu, files.rcl_path};
  const gnu_sink* gnu = files.gnu ? &sink : nullptr;
  int fd = open_rcl(files);
  if (fd < 0) {
    report_file_failure(out, files.gnu, files.rcl_path, errno,
                        "Error : ", "Cannot open RCL file \"%s\".", base);
    return -1;
  }
  // Which file was read, taken while it is open: the RCB file must not be it
  // (a link, a hard link, the same path).
  struct stat rcl;
  const bool rcl_known = fstat(fd, &rcl) == 0;
  rcl::settings s;
  int read_error = 0;
  // A check reports every error at once, as the language server does; a run
  // that would write the RCB file stops at the first.
  rcl::compile_result result =
      files.explain
          ? explain_file(fd, 1 << 16, files.explain_name, files.rcl_path, s, out, gnu, &read_error)
          : compile(rcl::file_input(fd, 1 << 16, files.fail_read_at), s, out, gnu,
                    {files.check ? rcl::REPORT_EVERY_ERROR : rcl::STOP_AT_FIRST_ERROR, nullptr,
                     &read_error});
  if (!files.rcl_on_stdin) close(fd);
  switch (result) {
    case rcl::COMPILED:
      if (files.check) return 0;
      return write_rcb_file(files, s, out, ctx, rcl_known ? &rcl : nullptr);
    case rcl::NOT_COMPILED:
      return -1;
    case rcl::READ_FAILED:
      report_file_failure(out, files.gnu, files.rcl_path, read_error,
                          "Error : ", "Cannot read RCL file \"%s\".", base);
      return -1;
    case rcl::OUT_OF_MEMORY:
      report_failure(out, gnu, "Error : ", "Out of memory.");
      return -1;
    case rcl::TOO_MANY_NAMES:
      report_failure(out, gnu, "Error : ", "Too many names for RCB file \"%s\".", base);
      return -1;
  }
  return -1;
}

}  // namespace veltc
