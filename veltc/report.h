// Every warning and error of veltc goes through here, once: the line as
// veltc has always printed it on its output or, when asked for, instead the
// form that editors and build tools read on standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "rcl/diagnostic.h"

namespace veltc {

/// text as the editors' lines write a path, a name or a message: each control
/// byte, DEL and backslash as a C escape (\n, \t, \r, \\, \xHH), so that
/// no name can begin a line of its own or reach a terminal as a control
/// sequence; bytes from 0x80 up stay as they are.
std::string escaped_for_editors(const std::string& text);

/// Where the editors' form of each message goes, if anywhere. In that form
/// the path and the text are escaped_for_editors.
struct gnu_sink {
  FILE* err = nullptr;  // none: the usual line is printed
  std::string path;     // the RCL file as it was opened
};

/// The kinds of message about the RCL text.
enum report_kind { LEXICAL_ERROR, STATEMENT_ERROR, WARNING };

/// Prints a message about the RCL text at line and column (of the token's
/// first byte, from 1): "Lexical error in line L : TEXT", "Error in line L :
/// TEXT" or "Warning in line L : TEXT" on out, or with gnu instead
/// "PATH:L:C: error: TEXT" (or "warning:") on gnu->err. TEXT is format
/// filled in as printf does. The caller gives the line that form counts: a
/// diagnostic's line for the usual one, its editor_line for gnu's.
void report(FILE* out, const gnu_sink* gnu, report_kind kind, int64_t line, int64_t column,
            const char* format, ...) __attribute__((format(printf, 6, 7)));

/// Prints each diagnostic of a compilation as veltc does: its usual line on
/// out or, with gnu, instead its editors' line on gnu->err, followed by a
/// note with the keyword the record suggests ("did you mean ..."), at the
/// name before a colon when the record names one.
class printing_sink : public rcl::diagnostic_sink {
 public:
  explicit printing_sink(FILE* out, const gnu_sink* gnu = nullptr);
  void report(const rcl::diagnostic& d) override;

 private:
  FILE* out_;
  const gnu_sink* gnu_;  // nullptr, or with err: the editors' form
};

/// Prints "PATH:L:C: note: TEXT" on gnu->err, with gnu only.
void report_note(const gnu_sink* gnu, int64_t line, int64_t column, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

/// Prints a failure that has no line: prefix and TEXT on out (prefix is
/// "Error : " or empty), or with gnu instead "PATH: error: TEXT" on gnu->err.
void report_failure(FILE* out, const gnu_sink* gnu, const char* prefix, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

/// Prints the failure of a file operation: prefix and TEXT on out, as
/// report_failure does, or with gnu_err instead "PATH: error: TEXT: REASON"
/// on it, escaped as report_failure's editors' form is. PATH is the file's
/// path as given and REASON the system's text for error (TEXT's closing "."
/// dropped before it); without a reason (error 0) the line is
/// "PATH: error: TEXT".
void report_file_failure(FILE* out, FILE* gnu_err, const std::string& path, int error,
                         const char* prefix, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

/// Prints a refusal of a file that the system did not fail: as
/// report_file_failure does with reason (a phrase in lower case without a
/// full stop, "standard output is a terminal") in the place of the system's
/// reason; on out, the line of TEXT is followed by a line of reason of its
/// own, its first letter in upper case and a full stop behind it.
void report_file_refusal(FILE* out, FILE* gnu_err, const std::string& path, const char* reason,
                         const char* prefix, const char* format, ...)
    __attribute__((format(printf, 6, 7)));

}  // namespace veltc
