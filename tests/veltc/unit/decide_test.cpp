// decide_name: for each list, whether the compiled settings enable a name
// and which statement decided it, as an explanation of a name and the
// language server's hover show it.
#include "rcl/decide.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class quiet_sink : public rcl::diagnostic_sink {
 public:
  void report(const rcl::diagnostic&) override {}
};

// One line for each list that a statement decided or that enables the name:
// "LIST: on|not on[ (all)]: L:C KEYWORD : VALUE" (without the place when no
// statement decided).
std::string render(const rcl::decision (&decided)[RCB_LIST_COUNT]) {
  std::string text;
  for (int list = 0; list < RCB_LIST_COUNT; list++) {
    const rcl::decision& d = decided[list];
    if (d.line == 0 && !d.enabled) continue;
    text += std::string(rcl::LISTS[list].keyword) + (d.enabled ? ": on" : ": not on");
    if (d.by_all) text += " (all)";
    if (d.line > 0)
      text += ": " + std::to_string(d.line) + ":" + std::to_string(d.column) + " " + d.keyword +
              " : " + d.value;
    text += "\n";
  }
  return text;
}

struct decide_case {
  const char* what;
  std::string text;
  std::string name;  // as a list holds it
  rcl::error_mode mode;
  std::string decided;  // rendered by render
};

TEST(DecideName, GivesTheStatementThatDecidedEachList) {
  const rcl::error_mode stop = rcl::STOP_AT_FIRST_ERROR, every = rcl::REPORT_EVERY_ERROR;
  const decide_case cases[] = {
      {"all, a name, none; a postcondition's name meets an all precondition list",
       "precondition : all\npostcondition : deposit\nloop_invariant : none\n", "deposit", stop,
       "precondition: on (all): 1:1 precondition : all\n"
       "postcondition: on: 2:1 postcondition : deposit\n"
       "loop_invariant: not on: 3:1 loop_invariant : none\n"},
      {"a postcondition all sets the precondition list too",
       "precondition : a\npostcondition : all\n", "a", stop,
       "precondition: on (all): 2:1 postcondition : all\n"
       "postcondition: on (all): 2:1 postcondition : all\n"},
      {"a postcondition's names go to the precondition list", "  postcondition : x y\n", "y", stop,
       "precondition: on: 1:3 postcondition : y\npostcondition: on: 1:3 postcondition : y\n"},
      {"the first statement to give the name decides, not a repeat", "debug : a b\ndebug : b\n",
       "b", stop, "debug: on: 1:1 debug : b\n"},
      {"after none, the statement that gives it again; a literal is the same name",
       "debug : a\ndebug : none\ndebug : \"a\"\n", "a", stop, "debug: on: 3:1 debug : \"a\"\n"},
      {"a list statement without a value empties the list", "trace : x\ntrace :\nthreshold : 1\n",
       "x", stop, "trace: not on: 2:1 trace : \n"},
      {"an identifier is folded, a literal keeps its case", "trace : Parser \"Parser\"\n", "parser",
       stop, "trace: on: 1:1 trace : parser\n"},
      {"the literal's own name", "trace : Parser \"Parser\"\n", "Parser", stop,
       "trace: on: 1:1 trace : \"Parser\"\n"},
      {"names given to a list, but not this one: nothing decided", "debug : a\n", "b", stop, ""},
      {"an all list that is given the name later stays decided by its all",
       "check : all\ncheck : c\n", "c", stop, "check: on (all): 1:1 check : all\n"},
      {"stopping at the first error, a later statement says nothing", "threshold : x\ndebug : d\n",
       "d", stop, ""},
      {"going on after errors, the statements without one decide",
       "threshold : x\ndebug : d\ntrace : $ d\n", "d", every,
       "debug: on: 2:1 debug : d\n"
       // The symbol ends the value: the list is set to nothing, as the settings have it.
       "trace: not on: 3:1 trace : \n"},
  };
  for (const decide_case& c : cases) {
    rcl::settings s;
    rcl::decision decided[RCB_LIST_COUNT];
    quiet_sink quiet;
    rcl::decide_name(c.text, c.name, s, decided, quiet, c.mode);
    EXPECT_EQ(render(decided), c.decided) << c.what;
  }
}

}  // namespace
