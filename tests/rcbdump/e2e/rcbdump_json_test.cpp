// rcbdump --json as scripts use it: the exact object, queries with jq, every
// name's bytes back out of the JSON, and the shipped JSON Schema.
#include <gtest/gtest.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

#include "handmade_rcb.h"
#include "run_program.h"
#include "shell_command.h"

namespace {

using namespace rcbtest;

class RcbdumpJson : public ::testing::Test {
 protected:
  testsupport::temp_dir dir;

  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so without jq the Python validation is
    // skipped too.
    if (!have_program("jq")) GTEST_SKIP() << "jq is not installed (Debian package jq)";
  }

  // Compiles text as base.rcl, and prints base.rcb with --json into base.json;
  // returns the JSON.
  std::string json_of_rcl(const std::string& base, const std::string& text) {
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(testsupport::write_file(dir.file(base + ".rcl"), text));
    EXPECT_EQ(testsupport::run_program({VELTC_PATH, base}, dir.path()).exit_status, 0);
    return json_of_file(base);
  }

  // Prints base.rcb with --json into base.json; returns the JSON.
  std::string json_of_file(const std::string& base) {
    testsupport::run_result r =
        testsupport::run_program({RCBDUMP_PATH, "--json", base + ".rcb"}, dir.path());
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(testsupport::write_file(dir.file(base + ".json"), r.out));
    return r.out;
  }

  // What jq OPTIONS FILTER prints for base.json.
  shell_result jq(const std::string& options, const std::string& filter, const std::string& base) {
    // Only the filter is quoted, for its spaces, pipes and quotes. The options stay bare so that
    // an empty string adds no argument, and base must hold no character special to the shell.
    return run_shell("jq " + options + " " + shell_quote(filter) + " " + base + ".json",
                     dir.path());
  }
};

// Compared as a whole string, so the spacing, the key order and the final newline count. A list
// with "all" true has an empty "names".
const char* const APP_JSON =
    R"({"lists": {"precondition": {"all": true, "names": []}, )"
    R"("postcondition": {"all": false, "names": ["account_open", "deposit", "withdraw"]}, )"
    R"("invariant": {"all": true, "names": []}, )"
    R"("loop_invariant": {"all": false, "names": []}, )"
    R"("loop_variant": {"all": false, "names": []}, )"
    R"("debug": {"all": false, "names": ["Parser", "scan_token"]}, )"
    R"("check": {"all": true, "names": []}, )"
    R"("trace": {"all": false, "names": []}, )"
    R"("debug_key": {"all": false, "names": ["verbose"]}}, )"
    R"("numbers": {"threshold": 100, "max_handles": 20, "cache_size": 4096}, )"
    R"("switches": {"collect": true, "sys_val_chk": false}})"
    "\n";

// With -r in options a string result is printed without its JSON quotes, so out depends on it; out
// includes jq's newline.
struct query_case {
  const char* filter;
  const char* options;
  const char* base;  // "app": the shipped example; "bare": "debug : x" alone
  const char* out;
};

