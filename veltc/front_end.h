// The front end of veltc: the banner, the RCL file's base name from the
// command line or a prompt, and the default RCL file.
#pragma once

#include <cstdio>
#include <string>

#include "common/replace_file.h"
#include "veltc/options.h"

namespace veltc {

/// Where the front end talks to its user.
struct console {
  FILE* in;             // answers
  FILE* out;            // prompts and messages
  FILE* gnu = nullptr;  // with --diagnostics=gnu: the editors' form of each failure
};

/// Prints the banner: a box 55 characters wide, then an empty line.
void print_logo(FILE* out);

/// Settles progname, the base name of an existing RCL file: opt.name, else an
/// answer to the name prompt; offers to write a default RCL file when the named
/// one does not exist. With opt.batch nothing is read: a missing name is
/// reported, a missing file left to the run to report. Returns 1 when progname
/// names an RCL file to compile (possibly just written), 0 to stop.
int analyze_command_line(const options& opt, std::string& progname, console& con,
                         const velt::replace_context& ctx);

/// The base name of name: no directory part (up to the last "/" or "\\"),
/// nothing from the first "." of the last component on.
std::string base_name_of(const std::string& name);

/// Reduces name to its base name (no directory part, nothing from the first
/// "." of the last component on) and stores it in progname, unless name is
/// empty. Returns 1 if the base name followed by ".rcl" names an entry of the
/// current directory, else 0.
int file_exists(const std::string& name, std::string& progname);

/// Writes the default RCL file for base_name, whole or not at all
/// (replace_file: written, flushed, closed, renamed, the directory flushed;
/// a new file gets 0666 less the umask): every check on when
/// full is 1, only preconditions when it is 0. Returns 1, or 0 after "Cannot
/// create RCL-file" when the file cannot be created or written (nothing is
/// printed when ctx.ready refused).
int make_default(const std::string& base_name, int full, const console& con,
                 const velt::replace_context& ctx);

/// What read_string found.
enum answer_result { ANSWER_NONE = 0, ANSWER_READ = 1, ANSWER_NO_MEMORY = -1 };

/// Reads one answer line from con.in into answer, without its line end (and a
/// carriage return before it), up to its first NUL byte. ANSWER_READ for a
/// non-empty line; ANSWER_NONE for an empty one or at the end of the input
/// (also after a last line without a line end) or a read error;
/// ANSWER_NO_MEMORY when the line does not fit in memory.
answer_result read_string(std::string& answer, console& con);

}  // namespace veltc
