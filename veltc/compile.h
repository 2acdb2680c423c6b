// The compilation run: one RCL file in, one RCB file out.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "replace_file.h"
#include "report.h"
#include "settings.h"

namespace veltc {

/// The result of a compilation: compiled, an error reported, or a failure
/// that the caller reports (it knows the file's name).
enum compile_result {
  COMPILED = 0,
  NOT_COMPILED = -1,    // an error, reported to out
  READ_FAILED = -2,     // reading the file failed
  OUT_OF_MEMORY = -3,   // memory ran out
  TOO_MANY_NAMES = -4,  // a list outgrew what an RCB file can hold
};

/// Compiles the RCL text (up to its first NUL byte) into s, which the run
/// starts from its starting values. Messages go to out (with gnu, in the
/// editors' form there). On a failure s holds what was read before it.
compile_result compile_text(const std::string& text, settings& s, FILE* out,
                            const gnu_sink* gnu = nullptr);

/// Compiles the RCL text read from fd, in reads of at most piece bytes, as
/// compile_text would; with gnu, every message also goes there in the editors'
/// form. A failed read is returned, not reported; its errno goes to
/// read_error when that is given.
compile_result compile_file(int fd, size_t piece, settings& s, FILE* out,
                            const gnu_sink* gnu = nullptr, int* read_error = nullptr);

/// The files of one run: by default base_name.rcl and base_name.rcb in the
/// current directory.
struct run_files {
  std::string base_name;       // names both files in every message
  std::string rcl_path;        // the RCL file as it is opened
  std::string rcb_path;        // the RCB file as it is written (or as given, with rcb_on_stdout)
  bool rcb_on_stdout = false;  // the RCB bytes go to standard output instead
  FILE* gnu = nullptr;         // with --diagnostics=gnu: where the editors' form goes
  bool check = false;          // --check: compile and report, write nothing
};

/// The files of base_name in the current directory.
run_files default_files(const std::string& base_name);

/// Writes the RCB file for s to files.rcb_path whole or not at all
/// (replace_file: an existing file keeps its permission bits, a new one gets
/// 0600 less the umask), or to standard output in one write. When rcl (the
/// RCL file's status) is given and the RCB file would be that file, writes
/// nothing. On failure prints "Cannot create", "Cannot write" or "would
/// replace the RCL file" with files.base_name to out (nothing when ctx.ready
/// refused) and returns -1; else returns 0.
int write_rcb_file(const run_files& files, const settings& s, FILE* out, const replace_context& ctx,
                   const struct stat* rcl);

/// The compilation run: reads files.rcl_path, compiles it and writes the RCB
/// file through ctx (with files.check, nothing is written). Every message goes
/// to out. Returns 0 when the RCB file was written (or, with files.check,
/// would be), else -1 (after a message, unless ctx.ready refused).
int veltc(const run_files& files, FILE* out, const replace_context& ctx);

}  // namespace veltc
