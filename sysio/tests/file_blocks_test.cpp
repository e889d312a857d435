// Reading a file a block at a time: any block size, any first read, both ways of reading, give the
// file's bytes exactly, once, with the end seen where the file ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sysio/atomic_file.hpp"
#include "sysio/file_blocks.hpp"

namespace {

namespace fs = std::filesystem;
using sysio::FileBlocks;
using sysio::IoKind;

class FileBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = fs::temp_directory_path() / ("sysio_blocks_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Every byte value, line ends of both kinds and zeros, at places no block size lines up with.
    for (int i = 0; i < 131; ++i) bytes += char((i * 37 + 11) % 256);
    bytes += "line\r\nnext\n\0\0end";
    bytes += std::string(1, '\0');
    ASSERT_TRUE(sysio::write_file_atomically(path, std::string_view(bytes)).ok());
  }
  void TearDown() override { fs::remove(path); }
  fs::path path;
  std::string bytes;
};

// A first read of `first` bytes, then blocks of `n` to the end, by append or by read_into.
std::string read_all(FileBlocks& f, std::size_t first, std::size_t n, bool into) {
  std::string out;
  auto take = [&](std::size_t k) {
    if (!into) {
      EXPECT_TRUE(f.append(out, k).ok());
      return;
    }
    std::string room(k + 1, '#');
    std::size_t got = 99;
    EXPECT_TRUE(f.read_into(room.data(), k, got).ok());
    EXPECT_LE(got, k);
    EXPECT_EQ(room[k], '#');  // nothing past the room given
    out.append(room.data(), got);
  };
  take(first);
  for (int guard = 0; !f.at_end() && guard < 100000; ++guard) take(n);
  return out;
}

TEST_F(FileBlocksTest, EveryBlockSizeAndFirstReadGiveTheFileExactly) {
  for (bool into : {false, true})
    for (std::size_t n = 1; n <= bytes.size() + 2; ++n)
      for (std::size_t first : {std::size_t(0), std::size_t(1), n - 1, n + 1, bytes.size() - 1, bytes.size(),
                                bytes.size() + 1}) {
        SCOPED_TRACE("into " + std::to_string(into) + ", first " + std::to_string(first) + ", n " +
                     std::to_string(n));
        FileBlocks f;
        ASSERT_TRUE(f.open(path, std::int64_t(bytes.size())).ok());
        EXPECT_EQ(f.size_at_open(), std::int64_t(bytes.size()));
        ASSERT_EQ(read_all(f, first, n, into), bytes);
        EXPECT_TRUE(f.at_end());
        // Nothing more after the end; then the same bytes again from the first one.
        std::string more;
        EXPECT_TRUE(f.append(more, n).ok());
        EXPECT_TRUE(more.empty());
        ASSERT_TRUE(f.rewind().ok());
        EXPECT_FALSE(f.at_end());
        EXPECT_EQ(read_all(f, first % (n + 1), n, !into), bytes);
      }
}

// The end is seen on the read that finds no more bytes: a read that stops exactly at the last byte
// leaves it unseen, and the next read gives nothing and sees it.
TEST_F(FileBlocksTest, TheEndIsSeenByTheReadThatFindsNothing) {
  FileBlocks f;
  ASSERT_TRUE(f.open(path, std::int64_t(bytes.size())).ok());
  std::string out;
  ASSERT_TRUE(f.append(out, bytes.size() - 1).ok());
  EXPECT_FALSE(f.at_end());
  ASSERT_TRUE(f.append(out, 1).ok());
  EXPECT_EQ(out, bytes);
  ASSERT_TRUE(f.append(out, 1).ok());
  EXPECT_EQ(out, bytes);
  EXPECT_TRUE(f.at_end());
}

TEST_F(FileBlocksTest, LimitsAtOpenAndWhileReading) {
  FileBlocks f;
  EXPECT_EQ(f.open(path, std::int64_t(bytes.size()) - 1).kind, IoKind::TooLarge);
  EXPECT_EQ(f.open(path.string() + ".none", 100).kind, IoKind::NotFound);
  std::string out;
  EXPECT_FALSE(f.append(out, 4).ok());  // not open
  EXPECT_TRUE(out.empty());
  // A file that grows past the limit while it is read: the bytes read come with TooLarge.
  ASSERT_TRUE(f.open(path, std::int64_t(bytes.size())).ok());
  std::ofstream(path, std::ios::binary | std::ios::app) << "grown";
  sysio::IoStatus st;
  for (int guard = 0; st.ok() && !f.at_end() && guard < 1000; ++guard) st = f.append(out, 7);
  EXPECT_EQ(st.kind, IoKind::TooLarge);
  EXPECT_EQ(out.substr(0, bytes.size()), bytes);
  EXPECT_GT(out.size(), bytes.size());
}

}  // namespace
