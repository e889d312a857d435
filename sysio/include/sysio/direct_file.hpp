#pragma once
// Direct-access files of 8-byte records without header or markers. Record k (1-based) occupies bytes
// 8(k-1) .. 8k-1. Integer: int32 LE in bytes 1-4, the writer adds 4 zero bytes, readers ignore them.
// Real: IEEE binary64 LE. A record is readable only when all 8 bytes exist (Short otherwise).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/io_status.hpp"
#include "sysio/unformatted.hpp"

namespace sysio {

// Byte offset of record k, or -1 when k < 1 or the offset would overflow.
std::int64_t direct_offset(std::int64_t k);

class DirectReader {  // pread-based
 public:
  DirectReader() = default;
  DirectReader(DirectReader&& o) noexcept;
  DirectReader& operator=(DirectReader&& o) noexcept;
  DirectReader(const DirectReader&) = delete;
  DirectReader& operator=(const DirectReader&) = delete;
  ~DirectReader();

  static IoStatus open(const std::filesystem::path& p, DirectReader& out);
  std::int64_t records() const { return size_ / 8; }
  RecStatus integer(std::int64_t k, std::int32_t& v);
  RecStatus real(std::int64_t k, double& v);
  RecStatus real(std::int64_t k, float& v);                   // narrowed (round to nearest)
  RecStatus reals(std::int64_t first, std::span<float> out);  // block: one pread
  RecStatus reals(std::int64_t first, std::span<double> out);
  RecStatus integers(std::int64_t first, std::span<std::int32_t> out);
  // The raw bytes of records first .. first + out.size() / 8 - 1 straight into `out` (one pread, no
  // copy), for readers that decode whole blocks themselves; out.size() must be a multiple of 8.
  RecStatus raw(std::int64_t first, std::span<std::byte> out);

 private:
  RecStatus fetch(std::int64_t first, std::size_t count);
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::vector<std::byte> buf_;
};

class DirectWriter {  // in memory; records never set are zero; commit replaces the file whole
 public:
  void set_integer(std::int64_t k, std::int32_t v);
  void set_real(std::int64_t k, double v);
  void set_reals(std::int64_t first, std::span<const float> v);  // widened exactly
  void set_reals(std::int64_t first, std::span<const double> v);
  void set_integers(std::int64_t first, std::span<const std::int32_t> v);
  std::int64_t records() const { return std::int64_t(bytes_.size() / 8); }
  const std::vector<std::byte>& bytes() const { return bytes_; }
  IoStatus commit(const std::filesystem::path& target, WriteMode mode = WriteMode::Replace);

 private:
  std::byte* slot(std::int64_t k, std::size_t count);
  std::vector<std::byte> bytes_;
};

}  // namespace sysio
