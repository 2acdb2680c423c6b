// The statement listener: what the parser tells of each statement as it
// reads it, and the scanner's step over a refused token that lets a reader
// go on behind a lexical error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "rcl/compile.h"
#include "rcl/scanner.h"
#include "rcl/statement_listener.h"
#include "run_program.h"

namespace {

class quiet_sink : public rcl::diagnostic_sink {
 public:
  explicit quiet_sink(bool with_details) { details = with_details; }
  void report(const rcl::diagnostic&) override {}
};

std::string place(const rcl::token_place& at) {
  return std::to_string(at.start) + "-" + std::to_string(at.end) + "@" + std::to_string(at.line) +
         "." + std::to_string(at.column);
}

// Renders each call as "begin 0-3@1.1", "set pre all 6-9@1.7 by 0-3@1.1",
// "name pre a 6-7@1.7 by 0-3@1.1" ("name ... \"a\"" for a literal string).
class recording_listener : public rcl::statement_listener {
 public:
  std::string calls;

  void statement_begins(const rcl::token_place& at) override { add("begin " + place(at)); }

  void list_set(int list, int32_t value, const rcl::token_place& keyword,
                const rcl::token_place& value_at) override {
    const char* what = value == rcl::TOK_ALL ? "all" : value == rcl::TOK_NONE ? "none" : "nothing";
    add(std::string("set ") + RCB_LIST_KEYWORDS[list] + " " + what + " " + place(value_at) +
        " by " + place(keyword));
  }

  void name_given(int list, std::string_view name, bool quoted, const rcl::token_place& keyword,
                  const rcl::token_place& name_at) override {
    const std::string written = quoted ? "\"" + std::string(name) + "\"" : std::string(name);
    add(std::string("name ") + RCB_LIST_KEYWORDS[list] + " " + written + " " + place(name_at) +
        " by " + place(keyword));
  }

  void names_entered(int list, const rcl::token_place& keyword,
                     const rcl::names_seen& names) override {
    add(std::string("entered ") + RCB_LIST_KEYWORDS[list] + " " + std::to_string(names.given) +
        " from " + place(names.first) + " to " + std::to_string(names.end) + ", " +
        std::to_string(names.new_names) + " new by " + place(keyword));
  }

