// The initial result file: 8-byte little-endian records of the mesh, every result zero.
#include "formats/initial_result_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

namespace irf = formats::initial_result_file;

// Encodes the content; a refusal is a non-fatal failure and the bytes are returned as encode left
// them.
std::vector<std::byte> bytes_of(const irf::Content& c) {
  std::vector<std::byte> out;
  EXPECT_TRUE(irf::encode(c, out).ok());
  return out;
}

// Record k (1-based) as stored: eight bytes.
std::vector<unsigned char> record(const std::vector<std::byte>& b, std::int64_t k) {
  // Record k starts at byte 8 * (k - 1); record 37, for example, starts at byte 288.
  std::vector<unsigned char> r(8);
  std::memcpy(r.data(), b.data() + 8 * (k - 1), 8);
  return r;
}

// A 32-bit value in the low four bytes, least significant first, with four zero bytes after it; 8
// becomes 08 00 00 00 00 00 00 00.
std::vector<unsigned char> le_int(std::uint32_t v) {
  return {static_cast<unsigned char>(v),
          static_cast<unsigned char>(v >> 8),
          static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 24),
          0,
          0,
          0,
          0};
}

// The double's bit pattern is split by shifts, so the byte order is little-endian whatever the
// host order is.
std::vector<unsigned char> le_real(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  std::vector<unsigned char> r(8);
  for (int i = 0; i < 8; ++i) r[std::size_t(i)] = static_cast<unsigned char>(u >> (8 * i));
  return r;
}

TEST(InitialResultFile, EmptyModelIs592BytesOfHeaderAndZeros) {
  const std::vector<std::byte> b = bytes_of({});
  // 592 bytes is 74 records, and for an empty mesh all of them are header.
  ASSERT_EQ(b.size(), 592u);
  std::vector<unsigned char> want(592, 0);
  const unsigned char revision[8] = {0, 0, 0, 0, 0, 0, 0x10, 0x40};  // 4.0
  std::memcpy(want.data(), revision, 8);
  // Byte 8 * 36 is the first byte of record 37, the low byte of its integer.
  want[8 * 36] = 1;  // record 37: one value per node group beyond four
  EXPECT_EQ(std::memcmp(b.data(), want.data(), 592), 0);
}

TEST(InitialResultFile, OneElementPutsTheMeshAtItsRecords) {
  std::vector<float> xyz(24);
  for (int i = 0; i < 24; ++i) xyz[std::size_t(i)] = 0.1f * float(i + 1) - 1.0f;
  const std::vector<std::int32_t> conn = {8, 7, 6, 5, 4, 3, 2, 1};
  const std::vector<std::int32_t> objects = {7};
  // The fields are nodes, elements, coordinates, connectivity and object numbers, in that order.
  irf::Content c{8, 1, xyz, conn, objects};
  const std::vector<std::byte> b = bytes_of(c);
  // One element with eight nodes grows the file to 419 records.
  ASSERT_EQ(b.size(), 8u * 419);
  EXPECT_EQ(record(b, 1), le_real(4.0));
  EXPECT_EQ(record(b, 30), le_int(8));
  EXPECT_EQ(record(b, 31), le_int(1));
  EXPECT_EQ(record(b, 37), le_int(1));
  for (int k = 1; k <= 8; ++k)
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(record(b, 55 + 3 * k + a), le_real(double(xyz[std::size_t(3 * (k - 1) + a)]))) << k << " " << a;
  // Connectivity fills records 82 to 89 in the order given, so the reversed list reads 8 down to
  // 1.
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(record(b, 81 + p), le_int(std::uint32_t(9 - p)));
  EXPECT_EQ(record(b, 90), le_int(7));
  // Everything else is zero: header records 2 to 29, 32 to 36, 38 to 57, and every record behind
  // the object number (the first node group starts at 364).
  const std::vector<unsigned char> zero(8, 0);
  // The loop starts at record 2 because record 1 holds the revision checked above.
  for (std::int64_t k = 2; k <= 419; ++k) {
    const bool set = k == 30 || k == 31 || k == 37 || (k >= 58 && k <= 90);
    if (!set) {
      EXPECT_EQ(record(b, k), zero) << k;
    }
  }
}

TEST(InitialResultFile, NamedAfterTheModelFileAndRefusesShortArrays) {
  EXPECT_EQ(irf::path_for_model("/w/case1.dat"), "/w/case1_initial.r3d");
  EXPECT_EQ(irf::path_for_model("/w/case1.dat   "), "/w/case1_initial.r3d");
  // The dot in the folder name "/w.x" is not taken as an extension, so "_initial.r3d" is simply
  // appended.
  EXPECT_EQ(irf::path_for_model("/w.x/case1"), "/w.x/case1_initial.r3d");
  std::vector<float> xyz(23);
  std::vector<std::int32_t> conn(8), objects(1);
  std::vector<std::byte> out;
  // 23 coordinates for 8 nodes is one short of 3 * 8 = 24, and a negative node count is refused as
  // damaged too.
  EXPECT_EQ(irf::encode({8, 1, xyz, conn, objects}, out).status, formats::Status::damaged);
  EXPECT_EQ(irf::encode({-1, 0, {}, {}, {}}, out).status, formats::Status::damaged);
}

}  // namespace
