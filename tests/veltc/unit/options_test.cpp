// veltc's command line: which argument sets what, and what --batch refuses.
#include "veltc/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The options as one line: the flags that are set, then the paths and the
// name, then the fault; "-" for none of them.
std::string render(const veltc::options& opt) {
  std::string r;
  auto flag = [&r](bool on, const char* word) {
    if (on) r += std::string(word) + " ";
  };
  flag(opt.help, "help");
  flag(opt.version, "version");
  flag(opt.batch, "batch");
  flag(opt.check, "check");
  flag(opt.quiet, "quiet");
  flag(opt.gnu_diagnostics, "gnu");
  flag(opt.no_sync, "no-sync");
  flag(opt.rcl_on_stdin, "stdin");
  if (opt.has_rcl) r += "rcl=" + opt.rcl + " ";
  if (opt.has_rcb) r += "rcb=" + opt.rcb + " ";
  if (opt.has_explain) r += "explain=" + opt.explain + (opt.explain_apart ? " apart " : " ");
  if (opt.has_name) r += "name=" + opt.name + " ";
  if (!opt.error.empty()) r += "error: " + opt.error + " ";
  if (r.empty()) return "-";
  r.pop_back();
  return r;
}

TEST(Options, WhatEachArgumentSets) {
  struct option_case {
    std::vector<const char*> args;
    const char* options;
  };
  const option_case cases[] = {
      {{}, "-"},
      {{"--help", "--version", "--batch", "--quiet", "--diagnostics=gnu", "--no-sync"},
       "help version batch quiet gnu no-sync"},
      // A value after "=" or as the next argument, whatever that begins with.
      {{"--rcl=src/app.cfg", "--rcb=build/app.rcb"}, "rcl=src/app.cfg rcb=build/app.rcb"},
      {{"--batch", "--rcl=app.rcl", "--rcb", "build/x.rcb"}, "batch rcl=app.rcl rcb=build/x.rcb"},
      {{"--rcl", "-x.rcl", "--rcb", "--quiet"}, "rcl=-x.rcl rcb=--quiet"},
      {{"--rcb", "-"}, "rcb=-"},
      {{"--rcb=-"}, "rcb=-"},
      {{"--rcl=a=b"}, "rcl=a=b"},
      // Single-dash arguments mean nothing, whatever follows the dash.
      {{"-x", "-", "-help", "-rcl", "app", "-batch"}, "name=app"},
      // --check is a run with --batch that writes nothing: --rcb means nothing.
      {{"--check", "app"}, "batch check name=app"},
      {{"--rcb=x.rcb", "--check", "--rcb", "", "app"}, "batch check name=app"},
      {{"--check", "--rcb"}, "batch check"},
      {{"--check", "--rcb", "app"}, "batch check"},
      // Faults: the first one in argument order is kept; without --batch the
      // faulty argument is passed over, as any unknown one always was.
      {{"--quite"}, "error: Unknown option \"--quite\"; did you mean \"--quiet\"?"},
      {{"--x", "--quite"}, "error: Unknown option \"--x\"."},
      {{"--diagnostics=json"},
       "error: Unknown option \"--diagnostics=json\"; did you mean \"--diagnostics=gnu\"?"},
      {{"--diagnostics"},
       "error: Unknown option \"--diagnostics\"; did you mean \"--diagnostics=gnu\"?"},
      {{"--batch=yes"}, "error: Unknown option \"--batch=yes\"; did you mean \"--batch\"?"},
      {{"--Batch"}, "error: Unknown option \"--Batch\"; did you mean \"--batch\"?"},
      {{"--helpx"}, "error: Unknown option \"--helpx\"; did you mean \"--help\"?"},
      {{"--rcx=a.rcl"}, "error: Unknown option \"--rcx=a.rcl\"; did you mean \"--rcl\"?"},
      {{"--nosync"}, "error: Unknown option \"--nosync\"; did you mean \"--no-sync\"?"},
      {{"--chek"}, "error: Unknown option \"--chek\"; did you mean \"--check\"?"},
      {{"--frobnicate"}, "error: Unknown option \"--frobnicate\"."},
      {{"--"}, "error: Unknown option \"--\"."},
      {{"--rcl"}, "error: Option \"--rcl\" needs a path."},
      {{"app", "--rcb"}, "name=app error: Option \"--rcb\" needs a path."},
      {{"--rcl="}, "error: Option \"--rcl\" needs a path."},
      {{"--rcb", "", "app"}, "name=app error: Option \"--rcb\" needs a path."},
      {{"a", "b"}, "name=b error: More than one RCL file named: \"a\" and \"b\"."},
      {{"a", "b", "c"}, "name=c error: More than one RCL file named: \"a\" and \"b\"."},
      {{"a", "a"}, "name=a error: More than one RCL file named: \"a\" and \"a\"."},
      {{"--rcl=x.rcl", "app"},
       "rcl=x.rcl name=app error: More than one RCL file named: \"x.rcl\" and \"app\"."},
      {{"app", "--rcl", "x.rcl"},
       "rcl=x.rcl name=app error: More than one RCL file named: \"app\" and \"x.rcl\"."},
      {{"--rcl=a.rcl", "--rcl=b.rcl"},
       "rcl=b.rcl error: More than one RCL file named: \"a.rcl\" and \"b.rcl\"."},
      {{"--rcb=x.rcb", "--rcb=y.rcb"},
       "rcb=y.rcb error: More than one RCB file named: \"x.rcb\" and \"y.rcb\"."},
      {{"--rcl", "--rcb", "--helpx"},
       "rcl=--rcb error: Unknown option \"--helpx\"; did you mean \"--help\"?"},
      // --rcl=- is standard input: a batch run, which must name its RCB file
      // unless it writes none.
      {{"--rcl=-", "--rcb=x.rcb"}, "batch stdin rcl=- rcb=x.rcb"},
      {{"--rcl", "-", "--rcb", "-"}, "batch stdin rcl=- rcb=-"},
      {{"--rcl=./-", "--rcb=x.rcb"}, "rcl=./- rcb=x.rcb"},
      {{"--rcl=-"}, "batch stdin rcl=- error: Option \"--rcl=-\" needs \"--rcb=PATH\"."},
      {{"--rcl=-", "--quite"},
       "batch stdin rcl=- error: Unknown option \"--quite\"; did you mean \"--quiet\"?"},
      {{"--check", "--rcl=-"}, "batch check stdin rcl=-"},
      {{"--rcl=-", "--explain=a"}, "batch check quiet stdin rcl=- explain=a"},
      // One name to explain; whether it came apart from the option.
      {{"--explain", "app"}, "batch check quiet explain=app apart"},
      {{"--explain=a", "app", "--explain", "b"},
       "batch check quiet explain=b apart name=app error: More than one name to explain: \"a\" "
       "and \"b\"."},
      {{"--explain=", "--explain=b", "app"},
       "batch check quiet explain=b name=app error: Option \"--explain\" needs a name."},
  };
  for (const option_case& c : cases) {
    std::string trace;
    for (const char* a : c.args) trace += std::string("[") + a + "]";
    SCOPED_TRACE(trace);
    veltc::options opt = veltc::parse_options(static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(render(opt), c.options);
  }
}

}  // namespace
