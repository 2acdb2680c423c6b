// librcb for C++17 and later: the C API of rcb.h behind a file handle that
// closes itself and queries that take and give std::string_view. Header
// only: nothing here is compiled into the library, and a program links
// rcb::rcb (or -lrcb) as a C program does.
//
//   rcb::opened result = rcb::open("app.rcb");
//   if (!result) {
//     std::cerr << result.message() << '\n';  // "app.rcb: the magic number is ..."
//     return 1;
//   }
//   rcb::file file = result.take();
//   if (file.enabled(RCB_PRECONDITION, "deposit")) { ... }
//   for (std::string_view name : file.names(RCB_DEBUG)) { ... }
//   std::optional<std::int32_t> threshold = file.number(RCB_THRESHOLD);  // empty: not set
//
// Nothing throws: a failure to open is a result that says so, with the
// library's code and message, and every result is [[nodiscard]]. The error
// record is held by value, so that reporting a failure needs no memory that
// could run out.
#ifndef RCB_HPP
#define RCB_HPP

// Under an earlier standard, this one message and nothing of the header.
#if __cplusplus < 201703L
#error "rcb.hpp needs C++17"
#else

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rcb.h"

namespace rcb {

class opened;
class name_range;

/// An open RCB file, or none (after a move, or a failed open). Move-only;
/// closes the file when destroyed. Queries on no file read as an empty list,
/// a number not set and a switch off, as the C functions do on a null file.
class file {
 public:
  file() noexcept = default;
  file(file&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  file& operator=(file&& other) noexcept {
    if (this != &other) {
      rcb_close(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  ~file() { rcb_close(handle_); }

  /// True when this holds an open file.
  [[nodiscard]] explicit operator bool() const noexcept { return handle_ != nullptr; }

  /// The C handle, for calls of rcb.h; still owned by this file.
  [[nodiscard]] const rcb_file* get() const noexcept { return handle_; }

  /// True when list stands for every name.
  [[nodiscard]] bool all(rcb_list list) const noexcept { return rcb_all(handle_, list) != 0; }

  /// How many names list holds (0 for a list that is "all").
  [[nodiscard]] std::size_t count(rcb_list list) const noexcept { return rcb_count(handle_, list); }

  /// The i-th name of list, in file order; empty when i >= count(list). The
  /// text lives as long as the file stays open.
  [[nodiscard]] std::string_view name(rcb_list list, std::size_t i) const noexcept {
    std::size_t length = 0;
    const char* text = rcb_name(handle_, list, i, &length);
    return text ? std::string_view(text, length) : std::string_view();
  }

  /// The names of list, in file order, as string_views into the file.
  [[nodiscard]] name_range names(rcb_list list) const noexcept;

  /// True when list is "all" or holds exactly the bytes of name (compared
  /// byte for byte: case matters).
  [[nodiscard]] bool enabled(rcb_list list, std::string_view name) const noexcept {
    return rcb_enabled(handle_, list, name.data(), name.size()) != 0;
  }

  /// The number, 0 to 2147483647, or nothing when the RCL file did not set it.
  [[nodiscard]] std::optional<std::int32_t> number(enum rcb_number which) const noexcept {
    std::int32_t value = rcb_number(handle_, which);
    return value < 0 ? std::nullopt : std::optional<std::int32_t>(value);
  }

  /// True when the switch is on.
  [[nodiscard]] bool on(enum rcb_switch which) const noexcept {
    return rcb_switch(handle_, which) != 0;
  }

 private:
  friend class opened;
  explicit file(rcb_file* handle) noexcept : handle_(handle) {}
  rcb_file* handle_ = nullptr;
};

/// The names of one list: a forward range of string_view, valid while its
/// file stays open.
class name_range {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    iterator() noexcept = default;
    [[nodiscard]] std::string_view operator*() const noexcept {
      std::size_t length = 0;
      const char* text = rcb_name(file_, list_, i_, &length);
      return text ? std::string_view(text, length) : std::string_view();
    }
    iterator& operator++() noexcept {
      ++i_;
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++i_;
      return before;
    }
    [[nodiscard]] friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.i_ == b.i_;
    }
    [[nodiscard]] friend bool operator!=(const iterator& a, const iterator& b) noexcept {
      return a.i_ != b.i_;
    }

   private:
    friend class name_range;
    iterator(const rcb_file* f, rcb_list list, std::size_t i) noexcept
        : file_(f), list_(list), i_(i) {}
    const rcb_file* file_ = nullptr;
    rcb_list list_ = RCB_PRECONDITION;
    std::size_t i_ = 0;
  };

  name_range(const rcb_file* f, rcb_list list) noexcept : file_(f), list_(list) {}
  [[nodiscard]] iterator begin() const noexcept { return iterator(file_, list_, 0); }
  [[nodiscard]] iterator end() const noexcept {
    return iterator(file_, list_, rcb_count(file_, list_));
  }
  [[nodiscard]] std::size_t size() const noexcept { return rcb_count(file_, list_); }
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }

 private:
  const rcb_file* file_;
  rcb_list list_;
};

inline name_range file::names(rcb_list list) const noexcept { return name_range(handle_, list); }

/// What an open gives: the open file, or the library's code and message.
class [[nodiscard]] opened {
 public:
  /// True when the file was opened.
  [[nodiscard]] bool ok() const noexcept { return error_.code == RCB_OK; }
  [[nodiscard]] explicit operator bool() const noexcept { return ok(); }

