/*
 * Starts a program in a child process, collects its exit code or signal and its output, and does
 * the file work that tests need around it. run_program writes the input to a temporary file,
 * forks, points the child's standard streams at such files, waits, and only then reads the output
 * back. A temp_dir can supply the working directory and deletes its whole tree when it goes out of
 * scope.
 */
#include "run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testsupport {

temp_dir::temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/velt-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, NUL-ended copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

// Deletes depth first, since rmdir takes only an empty directory. lstat keeps it from following a
// symbolic link: the link goes, its target stays.
static void remove_tree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A directory that a test made unreadable could otherwise be neither listed nor emptied.
    chmod(path.c_str(), 0700);
    for (const std::string& name : list_dir(path)) remove_tree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

temp_dir::~temp_dir() { remove_tree(path_); }

std::string read_file(const std::string& path) {
  std::string content;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return content;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) content.append(buf, n);
  std::fclose(f);
  return content;
}

bool write_file(const std::string& path, const std::string& content) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // fclose stands first so that the file is closed even after a short write; it also reports
  // errors in writing the buffered rest.
  return std::fclose(f) == 0 && ok;
}

bool path_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string hex_dump(const std::string& bytes) {
  std::string text;
  char cell[32];
  for (size_t i = 0; i < bytes.size(); i++) {
    if (i % 16 == 0) {
      std::snprintf(cell, sizeof cell, "%s%04zx:", i ? "\n" : "", i);
      text += cell;
    }
    std::snprintf(cell, sizeof cell, " %02x", static_cast<unsigned char>(bytes[i]));
    text += cell;
  }
  return text;
}

std::vector<std::string> program_wrapper() {
  std::vector<std::string> words;
  const char* text = std::getenv("VELT_TEST_WRAPPER");
  if (!text) return words;
  std::string word;
  for (const char* p = text;; p++) {
    // The end of the text is handled like a blank, so the last word is stored as well.
    if (*p == '\0' || *p == ' ' || *p == '\t' || *p == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

bool programs_wrapped() { return !program_wrapper().empty(); }

run_result run_program(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& stdin_text, const std::function<void()>& child_setup) {
  run_result result;
  // Input and output go through unlinked temporary files, so that no pipe can fill up.
  FILE* in = std::tmpfile();
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  if (!in || !out || !err) throw std::runtime_error("tmpfile failed");
  std::fwrite(stdin_text.data(), 1, stdin_text.size(), in);
  std::fflush(in);
  // The child shares this file offset and starts reading where it stands, so it has to be back at
  // 0.
  std::rewind(in);

  std::vector<std::string> words = program_wrapper();
  words.insert(words.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (const std::string& a : words) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  bool wrapped = words.size() > argv.size();

  // Nothing buffered may remain at the fork, or the child would hold a second copy of it.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(fileno(in), 0);
    dup2(fileno(out), 1);
    dup2(fileno(err), 2);
    // Only 0 to 2 reach the program.
    for (FILE* f : {in, out, err}) {
      if (fileno(f) > 2) close(fileno(f));
    }
    // The caller sees this as exit_status 126, and 127 when the program could not be started. As
    // the directory changes before the exec, a relative program path is resolved from cwd.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (child_setup) child_setup();
    if (wrapped)
      execvp(args[0], args.data());
    else
      execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);

  for (auto [f, text] : {std::pair{out, &result.out}, std::pair{err, &result.err}}) {
    // The child's writes moved the offset it shares with this process, so reading has to go back
    // to the start.
    std::rewind(f);
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  }
  std::fclose(in);
  std::fclose(out);
  std::fclose(err);
  return result;
}

}  // namespace testsupport
