// The fuzz target's seeds, every prefix of them and every single-byte change to a few bytes run
// through the fuzz entry: it aborts on a crash or on a round trip that changes the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "formats/remesh_control.hpp"
#include "sysio/atomic_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;

int run(const std::string& s) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

TEST(RemeshControlFuzz, SeedsPrefixesAndByteChanges) {
  int seeds = 0;
  for (const auto& e : fs::directory_iterator(FUZZ_SEEDS_DIR)) {
    std::string text;
    ASSERT_TRUE(sysio::read_file(e.path(), text, std::int64_t{1} << 30).ok()) << e.path();
    ++seeds;
    for (std::size_t n = 0; n <= text.size(); ++n) EXPECT_EQ(run(text.substr(0, n)), 0);
    for (std::size_t at = 256; at < text.size(); at += 7)
      for (char b : {'*', '-', ' ', '\n', 'x', '9', ',', '\t'}) {
        std::string changed = text;
        changed[at] = b;
        EXPECT_EQ(run(changed), 0);
      }
  }
  EXPECT_GE(seeds, 4);
  // The reset seed is a file as the remesh step writes it.
  std::string reset;
  ASSERT_TRUE(sysio::read_file(fs::path(FUZZ_SEEDS_DIR) / "reset.dat", reset, std::int64_t{1} << 30).ok());
  rc::Control c = rc::start_values();
  ASSERT_TRUE(rc::read_text(reset, c, rc::Precision::single));
  std::string again;
  ASSERT_TRUE(rc::encode(c, again));
  EXPECT_EQ(again, reset);
}

}  // namespace
