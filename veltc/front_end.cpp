#include "veltc/front_end.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "rcb_format.h"
#include "veltc/report.h"

namespace veltc {

void print_logo(FILE* out) {
  std::fputs(
      "*******************************************************\n"
      "*    Veltrane Runtime Control Compiler Release 1.3    *\n"
      "*    Compiles an RCL control file into an RCB file    *\n"
      "*                  for POSIX systems                  *\n"
      "*******************************************************\n"
      "\n",
      out);
}

answer_result read_string(std::string& answer, console& con) {
  std::fflush(con.out);  // the prompt must be seen before the answer is read
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n = getline(&line, &capacity, con.in);
  if (n < 0) {
    std::free(line);
    return errno == ENOMEM ? ANSWER_NO_MEMORY : ANSWER_NONE;  // else the end, or a read error
  }
  answer.assign(line, static_cast<size_t>(n));
  std::free(line);
  // A last line without a line end counts as the end of the input.
  if (answer.empty() || answer.back() != '\n') return ANSWER_NONE;
  answer.pop_back();
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  // The answer is text: it ends at its first NUL byte.
  answer.resize(std::strlen(answer.c_str()));
  return answer.empty() ? ANSWER_NONE : ANSWER_READ;
}

// For "dir/stack.old.rcl" the directory goes first, leaving "stack.old.rcl", and the cut at the
// first dot gives "stack".
std::string base_name_of(const std::string& name) {
  size_t separator = name.find_last_of("/\\");
  std::string base = separator == std::string::npos ? name : name.substr(separator + 1);
  return base.substr(0, base.find('.'));
}

int file_exists(const std::string& name, std::string& progname) {
  if (name.empty()) return 0;
  std::string base = base_name_of(name);
  // Callers pass one string as both name and progname, so name may change here; the lookup below
  // uses base.
  progname = base;
  struct stat st;
  // lstat does not follow a symbolic link, so one that points nowhere still counts as existing.
  return lstat((base + ".rcl").c_str(), &st) == 0 ? 1 : 0;
}

int make_default(const std::string& base_name, int full, const console& con,
                 const velt::replace_context& ctx) {
  const char* lists = RCB_VALUE_WORDS[full ? RCB_VALUE_ALL : RCB_VALUE_NONE];
  std::string text;
  auto add = [&text](const char* keyword, const char* value) {
    char head[RCB_TEXT_VALUE_COLUMN + 1];
    text.append(head, static_cast<size_t>(rcb_text_head(head, keyword)));
    text += value;
    text += '\n';
  };
  // Every precondition is checked, whatever the answer; trace stays off.
  add(RCB_LIST_KEYWORDS[RCB_PRECONDITION], RCB_VALUE_WORDS[RCB_VALUE_ALL]);
  for (rcb_list list : {RCB_POSTCONDITION, RCB_INVARIANT, RCB_LOOP_INVARIANT, RCB_LOOP_VARIANT,
                        RCB_DEBUG, RCB_CHECK, RCB_DEBUG_KEY})
    add(RCB_LIST_KEYWORDS[list], lists);
  add(RCB_LIST_KEYWORDS[RCB_TRACE], RCB_VALUE_WORDS[RCB_VALUE_NONE]);
  add(RCB_SWITCH_KEYWORDS[RCB_COLLECT], RCB_VALUE_WORDS[RCB_VALUE_ON]);
  // A default file that did not reach the disk whole must not be compiled,
  // nor left for the next run.
  const std::string path = base_name + ".rcl";
  const iovec piece{text.data(), text.size()};
  velt::replace_outcome outcome =
      velt::replace_file(path, 0666, velt::file_content{&piece, 1}, ctx);
  if (outcome.result == velt::REPLACED) return 1;
  if (outcome.result != velt::NOT_READY)
    report_file_failure(con.out, con.gnu, path, outcome.error, "", "Cannot create RCL-file \"%s\".",
                        base_name.c_str());
  return 0;
}

namespace {

// "veltc --explain app" takes app as the name to explain and leaves no RCL
// file: say how the run was read, and how to write what was likely meant.
void hint_explain_name(const options& opt, const console& con) {
  if (!opt.has_explain || !opt.explain_apart) return;
  const std::string& name = opt.explain;
  const std::string hint = "\"" + name +
                           "\" was taken as the name to explain; to explain NAME in " +
                           base_name_of(name) + ".rcl, write \"--explain=NAME " + name + "\"";
  if (con.gnu)
    std::fprintf(con.gnu, "veltc: note: %s\n", escaped_for_editors(hint).c_str());
  else
    std::fprintf(con.out, "Hint : %s.\n", hint.c_str());
}

// Whether an answer was read; an answer too long for memory is told as
// running out of memory is everywhere else.
bool answered(answer_result result, const console& con) {
  if (result == ANSWER_NO_MEMORY) {
    const gnu_sink sink{con.gnu, "veltc"};
    report_failure(con.out, &sink, "Error : ", "Out of memory.");
  }
  return result == ANSWER_READ;
}

}  // namespace

int analyze_command_line(const options& opt, std::string& progname, console& con,
                         const velt::replace_context& ctx) {
  progname = opt.name;
  if (file_exists(progname, progname)) return 1;
  if (opt.batch) {
    if (!progname.empty()) return 1;  // the run reports the missing file
    const gnu_sink sink{con.gnu, "veltc"};
    report_failure(con.out, &sink, "Error : ", "No RCL file named.");
    hint_explain_name(opt, con);
    return 0;
  }
  if (progname.empty()) {
    std::fputs("\nEnter name of the RCL file : ", con.out);
    if (!answered(read_string(progname, con), con)) return 0;
  } else {
    std::fprintf(con.out, "\nName of the RCL file       : %s\n", progname.c_str());
  }
  if (file_exists(progname, progname)) return 1;

  int full;
  for (;;) {
    std::fputs("\nFull debugging mode (Y/N)  : ", con.out);
    std::string answer;
    if (!answered(read_string(answer, con), con)) return 0;
    if (answer[0] == 'y' || answer[0] == 'Y') {
      full = 1;
      break;
    }
    if (answer[0] == 'n' || answer[0] == 'N') {
      full = 0;
      break;
    }
  }
  std::fputs("\n", con.out);
  return make_default(progname, full, con, ctx);
}

}  // namespace veltc
