// rcl-language-server: the Language Server Protocol for RCL files on
// standard input and output.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/retry.h"
#include "common/write_all.h"
#include "lsp/framing.h"
#include "lsp/server.h"
#include "velt_version.h"

namespace {

struct stdin_source : lsp::byte_source {
  size_t read(char* buffer, size_t n) override {
    const ssize_t got = velt::retry_on_eintr([&] { return ::read(0, buffer, n); });
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("rcl-language-server %s\n", VELT_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf(
          "Usage: rcl-language-server [--stdio]\n"
          "Speaks the Language Server Protocol for RCL files on standard input and output.\n");
      return 0;
    }
    // --stdio, which some clients pass, is what the server does anyway.
  }
  // A client that goes away must not kill the server in the middle of a reply.
  std::signal(SIGPIPE, SIG_IGN);
  stdin_source source;
  lsp::message_reader reader(source);
  lsp::server s;
  std::string body;
  std::vector<std::string> out;
  for (;;) {
    lsp::read_status status = reader.next(body);
    if (status == lsp::END_OF_INPUT || status == lsp::TRUNCATED) break;
    out.clear();
    if (status == lsp::MESSAGE)
      lsp::handle_message(s, std::move(body), out);
    else if (status == lsp::BAD_HEADER)
      out.push_back(lsp::error_reply(-32700, "a message header without a Content-Length"));
    else
      out.push_back(lsp::error_reply(-32600, "message larger than the server reads"));
    for (const std::string& message : out) {
      const std::string framed = lsp::frame(message);
      if (!velt::write_all(1, framed.data(), framed.size())) return 1;
    }
    if (s.exited) break;
  }
  return lsp::exit_status(s);
}
