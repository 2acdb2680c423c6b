// The compilation run of veltc: opens the RCL file, compiles it with every
// message printed, and writes the RCB file.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/replace_file.h"
#include "rcl/compile.h"
#include "rcl/settings.h"
#include "veltc/report.h"

namespace veltc {

/// rcl::compile with every warning and error printed as veltc prints them
/// (printing_sink: the usual lines on out or, with gnu, the editors' form).
rcl::compile_result compile(const rcl::compile_input& input, rcl::settings& s, FILE* out,
                            const gnu_sink* gnu = nullptr,
                            const rcl::compile_options& options = {});

/// The files of one run: by default base_name.rcl and base_name.rcb in the
/// current directory.
struct run_files {
  std::string base_name;       // names both files in every message
  std::string rcl_path;        // the RCL file as it is opened (as named, for standard input)
  bool rcl_on_stdin = false;   // the RCL text is read from standard input, not rcl_path
  bool stdin_closed = false;   // with rcl_on_stdin: handle 0 was closed at the start
  std::string rcb_path;        // the RCB file as it is written (or as given, with rcb_on_stdout)
  bool rcb_on_stdout = false;  // the RCB bytes go to standard output instead
  FILE* gnu = nullptr;         // with --diagnostics=gnu: where the editors' form goes
  bool check = false;          // --check: compile and report every error, write nothing
  bool explain = false;        // with check: print which statements decided explain_name
  std::string explain_name;    // as the command line gave it
  int64_t fail_read_at = -1;   // a test seam: if not -1, the read fails (EIO) at this byte
};

/// The files of base_name in the current directory.
run_files default_files(const std::string& base_name);

/// The files of a run that reads the RCL text from standard input: named
/// "stdin" in veltc's messages (a base name, as they give) and "<stdin>" in
/// the editors' lines and the explanation, as compilers name standard input.
/// The RCB file has no name to derive one from: rcb_path is empty.
run_files stdin_files();

/// Writes the RCB file for s to files.rcb_path whole or not at all
/// (replace_file: an existing file keeps its permission bits, a new one gets
/// 0600 less the umask), or to standard output in one write. When rcl (the
/// RCL file's status) is given and the RCB file would be that file, writes
/// nothing. On failure prints "Cannot create", "Cannot write" or "would
/// replace the RCL file" with files.base_name to out (nothing when ctx.ready
/// refused) and returns -1; else returns 0.
int write_rcb_file(const run_files& files, const rcl::settings& s, FILE* out,
                   const velt::replace_context& ctx, const struct stat* rcl);

/// The compilation run: reads files.rcl_path, compiles it and writes the RCB
/// file through ctx (with files.check, every error of the text is reported
/// and nothing is written, and with files.explain the explanation of
/// files.explain_name follows; without check the run stops at the first error). Every message goes
/// to out. Returns 0 when the RCB file was written (or, with files.check,
/// would be), else -1 (after a message, unless ctx.ready refused).
int veltc(const run_files& files, FILE* out, const velt::replace_context& ctx);

}  // namespace veltc
