// Unformatted sequential records and 8-byte direct-access records, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/direct_file.hpp"
#include "sysio/unformatted.hpp"

namespace {

namespace fs = std::filesystem;
using sysio::RecStatus;

// Turns each byte into two lowercase hex digits, high half first, so a mismatch shows up as
// readable text in the failure message; for example the byte 'a' (97) gives "61".
std::string hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string h;
  for (unsigned char c : s) {
    h += d[c >> 4];
    h += d[c & 15];
  }
  return h;
}

// Undoes hex by reading two digits at a time; a lone final digit is dropped because the loop needs
// k + 1 < size, and std::stoi throws on a pair that is not hex.
std::string bytes_from_hex(std::string_view h) {
  std::string s;
  for (std::size_t k = 0; k + 1 < h.size(); k += 2) s += char(std::stoi(std::string(h.substr(k, 2)), nullptr, 16));
  return s;
}

// Uses one folder per process under the system temp folder, so concurrent runs do not share files;
// each test deletes the whole folder through parent_path() when it is done.
fs::path temp_file(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("sysio_bin_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

// Three records are written, the last with no payload; text("ab", 4) fills a field four bytes
// wide. The whole buffer is compared, so a record marker that is missing or misplaced fails the
// test.
TEST(Unformatted, WriterBytesMatchHandWrittenRecords) {
  sysio::UnfWriter w;
  w.i32(3).f64(1.5).text("ab", 4);
  w.end_record();
  w.i32(-1);
  w.end_record();
  w.end_record();  // an empty record
  EXPECT_EQ(hex(w.bytes()),
            "10000000"
            "03000000"
            "000000000000f83f"
            "61622020"
            "10000000"
            "04000000"
            "ffffffff"
            "04000000"
            "00000000"
            "00000000");
}

// Fields are read in the order they were written; a read past the payload gives Short, and next()
// moves to the following record whether or not the current one was read to its end.
TEST(Unformatted, ReaderStatuses) {
  sysio::UnfWriter w;
  w.i32(7).f64(-2.25).text("Steel", 8);
  w.end_record();
  w.i32(1).i32(2);
  w.end_record();
  sysio::UnfReader r(w.bytes());
  sysio::UnfRecord rec;
  ASSERT_EQ(r.next(rec), RecStatus::Ok);
  std::int32_t n = 0;
  double x = 0;
  std::string name;
  EXPECT_EQ(rec.i32(n), RecStatus::Ok);
  EXPECT_EQ(rec.f64(x), RecStatus::Ok);
  EXPECT_EQ(rec.text(name, 8), RecStatus::Ok);
  EXPECT_EQ(n, 7);
  EXPECT_EQ(x, -2.25);
  EXPECT_EQ(name, "Steel");
  EXPECT_EQ(rec.i32(n), RecStatus::Short);  // asking more than the payload holds
  ASSERT_EQ(r.next(rec), RecStatus::Ok);    // a longer record: the rest is skipped
  EXPECT_EQ(rec.i32(n), RecStatus::Ok);
  // The second record holds two i32 values and only one has been read, so 4 payload bytes remain.
  EXPECT_EQ(rec.left(), 4u);
  EXPECT_EQ(r.next(rec), RecStatus::Eof);

  struct C {
    const char* name;
    std::string bytes;
  } corrupt[] = {
      {"partial marker", bytes_from_hex("0400")},
      {"negative length", bytes_from_hex("ffffffff00000000ffffffff")},
      {"length past the end", bytes_from_hex("0800000001000000")},
      {"huge length", bytes_from_hex("ffffff7f01020304")},
      {"trailing marker differs", bytes_from_hex("040000000100000005000000")},
      {"truncated trailing marker", bytes_from_hex("04000000010000000400")},
      {"a text file", "  1.0 Material database\r\n"},
  };
  // Each malformed buffer must give Corrupt on its first next(), never Eof or Short. The last case
  // shows that a formatted text file read as unformatted is caught as well; c.name labels the case
  // that fails.
  for (const C& c : corrupt) {
    sysio::UnfReader bad(c.bytes);
    EXPECT_EQ(bad.next(rec), RecStatus::Corrupt) << c.name;
  }
}

TEST(Unformatted, FileRoundTrip) {
  fs::path p = temp_file("db.dbs");
  sysio::UnfWriter w;
  w.f64(3.2).end_record();
  ASSERT_TRUE(w.commit(p).ok());
  sysio::UnfReader r;
  ASSERT_TRUE(sysio::UnfReader::open(p, r, std::int64_t{1} << 30).ok());
  sysio::UnfRecord rec;
  double v = 0;
  ASSERT_EQ(r.next(rec), RecStatus::Ok);
  EXPECT_EQ(rec.f64(v), RecStatus::Ok);
  // f64 stores the full double, so 3.2 comes back bit for bit and an exact comparison is valid.
  EXPECT_EQ(v, 3.2);
  fs::remove_all(p.parent_path());
}

// Record n lies at byte (n-1)*8, so setting record 74 gives 74 records and 74*8 = 592 bytes, even
// though records 8 to 73 are never set.
TEST(Direct, WriterLayoutAndReaderBlocks) {
  sysio::DirectWriter w;
  w.set_integer(1, 5);
  w.set_real(2, 293.0);
  const float xyz[3] = {1.5f, -0.1f, 3.0f};
  // A block call fills consecutive records from the first index: xyz goes to records 3 to 5 and
  // conn goes to records 6 and 7.
  w.set_reals(3, xyz);
  const std::int32_t conn[2] = {-1, 70000};
  w.set_integers(6, conn);
  w.set_real(74, 0.0);
  EXPECT_EQ(w.records(), 74);
  EXPECT_EQ(w.bytes().size(), 592u);
  std::string raw(reinterpret_cast<const char*>(w.bytes().data()), 16);
  EXPECT_EQ(hex(raw),
            "0500000000000000"
            "0000000000507240");

  fs::path p = temp_file("step.r3d");
  ASSERT_TRUE(w.commit(p).ok());
  EXPECT_EQ(fs::file_size(p), 592u);
  sysio::DirectReader r;
  ASSERT_TRUE(sysio::DirectReader::open(p, r).ok());
  EXPECT_EQ(r.records(), 74);
  std::int32_t k = 0;
  EXPECT_EQ(r.integer(1, k), RecStatus::Ok);
  EXPECT_EQ(k, 5);
  double d = 0;
  EXPECT_EQ(r.real(2, d), RecStatus::Ok);
  EXPECT_EQ(d, 293.0);
  std::vector<float> f(3);
  EXPECT_EQ(r.reals(3, f), RecStatus::Ok);
  EXPECT_EQ(f[1], -0.1f);  // widened exactly, narrowed back
  std::vector<double> dd(3);
  EXPECT_EQ(r.reals(3, dd), RecStatus::Ok);
  for (int j = 0; j < 3; ++j) {
    double one = 0;
    r.real(3 + j, one);
    EXPECT_EQ(dd[j], one);  // block reads equal single reads
  }
  std::vector<std::int32_t> c(2);
  EXPECT_EQ(r.integers(6, c), RecStatus::Ok);
  EXPECT_EQ(c[1], 70000);
  // Record 75 is past the end. A block of three starting at record 73 needs records 73 to 75, so
  // it is Short as a whole. Index 0 and int64 max are refused without a fault in the offset
  // arithmetic.
  EXPECT_EQ(r.real(75, d), RecStatus::Short);
  EXPECT_EQ(r.reals(73, dd), RecStatus::Short);
  EXPECT_EQ(r.integer(0, k), RecStatus::Short);
  EXPECT_EQ(r.integer(std::numeric_limits<std::int64_t>::max(), k), RecStatus::Short);

  // A partial last record is not readable; a rewrite replaces the file whole, never extends it.
  ASSERT_TRUE(sysio::write_file_atomically(p, std::string(20, '\0')).ok());
  // 20 bytes hold two whole 8-byte records plus 4 extra bytes, so records() counts 2 and record 3
  // is Short.
  ASSERT_TRUE(sysio::DirectReader::open(p, r).ok());
  EXPECT_EQ(r.records(), 2);
  EXPECT_EQ(r.real(3, d), RecStatus::Short);
  sysio::DirectWriter small;
  small.set_integer(1, 1);
  // A one-record writer leaves a file of exactly 8 bytes, which proves the earlier 20 bytes do not
  // survive the commit.
  ASSERT_TRUE(small.commit(p).ok());
  EXPECT_EQ(fs::file_size(p), 8u);
  fs::remove_all(p.parent_path());
}

// The offset is (n-1)*8 for n >= 1. For example 3000000001 gives 3000000000*8 = 24000000000, which
// is beyond 32 bits. Zero, negative values and any n whose product would overflow int64 give -1;
// max/8 + 1 is the largest index accepted.
TEST(Direct, OffsetArithmetic) {
  EXPECT_EQ(sysio::direct_offset(1), 0);
  EXPECT_EQ(sysio::direct_offset(3000000001LL), 24000000000LL);
  EXPECT_EQ(sysio::direct_offset(0), -1);
  EXPECT_EQ(sysio::direct_offset(-5), -1);
  EXPECT_EQ(sysio::direct_offset(std::numeric_limits<std::int64_t>::max()), -1);
  EXPECT_EQ(sysio::direct_offset(std::numeric_limits<std::int64_t>::max() / 8 + 1),
            std::numeric_limits<std::int64_t>::max() / 8 * 8);
}

}  // namespace