  /// RCB_OK, or the enum rcb_code of the failure.
  [[nodiscard]] int code() const noexcept { return error_.code; }

  /// errno of a failed system call (RCB_ERROR_SYSTEM), else 0.
  [[nodiscard]] int system_errno() const noexcept { return error_.system_errno; }

  /// One line naming the file and the fault; empty on success.
  [[nodiscard]] std::string_view message() const noexcept { return error_.message; }

  /// Moves the open file out (no file after a failure, or a second take).
  [[nodiscard]] file take() noexcept { return std::move(file_); }

  friend opened open(const char* path) noexcept;
  friend opened open_fd(int fd, const char* name) noexcept;
  friend opened load(const void* bytes, std::size_t size, const char* name) noexcept;

 private:
  opened() noexcept = default;
  void hold(rcb_file* handle) noexcept { file_ = file(handle); }
  file file_;
  rcb_error error_{};
};

/// Opens and checks the RCB file at path (see rcb_open).
[[nodiscard]] inline opened open(const char* path) noexcept {
  opened result;
  rcb_file* handle = nullptr;
  if (rcb_open(path, &handle, &result.error_) == RCB_OK) result.hold(handle);
  return result;
}

[[nodiscard]] inline opened open(const std::string& path) noexcept { return open(path.c_str()); }

/// Reads the RCB file from the open descriptor fd, which stays open; name
/// names it in messages (see rcb_open_fd).
[[nodiscard]] inline opened open_fd(int fd, const char* name) noexcept {
  opened result;
  rcb_file* handle = nullptr;
  if (rcb_open_fd(fd, name, &handle, &result.error_) == RCB_OK) result.hold(handle);
  return result;
}

/// Checks size bytes at bytes as an RCB file, and copies them (see rcb_load).
[[nodiscard]] inline opened load(const void* bytes, std::size_t size, const char* name) noexcept {
  opened result;
  rcb_file* handle = nullptr;
  if (rcb_load(bytes, size, name, &handle, &result.error_) == RCB_OK) result.hold(handle);
  return result;
}

/// The version of the library loaded ("1.4"); RCB_VERSION is the header's.
[[nodiscard]] inline std::string_view version() noexcept { return rcb_version(); }

}  // namespace rcb

#endif  // C++17
#endif
