// The server's walk of the workspace, driven over pipes: one file reached by
// two URI spellings, two links or nested folders is edited, listed and
// searched once; links out of the workspace, /proc files and FIFOs are not
// read; references and rename stop at their bound.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace {

using nlohmann::json;

std::string frame(const json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The bodies of the framed messages in out.
std::vector<json> replies(const std::string& out) {
  std::vector<json> messages;
  size_t at = 0;
  while (at < out.size()) {
    size_t end = out.find("\r\n\r\n", at);
    if (end == std::string::npos) break;
    const std::string head = "Content-Length: ";
    size_t length = std::stoul(out.substr(at + head.size(), end - at - head.size()));
    messages.push_back(json::parse(out.substr(end + 4, length)));
    at = end + 4 + length;
  }
  return messages;
}

json request(int id, const char* method, json params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

// A session: initialize with the workspace folders (URIs), didOpen of the
// documents (URI, text), the requests, shutdown, exit. Returns every
// message the server sent, by id for the replies; "" holds the others.
std::map<std::string, std::vector<json>> session(
    const std::string& cwd, const std::vector<std::string>& folders,
    const std::vector<std::pair<std::string, std::string>>& open, const std::vector<json>& requests,
    const std::function<void()>& child_setup = nullptr) {
  json list = json::array();
  for (const std::string& f : folders) list.push_back({{"uri", f}, {"name", f}});
  std::string input = frame(
      request(0, "initialize", {{"capabilities", json::object()}, {"workspaceFolders", list}}));
  input += frame({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
  for (const auto& [uri, text] : open)
    input += frame({{"jsonrpc", "2.0"},
                    {"method", "textDocument/didOpen"},
                    {"params",
                     {{"textDocument",
                       {{"uri", uri}, {"languageId", "rcl"}, {"version", 1}, {"text", text}}}}}});
  for (const json& r : requests) input += frame(r);
  input += frame({{"jsonrpc", "2.0"}, {"id", 99}, {"method", "shutdown"}}) +
           frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
  testsupport::run_result r = testsupport::run_program({LSP_PATH}, cwd, input, child_setup);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  std::map<std::string, std::vector<json>> by_id;
  for (json& m : replies(r.out)) {
    std::string key = m.contains("id") ? m["id"].dump() : "";
    if (m.value("method", "") == "textDocument/publishDiagnostics") continue;
    by_id[key].push_back(std::move(m));
  }
  return by_id;
}

// The path of a file URI (any host taken as this one), its %XX decoded and
// its query or fragment left out: the test's own reading, so that a fault
// in the server's shows.
std::string decoded(const std::string& uri) {
  size_t from = uri.find(':') + 1;  // then the path, or "//", a host, the path
  if (uri.compare(from, 2, "//") == 0) from = uri.find('/', from + 2);
  std::string path;
  for (size_t i = from; i < uri.size() && uri[i] != '?' && uri[i] != '#'; i++) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// The file a URI or path names, as "device:inode"; "none" when there is none.
std::string file_of_path(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return "none:" + path;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

json at(int line, int character) { return {{"line", line}, {"character", character}}; }

const char* const TEXT = "debug : ab\n";

struct layout_case {
  const char* name;
  std::function<void(const testsupport::temp_dir&)> make;  // the files besides ws/
  std::vector<const char*> folders;                        // under the directory
  const char* open;                // the open document's URI as the client spells it
  std::vector<const char*> files;  // the files that hold the places, each once
  const char* scheme = "file://";  // before the directory's path in the open URI
};

void write(const testsupport::temp_dir& d, const char* name) {
  ASSERT_TRUE(testsupport::write_file(d.file(name), TEXT)) << name;
}

TEST(LanguageServerWorkspace, EachFileIsChangedListedAndSearchedOnce) {
  const layout_case cases[] = {
      {"hex digits in lower case",
       [](auto& d) { write(d, "ws/caf\xC3\xA9.rcl"); },
       {"ws"},
       "ws/caf%c3%a9.rcl",
       {"ws/caf\xC3\xA9.rcl"}},
      {"hex digits in upper case",
       [](auto& d) { write(d, "ws/caf\xC3\xA9.rcl"); },
       {"ws"},
       "ws/caf%C3%A9.rcl",
       {"ws/caf\xC3\xA9.rcl"}},
      {"a plus as written",
       [](auto& d) { write(d, "ws/a+b.rcl"); },
       {"ws"},
       "ws/a+b.rcl",
       {"ws/a+b.rcl"}},
      {"a plus encoded",
       [](auto& d) { write(d, "ws/a+b.rcl"); },
       {"ws"},
       "ws/a%2Bb.rcl",
       {"ws/a+b.rcl"}},
      {"the open document's query and fragment",
       [](auto& d) { write(d, "ws/a.rcl"); },
       {"ws"},
       "ws/a.rcl?x=1#top",
       {"ws/a.rcl"}},
      {"the folder's query and fragment",
       [](auto& d) {
         write(d, "ws/main.rcl");
         write(d, "ws/a.rcl");
       },
       {"ws?x=1#top"},
       "ws/main.rcl",
       {"ws/main.rcl", "ws/a.rcl"}},
      {"the scheme without a host, as some clients write it",
       [](auto& d) { write(d, "ws/a.rcl"); },
       {"ws"},
       "ws/a.rcl",
       {"ws/a.rcl"},
       "file:"},
      {"the scheme in capitals",
       [](auto& d) { write(d, "ws/a.rcl"); },
       {"ws"},
       "ws/a.rcl",
       {"ws/a.rcl"},
       "FILE://"},
      {"the host in capitals",
       [](auto& d) { write(d, "ws/a.rcl"); },
       {"ws"},
       "ws/a.rcl",
       {"ws/a.rcl"},
       "file://LOCALHOST"},
      {"the link open",
       [](auto& d) {
         write(d, "ws/v2.rcl");
         ASSERT_EQ(symlink("v2.rcl", d.file("ws/current.rcl").c_str()), 0);
       },
       {"ws"},
       "ws/current.rcl",
       {"ws/v2.rcl"}},
      {"the link not open",
       [](auto& d) {
         write(d, "ws/main.rcl");
         write(d, "ws/v2.rcl");
         ASSERT_EQ(symlink("v2.rcl", d.file("ws/current.rcl").c_str()), 0);
       },
       {"ws"},
       "ws/main.rcl",
       {"ws/main.rcl", "ws/v2.rcl"}},
      {"hard links",
       [](auto& d) {
         write(d, "ws/main.rcl");
         write(d, "ws/h1.rcl");
         ASSERT_EQ(link(d.file("ws/h1.rcl").c_str(), d.file("ws/h2.rcl").c_str()), 0);
       },
       {"ws"},
       "ws/main.rcl",
       {"ws/main.rcl", "ws/h1.rcl"}},
      {"nested folders",
       [](auto& d) {
         write(d, "ws/main.rcl");
         ASSERT_EQ(mkdir(d.file("ws/pkg").c_str(), 0755), 0);
         write(d, "ws/pkg/p.rcl");
       },
       {"ws", "ws/pkg"},
       "ws/main.rcl",
       {"ws/main.rcl", "ws/pkg/p.rcl"}},
      {"nested folders, the inner first",
       [](auto& d) {
         write(d, "ws/main.rcl");
         ASSERT_EQ(mkdir(d.file("ws/pkg").c_str(), 0755), 0);
         write(d, "ws/pkg/p.rcl");
       },
       {"ws/pkg", "ws", "ws/", "ws/pkg/../pkg"},
       "ws/main.rcl",
       {"ws/main.rcl", "ws/pkg/p.rcl"}},
  };
  for (const layout_case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::temp_dir dir;
    ASSERT_EQ(mkdir(dir.file("ws").c_str(), 0755), 0);
    c.make(dir);
    const std::string base = "file://" + dir.path() + "/";
    std::vector<std::string> folders;
    for (const char* f : c.folders) folders.push_back(base + f);
    const std::string open = c.scheme + dir.path() + "/" + c.open;
    const json doc = {{"uri", open}};
    auto m =
        session(dir.path(), folders, {{open, TEXT}},
                {request(1, "textDocument/rename",
                         {{"textDocument", doc}, {"position", at(0, 8)}, {"newName", "abcdef"}}),
                 request(2, "textDocument/references",
                         {{"textDocument", doc},
                          {"position", at(0, 8)},
                          {"context", {{"includeDeclaration", true}}}}),
                 request(3, "workspace/symbol", {{"query", "ab"}})});
    std::multiset<std::string> want;
    for (const char* f : c.files) want.insert(file_of_path(dir.file(f)));

    // Rename: one URI a file, one edit in each; the open document under the
    // URI the client gave.
    const json& changes = m["1"].at(0)["result"]["changes"];
    std::multiset<std::string> renamed;
    for (const auto& [uri, edits] : changes.items()) {
      renamed.insert(file_of_path(decoded(uri)));
      EXPECT_EQ(edits.size(), 1u) << uri;
    }
    EXPECT_EQ(renamed, want) << changes.dump(1);
    EXPECT_TRUE(changes.contains(open)) << changes.dump(1);

    // References and workspace symbols: one place a file.
    std::multiset<std::string> listed, found;
    for (const json& l : m["2"].at(0)["result"]) listed.insert(file_of_path(decoded(l["uri"])));
    for (const json& s : m["3"].at(0)["result"])
      found.insert(file_of_path(decoded(s["location"]["uri"])));
    EXPECT_EQ(listed, want) << m["2"].at(0).dump(1);
    EXPECT_EQ(found, want) << m["3"].at(0).dump(1);
  }
}

TEST(LanguageServerWorkspace, TheWalkFollowsNoLinkAndNeverWaits) {
  // link.rcl leaves the workspace, env.rcl reaches the server's environment,
  // out/ is a link to a directory outside, k.rcl is a FIFO that no one
  // writes: only a.rcl holds the name.
  testsupport::temp_dir dir;
  ASSERT_EQ(mkdir(dir.file("ws").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::write_file(dir.file("outside/secret.rcl"), "debug : ab\n"));
  ASSERT_EQ(symlink("../outside/secret.rcl", dir.file("ws/link.rcl").c_str()), 0);
  ASSERT_EQ(symlink("../outside", dir.file("ws/out").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/environ", dir.file("ws/env.rcl").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("ws/k.rcl").c_str(), 0644), 0);
  ASSERT_TRUE(testsupport::write_file(dir.file("ws/a.rcl"), "debug : ab\n"));
  const std::string root = "file://" + dir.path() + "/ws";
  const std::string a = root + "/a.rcl";
  const json doc = {{"uri", a}};
  auto m = session(
      dir.path(), {root}, {{a, "debug : ab\ntrace : \n"}},
      {request(1, "textDocument/rename",
               {{"textDocument", doc}, {"position", at(0, 8)}, {"newName", "abcdef"}}),
       request(2, "textDocument/references",
               {{"textDocument", doc},
                {"position", at(0, 8)},
                {"context", {{"includeDeclaration", true}}}}),
       request(3, "textDocument/completion", {{"textDocument", doc}, {"position", at(1, 8)}})},
      [] { setenv("RCL_WALK_PROBE", "probe_from_environ", 1); });
  const json& changes = m["1"].at(0)["result"]["changes"];
  ASSERT_EQ(changes.size(), 1u) << changes.dump(1);
  EXPECT_TRUE(changes.contains(a));
  ASSERT_EQ(m["2"].at(0)["result"].size(), 1u) << m["2"].at(0).dump(1);
  for (const json& item : m["3"].at(0)["result"]) {
    const std::string label = item["label"];
    EXPECT_EQ(label.find("probe"), std::string::npos) << label;
    EXPECT_EQ(label.find("RCL_WALK_PROBE"), std::string::npos) << label;
  }
  EXPECT_EQ(testsupport::read_file(dir.file("outside/secret.rcl")), "debug : ab\n");
}

TEST(LanguageServerWorkspace, CompletionTakesAnOpenDocumentForItsFile) {
  // a.rcl's text on disk is older than the editor's; b.rcl is not open.
  testsupport::temp_dir dir;
  ASSERT_EQ(mkdir(dir.file("ws").c_str(), 0755), 0);
  ASSERT_TRUE(testsupport::write_file(dir.file("ws/a.rcl"), "debug : saved\n"));
  ASSERT_TRUE(testsupport::write_file(dir.file("ws/b.rcl"), "trace : other\n"));
  const std::string root = "file://" + dir.path() + "/ws";
  const json doc = {{"uri", root + "/a.rcl"}};
  auto m = session(
      dir.path(), {root}, {{root + "/a.rcl", "debug : clo\ntrace : oth\n"}},
      {request(1, "textDocument/completion", {{"textDocument", doc}, {"position", at(0, 11)}}),
       request(2, "textDocument/completion", {{"textDocument", doc}, {"position", at(1, 11)}})});
  // The names but keywords and values: the one typed is left out, unless
  // another file holds it; the disk's a.rcl is not read beside the editor's.
  auto names = [&m](const char* id) {
    std::vector<std::string> got;
    for (const json& item : m[id].at(0)["result"])
      if (item["kind"] == 6) got.push_back(item["label"]);
    return got;
  };
  EXPECT_EQ(names("1"), (std::vector<std::string>{"oth", "other"}));
  EXPECT_EQ(names("2"), (std::vector<std::string>{"clo", "other"}));
}

TEST(LanguageServerWorkspace, ReferencesAreCutAndRenameRefusedPastTheBound) {
  // The open document holds one place, b.rcl the others: at the bound both
  // answer whole; one place more cuts the references, with a message, and
  // refuses the rename, which must change every place or none.
  const size_t bound = 10000;
  for (size_t places : {bound, bound + 1}) {
    SCOPED_TRACE(places);
    testsupport::temp_dir dir;
    std::string b;
    for (size_t i = 1; i < places; i++) b += "debug : ab\n";
    ASSERT_TRUE(testsupport::write_file(dir.file("b.rcl"), b));
    const std::string root = "file://" + dir.path();
    const std::string a = root + "/a.rcl";
    const json doc = {{"uri", a}};
    auto m = session(dir.path(), {root}, {{a, "debug : ab\n"}},
                     {request(1, "textDocument/references",
                              {{"textDocument", doc},
                               {"position", at(0, 8)},
                               {"context", {{"includeDeclaration", true}}}}),
                      request(2, "textDocument/rename",
                              {{"textDocument", doc}, {"position", at(0, 8)}, {"newName", "c"}})});
    EXPECT_EQ(m["1"].at(0)["result"].size(), bound);
    const json& rename = m["2"].at(0);
    if (places == bound) {
      EXPECT_EQ(m[""].size(), 0u) << json(m[""]).dump(1);
      EXPECT_EQ(rename["result"]["changes"][a].size(), 1u);
      EXPECT_EQ(rename["result"]["changes"][root + "/b.rcl"].size(), bound - 1);
    } else {
      ASSERT_EQ(m[""].size(), 1u);
      EXPECT_EQ(m[""][0], json::parse(R"({"jsonrpc":"2.0","method":"window/showMessage","params":{
                   "type":2,"message":"References: only the first 10000 places are listed."}})"));
      EXPECT_EQ(rename["error"],
                json::parse(R"({"code":-32803,"message":"Not renamed: the name has more than )"
                            R"(10000 places, and a rename must change them all."})"));
    }
  }
}

}  // namespace
