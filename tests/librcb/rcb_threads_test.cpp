// One open RCB file queried from several threads at once, and threads that
// open files at once as their process's first opens (the process's key is
// drawn then): every thread gets every answer right (the thread sanitizer's
// build runs these too).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "handmade_rcb.h"
#include "rcb.h"
#include "run_program.h"

namespace {

using namespace rcbtest;

TEST(RcbThreads, ManyThreadsQueryOneFile) {
  constexpr int NAMES = 2000, THREADS = 8, ROUNDS = 20;
  std::vector<std::string> names;
  for (int i = 0; i < NAMES; i++) names.push_back("name_" + std::to_string(i));
  image img;
  img.names(RCB_DEBUG, {}).set(rcb_word_all(RCB_CHECK), 1).set(RCB_WORD_THRESHOLD, 42);
  std::string block;
  for (const std::string& name : names) block += name + '\0';
  img.set(rcb_word_count(RCB_DEBUG), NAMES)
      .set(rcb_word_bytes(RCB_DEBUG), static_cast<int32_t>(block.size()))
      .append(block);
  std::string bytes = img.bytes();
  rcb_file* f = nullptr;
  rcb_error err;
  ASSERT_EQ(rcb_load(bytes.data(), bytes.size(), "threads.rcb", &f, &err), RCB_OK) << err.message;

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < ROUNDS; round++) {
        for (int i = 0; i < NAMES; i++) {
          const std::string& name = names[(i + t * 97) % NAMES];
          std::string miss = name + "_";
          size_t length = 0;
          const char* nth = rcb_name(f, RCB_DEBUG, static_cast<size_t>(i), &length);
          if (rcb_enabled(f, RCB_DEBUG, name.data(), name.size()) != 1 ||
              rcb_enabled(f, RCB_DEBUG, miss.data(), miss.size()) != 0 ||
              rcb_enabled(f, RCB_TRACE, name.data(), name.size()) != 0 ||
              rcb_enabled(f, RCB_CHECK, miss.data(), miss.size()) != 1 ||
              std::string(nth, length) != names[i] || rcb_number(f, RCB_THRESHOLD) != 42)
            wrong++;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  rcb_close(f);
}

// CTest runs each test in a process of its own, so these opens are the
// process's first: the threads race to draw and publish its key.
TEST(RcbThreads, ThreadsOpenFilesAtOnceAsTheProcesssFirstOpens) {
  constexpr int THREADS = 8, OPENS = 50;
  testsupport::temp_dir dir;
  std::string path = dir.file("first.rcb");
  std::string bytes =
      image().names(RCB_PRECONDITION, {"deposit", "withdraw"}).names(RCB_DEBUG, {"scan"}).bytes();
  ASSERT_TRUE(testsupport::write_file(path, bytes));
  std::atomic<bool> go{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; t++) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < OPENS; i++) {
        rcb_file* f = nullptr;
        rcb_error err;
        int code = (t + i) % 2 == 0 ? rcb_open(path.c_str(), &f, &err)
                                    : rcb_load(bytes.data(), bytes.size(), "first.rcb", &f, &err);
        if (code != RCB_OK || rcb_enabled(f, RCB_PRECONDITION, "withdraw", 8) != 1 ||
            rcb_enabled(f, RCB_PRECONDITION, "scan", 4) != 0 ||
            rcb_enabled(f, RCB_DEBUG, "scan", 4) != 1)
          wrong++;
        rcb_close(f);
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