TEST_F(RcbdumpJson, AnswersTheQueriesScriptsAsk) {
  std::string example = testsupport::read_file(EXAMPLES_DIR "/app.rcl");
  ASSERT_NE(example, "");
  EXPECT_EQ(json_of_rcl("app", example), APP_JSON);
  // Sets no number, so the "//" queries below find null and must fall back to their defaults.
  json_of_rcl("bare", "debug : x\n");
  // A list set to all has no names, so asking whether it enables a name takes both .all and a
  // search of .names. The length query gives 6: 3 postcondition names, 2 for debug and 1 for
  // debug_key.
  const query_case cases[] = {
      {".lists.postcondition.names[]", "-r", "app", "account_open\ndeposit\nwithdraw\n"},
      {".lists | keys_unsorted | join(\" \")", "-r", "app",
       "precondition postcondition invariant loop_invariant loop_variant debug check trace "
       "debug_key\n"},
      {"[.lists | to_entries[] | select(.value.all) | .key] | join(\",\")", "-r", "app",
       "precondition,invariant,check\n"},
      {".lists.postcondition | .all or any(.names[]; . == \"deposit\")", "", "app", "true\n"},
      {".lists.trace | .all or any(.names[]; . == \"deposit\")", "", "app", "false\n"},
      {".lists.debug.names | index([\"Parser\"])", "", "app", "0\n"},
      {"[.lists[].names | length] | add", "", "app", "6\n"},
      {".numbers.threshold", "", "app", "100\n"},
      {".numbers.threshold // \"not set\"", "-r", "bare", "not set\n"},
      {".numbers | map_values(. // -1) | [.[]] | join(\" \")", "-r", "bare", "-1 -1 -1\n"},
      {".switches.collect and (.switches.sys_val_chk | not)", "", "app", "true\n"},
      {".switches", "-c", "app", "{\"collect\":true,\"sys_val_chk\":false}\n"},
      {"[.lists[].names[] | objects] | length", "", "app", "0\n"},
  };
  for (const query_case& c : cases) {
    SCOPED_TRACE(c.filter);
    shell_result r = jq(c.options, c.filter, c.base);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// Takes lower-case digits only: 'e' gives 14, but 'F' would give -17.
int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// Turns jq's output of "s" + name or "x" + hex, each ended by a NUL, back into names.
std::vector<std::string> decode_names(const std::string& out) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1) {
    std::string item = out.substr(start, end - start);
    // Even an empty name arrives as "s", so an item with no prefix is an error; the odd result
    // makes the caller's comparison fail.
    if (item.empty()) return {"(an empty item)"};
    std::string name = item.substr(1);
    if (item[0] == 'x') {
      std::string bytes;
      // Two digits make a byte: "63" is 6 * 16 + 3 = 99, the letter c.
      for (size_t i = 0; i + 1 < name.size(); i += 2)
        bytes += static_cast<char>(hex_value(name[i]) * 16 + hex_value(name[i + 1]));
      name = bytes;
    }
    names.push_back(name);
  }
  // Bytes after the last NUL mean the output was cut short; the extra entry makes the comparison
  // fail.
  if (start != out.size()) names.push_back("(no NUL at the end)");
  return names;
}

// A name is a JSON string when it is UTF-8 and {"hex": ...} otherwise; either
// way a script gets back the name's bytes, each of them.
TEST_F(RcbdumpJson, GivesBackEveryNameByteForByte) {
  // Among the names that are not UTF-8 are an overlong form (c0 af), a surrogate (ed a0 80) and a
  // cut-off sequence (e2 82). "ff" and "{hex: ff}" are plain text that must not be mistaken for
  // the byte ff.
  const std::vector<std::string> names = {
      "plain",        "",
      "two words",    "back\\slash",
      "l\nf",         "t\tb\r",
      "\x01\x1f\x7f", "caf\xc3\xa9",
      "\xe2\x82\xac", "\xf0\x9d\x84\x9e",
      "caf\xe9",      "\xff",
      "\xc0\xaf",     "\xed\xa0\x80",
      "\xe2\x82",     "{hex: ff}",
      "ff",           std::string(63, '\xfe'),
  };
  std::string block;
  // The NUL ends each name, so the empty name still takes one byte of the block.
  for (const std::string& name : names) block += name + '\0';
  image file;
  file.set(rcb_word_count(RCB_DEBUG_KEY), static_cast<int32_t>(names.size()))
      .set(rcb_word_bytes(RCB_DEBUG_KEY), static_cast<int32_t>(block.size()))
      .append(block);
  ASSERT_TRUE(testsupport::write_file(dir.file("bytes.rcb"), file.bytes()));
  json_of_file("bytes");
  // The prefix tells the text "ff" (sff) from the byte ff (xff). With -j jq adds no newlines, and
  // the NUL is written as a jq escape because a command argument cannot hold one.
  shell_result r = jq("-j",
                      ".lists.debug_key.names[] | if type == \"string\" then \"s\" + . "
                      "else \"x\" + .hex end, \"\\u0000\"",
                      "bytes");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(decode_names(r.out), names);
  std::string long_hex;
  for (int i = 0; i < 63; i++) long_hex += "fe";
  // The round trip would also pass if a UTF-8 name came out as hex; this pins the hex form to
  // exactly the six names that need it.
  r = jq("-c", "[.lists.debug_key.names[] | objects | .hex]", "bytes");
  EXPECT_EQ(r.out, "[\"636166e9\",\"ff\",\"c0af\",\"eda080\",\"e282\",\"" + long_hex + "\"]\n");
}

