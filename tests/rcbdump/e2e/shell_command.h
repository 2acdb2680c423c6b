// Runs another program than ours (jq, git, python3) through /bin/sh, without
// the test wrapper: only our own programs run under valgrind.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_program.h"

namespace rcbtest {

/// script's exit status, and what it printed on each stream.
struct shell_result {
  int status = -1;
  std::string out;
  std::string err;
};

/// The word quoted for /bin/sh.
inline std::string shell_quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

/// Runs script with /bin/sh in the directory scratch, which must be ours
/// alone: its output goes through two files there, removed afterwards.
inline shell_result run_shell(const std::string& script, const std::string& scratch) {
  std::string out = scratch + "/.shell.out", err = scratch + "/.shell.err";
  std::string command = "cd " + shell_quote(scratch) + " && (" + script + ") >" + shell_quote(out) +
                        " 2>" + shell_quote(err) + " </dev/null";
  int raw = std::system(command.c_str());
  shell_result r;
  r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = testsupport::read_file(out);
  r.err = testsupport::read_file(err);
  std::remove(out.c_str());
  std::remove(err.c_str());
  return r;
}

/// True when program is found on PATH.
inline bool have_program(const std::string& program) {
  return std::system(("command -v " + shell_quote(program) + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace rcbtest
