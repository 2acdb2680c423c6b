// The base protocol: each message is "Content-Length: N\r\n", maybe other
// header lines, "\r\n", then N bytes of JSON.
#pragma once

#include <cstddef>
#include <string>

namespace lsp {

/// The largest message body the server reads; a longer one is skipped and
/// answered with an error.
constexpr size_t MAX_MESSAGE = 128u << 20;

/// Where the bytes come from: read(buffer, n) returns the bytes it put
/// there, 0 at the end of the input.
struct byte_source {
  virtual size_t read(char* buffer, size_t n) = 0;

 protected:
  ~byte_source() = default;
};

/// What reading one message gave.
enum read_status {
  MESSAGE,       // body holds the message
  END_OF_INPUT,  // the input ended between messages
  BAD_HEADER,    // a header without a usable Content-Length, skipped up to its blank line
  TOO_LARGE,     // the body was longer than MAX_MESSAGE, skipped
  TRUNCATED,     // the input ended inside a message
};

/// Reads messages from a source, keeping what it read ahead.
class message_reader {
 public:
  explicit message_reader(byte_source& source) : source_(source) {}
  /// Reads the next message into body.
  read_status next(std::string& body);

 private:
  bool fill();
  bool read_line(std::string& line);
  byte_source& source_;
  std::string pending_;
  size_t at_ = 0;
};

/// The message framed for writing.
std::string frame(const std::string& body);

}  // namespace lsp