 private:
  void add(const std::string& call) { calls += (calls.empty() ? "" : "; ") + call; }
};

// calls without the "name ..." calls, as a listener that hears no names is told.
std::string without_names(const std::string& calls) {
  std::string kept;
  for (size_t from = 0; from < calls.size();) {
    size_t end = calls.find("; ", from);
    if (end == std::string::npos) end = calls.size();
    const std::string call = calls.substr(from, end - from);
    if (call.compare(0, 5, "name ") != 0) kept += (kept.empty() ? "" : "; ") + call;
    from = end + 2;
  }
  return kept;
}

struct listener_case {
  const char* text;
  rcl::error_mode mode;
  const char* calls;
};

TEST(StatementListener, IsToldEachStatementOnceWithItsPlaces) {
  const listener_case cases[] = {
      {"", rcl::STOP_AT_FIRST_ERROR, ""},
      {"precondition: all", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-12@1.1; set precondition all 14-17@1.15 by 0-12@1.1"},
      // A postcondition statement is told once: the listener applies its
      // rule for the precondition list (also_taking).
      {"postcondition: A \"b c\"\n  none", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-13@1.1; name postcondition a 15-16@1.16 by 0-13@1.1; "
       "name postcondition \"b c\" 17-22@1.18 by 0-13@1.1; "
       "entered postcondition 2 from 15-16@1.16 to 22, 2 new by 0-13@1.1; begin 25-29@2.3"},
      {"debug none threshold: 3 trace", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-5@1.1; set debug none 6-10@1.7 by 0-5@1.1; begin 11-20@1.12; begin 24-29@1.25; "
       "set trace nothing 24-29@1.25 by 24-29@1.25"},
      // A name is told before the list takes it, a repeated one as well.
      {"check: a a", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-5@1.1; name check a 7-8@1.8 by 0-5@1.1; name check a 9-10@1.10 by 0-5@1.1; "
       "entered check 2 from 7-8@1.8 to 10, 1 new by 0-5@1.1"},
      // The names a postcondition statement gives the precondition list too
      // are counted in its own list only.
      {"precondition: a postcondition: a b", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-12@1.1; name precondition a 14-15@1.15 by 0-12@1.1; "
       "entered precondition 1 from 14-15@1.15 to 15, 1 new by 0-12@1.1; begin 16-29@1.17; "
       "name postcondition a 31-32@1.32 by 16-29@1.17; name postcondition b 33-34@1.34 by "
       "16-29@1.17; entered postcondition 2 from 31-32@1.32 to 34, 2 new by 16-29@1.17"},
      // After an error the parse stops, or goes on at the next statement.
      {"check: a $ b debug: all", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-5@1.1; name check a 7-8@1.8 by 0-5@1.1; "
       "entered check 1 from 7-8@1.8 to 8, 1 new by 0-5@1.1"},
      {"check: a $ b debug: all", rcl::REPORT_EVERY_ERROR,
       "begin 0-5@1.1; name check a 7-8@1.8 by 0-5@1.1; "
       "entered check 1 from 7-8@1.8 to 8, 1 new by 0-5@1.1; begin 13-18@1.14; "
       "set debug all 20-23@1.21 by 13-18@1.14"},
      // Names read in one loop, where a listener hears none: counted, and
      // the last placed, across lines, a literal string, a name given twice,
      // up to a keyword, a number or an error.
      {"trace: a B\n  a \"x\ny\" c\n d\ncheck: all", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-5@1.1; name trace a 7-8@1.8 by 0-5@1.1; name trace b 9-10@1.10 by 0-5@1.1; "
       "name trace a 13-14@2.3 by 0-5@1.1; name trace \"x\ny\" 15-20@2.5 by 0-5@1.1; "
       "name trace c 21-22@3.4 by 0-5@1.1; name trace d 24-25@4.2 by 0-5@1.1; "
       "entered trace 6 from 7-8@1.8 to 25, 5 new by 0-5@1.1; begin 26-31@5.1; "
       "set check all 33-36@5.8 by 26-31@5.1"},
      {"debug: e f 5", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-5@1.1; name debug e 7-8@1.8 by 0-5@1.1; name debug f 9-10@1.10 by 0-5@1.1; "
       "entered debug 2 from 7-8@1.8 to 10, 2 new by 0-5@1.1; begin 11-12@1.12"},
      {"postcondition: g h i $", rcl::STOP_AT_FIRST_ERROR,
       "begin 0-13@1.1; name postcondition g 15-16@1.16 by 0-13@1.1; "
       "name postcondition h 17-18@1.18 by 0-13@1.1; name postcondition i 19-20@1.20 by "
       "0-13@1.1; entered postcondition 3 from 15-16@1.16 to 20, 3 new by 0-13@1.1"},
  };
  testsupport::temp_dir dir;
  for (const listener_case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = dir.file("t.rcl");
    ASSERT_TRUE(testsupport::write_file(path, c.text));
    for (bool details : {false, true}) {
      for (bool names : {true, false}) {
        // A text a token at a time, one with the room to be read in one
        // loop, and a file read in pieces, each refill moving the bytes.
        for (size_t piece : {size_t{0}, size_t{1}, size_t{7}, size_t{65536}}) {
          SCOPED_TRACE(details ? "with details" : "without details");
          SCOPED_TRACE(names ? "hears names" : "hears no names");
          SCOPED_TRACE(piece ? "from a file in pieces of " + std::to_string(piece) : "in memory");
          quiet_sink sink(details);
          recording_listener listener;
          listener.hears_names = names;
          rcl::settings s;
          std::string text = c.text;
          if (piece == 0) {
            rcl::compile(rcl::text_input(text), s, sink, {c.mode, &listener});
            EXPECT_EQ(listener.calls, names ? c.calls : without_names(c.calls));
            rcl::keep_spare(text);
            listener.calls.clear();
            rcl::settings again;
            rcl::compile(rcl::text_input(text, true), again, sink, {c.mode, &listener});
          } else {
            const int fd = open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            rcl::compile(rcl::file_input(fd, piece), s, sink, {c.mode, &listener});
            close(fd);
          }
          EXPECT_EQ(listener.calls, names ? c.calls : without_names(c.calls));
        }
      }
    }
  }
}

// After each lexical error, step_over_error moves the read position behind
// the refused token, with the line feeds of a literal string counted.
TEST(Scanner, StepsOverARefusedToken) {
  struct step_case {
    const char* text;
    const char* tokens;  // "[line.column start-end tok_string]", "!start-behind" for a refused one
  };
  const std::string long_name(70, 'n'), long_number(20, '7');
  const std::string long_literal = "\"" + std::string(40, 'l') + "\n" + std::string(40, 'l') + "\"";
  const std::string texts[] = {"a $$ b", "x " + long_name + "_9 y", long_number + "1 z",
                               long_literal + " w", "q \"open\n"};
  const char* expected[] = {
      "[1.1 0-1 a]!2-3!3-4[1.6 5-6 b]",
      "[1.1 0-1 x]!2-74[1.76 75-76 y]",
      "!0-21[1.23 22-23 z]",
      "!0-83[2.43 84-85 w]",
      "[1.1 0-1 q]!2-8",
  };
  for (size_t i = 0; i < std::size(texts); i++) {
    SCOPED_TRACE(texts[i]);
    quiet_sink sink(false);
    rcl::scanner sc;
    rcl::start_scanner(sc, texts[i].c_str(), sink);
    std::string rendered;
    for (int guard = 0; guard < 20; guard++) {
      rcl::advance(sc);
      const size_t behind = static_cast<size_t>(rcl::position(sc.input, sc.inpptr));
      if (sc.lexical_failed) {
        const int64_t start = sc.tok_start;
        rcl::step_over_error(sc);
        EXPECT_FALSE(sc.lexical_failed);
        EXPECT_EQ(sc.error, 0);
        rendered +=
            "!" + std::to_string(start) + "-" + std::to_string(rcl::position(sc.input, sc.inpptr));
        continue;
      }
      if (sc.tok == rcl::TOK_END) break;
      rendered += "[" + std::to_string(sc.tok_editor_line) + "." + std::to_string(sc.tok_column) +
                  " " + std::to_string(sc.tok_start) + "-" + std::to_string(behind) + " " +
                  sc.tok_string + "]";
    }
    EXPECT_EQ(rendered, expected[i]);
  }
}

}  // namespace
