// The RCB reader on well-formed images: the settings it leaves, and that no
// damaged image is taken for something veltc would not have written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rcb_reader.h"
#include "rcb_writer.h"
#include "rcbdump_image.h"
#include "render_settings.h"
#include "run_program.h"

namespace {

using namespace rcbtest;

// Reads bytes from a heap block of exactly their size, so that a read past the
// end is caught by the address sanitizer.
bool read_exact(const std::string& bytes, veltc::settings& s, std::string& why) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  return rcbdump::read_rcb(block.get(), bytes.size(), s, why);
}

struct read_case {
  const char* what;
  std::string bytes;
  std::string settings;  // rendered by render_settings
};

TEST(RcbdumpReader, ReadsTheHeaderWordsAndBlocksInPlace) {
  const read_case cases[] = {
      {"an empty RCL file's image", image().bytes(), ""},
      {"a debug list of two names", image().names(L_DB, {"alpha", "beta"}).bytes(),
       "db=[alpha,beta]"},
      {"one name in each list, blocks in list order",
       image()
           .names(L_PRE, {"n0"})
           .names(L_POST, {"n1"})
           .names(L_INV, {"n2"})
           .names(L_LINV, {"n3"})
           .names(L_LVAR, {"n4"})
           .names(L_DB, {"n5"})
           .names(L_CHK, {"n6"})
           .names(L_TRACE, {"n7"})
           .names(L_KEY, {"n8"})
           .bytes(),
       "pre=[n0] post=[n1] inv=[n2] linv=[n3] lvar=[n4] db=[n5] chk=[n6] trace=[n7] key=[n8]"},
      {"all-flags and every scalar",
       image()
           .set(w_all(L_POST), 1)
           .set(w_all(L_KEY), 1)
           .set(W_THRESHOLD, 100)
           .set(W_HANDLES, 20)
           .set(W_CACHE, 4096)
           .set(W_COLLECT, 0)
           .set(W_SYSVAL, 1)
           .bytes(),
       "post=all key=all threshold=100 handles=20 cache=4096 collect=0 sysval=1"},
      {"the extreme numbers", image().set(W_THRESHOLD, 0).set(W_CACHE, 2147483647).bytes(),
       "threshold=0 cache=2147483647"},
      {"names at the edges of what RCL can write",
       image()
           .names(L_CHK, {"", std::string(63, 'x'), "Tab\there", "l\nf", "\xff\x80", "a b"})
           .bytes(),
       "chk=[," + std::string(63, 'x') + ",Tab\there,l\nf,\xff\x80,a b]"},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.what);
    veltc::settings s;
    veltc::add(s.lists[L_DB], "left over");  // the reader starts from empty settings
    s.lists[L_PRE].all = 1;
    std::string why;
    ASSERT_TRUE(read_exact(c.bytes, s, why)) << why;
    EXPECT_EQ(testsupport::render_settings(s), c.settings);
  }
}

// A prefix of a good image, and any one byte changed: the reader either refuses
// it or reads settings that veltc writes back as exactly those bytes.
TEST(RcbdumpReader, TakesNoDamagedImageForAnother) {
  veltc::settings start;
  veltc::start_run(start);
  for (const char* name : {"p", "q"}) veltc::add(start.lists[L_PRE], name);
  for (const char* name : {"alpha", "beta", ""}) veltc::add(start.lists[L_DB], name);
  veltc::add(start.lists[L_KEY], "k");
  start.lists[L_CHK].all = 1;
  std::vector<uint8_t> written = veltc::rcb_image(start);
  std::string good(written.begin(), written.end());

  for (size_t n = 0; n < good.size(); n++) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    veltc::settings s;
    std::string why;
    EXPECT_FALSE(read_exact(good.substr(0, n), s, why));
    EXPECT_NE(why, "");
  }
  for (size_t at = 0; at < good.size(); at++) {
    for (int value : {0x00, 0x01, 0x02, 0x22, 0x7f, 0x80, 0xff}) {
      std::string bad = good;
      bad[at] = static_cast<char>(value);
      SCOPED_TRACE("byte " + std::to_string(at) + " set to " + std::to_string(value));
      veltc::settings s;
      std::string why;
      if (read_exact(bad, s, why)) {
        std::vector<uint8_t> again = veltc::rcb_image(s);
        EXPECT_EQ(std::string(again.begin(), again.end()), bad) << testsupport::hex_dump(bad);
      } else {
        EXPECT_NE(why, "");
      }
    }
  }
}

}  // namespace