// The schema requires the keys that rcbdump prints, in the order it prints them.
TEST_F(RcbdumpJson, SchemaNamesWhatIsPrinted) {
  json_of_rcl("app", testsupport::read_file(EXAMPLES_DIR "/app.rcl"));
  // --slurpfile wraps a file's content in an array, hence the [0]. Each side is a list of key
  // lists, the top level first and then one for each member, and array equality makes the order
  // count.
  shell_result r = run_shell(
      "jq -n --slurpfile schema " + shell_quote(SCHEMA_PATH) + " --slurpfile dump app.json " +
          shell_quote("[$schema[0] | .required, (.properties[] | .required)]"
                      " == [$dump[0] | keys_unsorted, (.[] | keys_unsorted)]"),
      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "true\n");
}

// Validates each document against the schema with Python's jsonschema (Debian
// package python3-jsonschema): rcbdump's outputs must pass, and documents
// that it never prints must fail, or the schema says nothing.
TEST_F(RcbdumpJson, OutputsValidateAgainstTheSchema) {
  // Debian's package is for Debian's python3, which a python3 of its own
  // earlier on PATH would hide.
  const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
  // The probe fails alike when python3 or the module is absent, so either one leads to the skip.
  if (run_shell(python + " -c 'import jsonschema'", dir.path()).status != 0)
    GTEST_SKIP() << "python3 with jsonschema is not installed (Debian package python3-jsonschema)";
  json_of_rcl("app", testsupport::read_file(EXAMPLES_DIR "/app.rcl"));
  json_of_rcl("empty", "");
  // Covers the ends of the number range, 0 and 2147483647, and an empty name.
  json_of_rcl("every",
              "precondition : all postcondition : all debug : all check : \"\" \"Big\" x\n"
              "threshold : 0 max_handles : 2147483647 collect : off sys_val_chk : on\n");
  ASSERT_TRUE(testsupport::write_file(
      dir.file("bytes.rcb"),
      image().names(RCB_TRACE, {"caf\xe9", "\xff", "ok", "\xc3\xa9"}).bytes()));
  json_of_file("bytes");
  const std::string empty_json = testsupport::read_file(dir.file("empty.json"));
  // Changes the first match in a valid document, so that one edit is the sole reason for the
  // schema to reject it. If the text to replace is not found, the failure is recorded here.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string json = empty_json;
    size_t at = json.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? json : json.replace(at, from.size(), to);
  };
  const struct {
    const char* name;
    std::string json;
  } bad[] = {
      {"all with names", with(R"("all": false, "names": [])", R"("all": true, "names": ["a"])")},
      {"a name twice", with(R"("names": [])", R"("names": ["a", "a"])")},
      {"upper-case hex", with(R"("names": [])", R"("names": [{"hex": "FF"}])")},
      {"odd hex", with(R"("names": [])", R"("names": [{"hex": "fff"}])")},
      {"a number -1", with(R"("threshold": null)", R"("threshold": -1)")},
      {"a switch as 1", with(R"("collect": true)", R"("collect": 1)")},
      {"a missing list", with(R"("precondition": {"all": false, "names": []}, )", "")},
      {"an unknown list",
       with(R"("lists": {)", R"("lists": {"extra": {"all": false, "names": []}, )")},
  };
  // check_schema raises on a malformed schema and so gives a nonzero status. An invalid document
  // only prints its verdict, so one run covers all the files.
  std::string script =
      "import json, sys, jsonschema\n"
      "schema = json.load(open(sys.argv[1]))\n"
      "jsonschema.Draft202012Validator.check_schema(schema)\n"
      "v = jsonschema.Draft202012Validator(schema)\n"
      "for path in sys.argv[2:]:\n"
      "    print(path, 'valid' if v.is_valid(json.load(open(path))) else 'invalid')\n";
  ASSERT_TRUE(testsupport::write_file(dir.file("validate.py"), script));
  std::string files = "app.json empty.json every.json bytes.json";
  std::string want = "app.json valid\nempty.json valid\nevery.json valid\nbytes.json valid\n";
  // files and want grow together because the script prints verdicts in argument order; bad[0]
  // becomes bad0.json and expects "bad0.json invalid".
  for (size_t i = 0; i < std::size(bad); i++) {
    std::string name = "bad" + std::to_string(i) + ".json";
    ASSERT_TRUE(testsupport::write_file(dir.file(name), bad[i].json));
    files += " " + name;
    want += name + " invalid\n";
  }
  // files stays unquoted so that the shell splits it into one argument for each document.
  shell_result r =
      run_shell(python + " validate.py " + shell_quote(SCHEMA_PATH) + " " + files, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, want);
}

}  // namespace
