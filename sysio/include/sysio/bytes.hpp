#pragma once
// Little-endian loads and stores of binary file values; never struct copies (records place doubles
// at unaligned offsets).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sysio {

inline std::uint32_t load_le32(const std::byte* p) {
  return std::uint32_t(std::to_integer<std::uint8_t>(p[0])) | std::uint32_t(std::to_integer<std::uint8_t>(p[1])) << 8 |
         std::uint32_t(std::to_integer<std::uint8_t>(p[2])) << 16 |
         std::uint32_t(std::to_integer<std::uint8_t>(p[3])) << 24;
}
inline std::uint64_t load_le64(const std::byte* p) {
  return std::uint64_t(load_le32(p)) | std::uint64_t(load_le32(p + 4)) << 32;
}
inline void store_le32(std::byte* p, std::uint32_t v) {
  p[0] = std::byte(v & 0xFF);
  p[1] = std::byte((v >> 8) & 0xFF);
  p[2] = std::byte((v >> 16) & 0xFF);
  p[3] = std::byte((v >> 24) & 0xFF);
}
inline void store_le64(std::byte* p, std::uint64_t v) {
  store_le32(p, std::uint32_t(v));
  store_le32(p + 4, std::uint32_t(v >> 32));
}

inline std::int32_t load_i32(const std::byte* p) { return std::bit_cast<std::int32_t>(load_le32(p)); }
inline double load_f64(const std::byte* p) { return std::bit_cast<double>(load_le64(p)); }
inline void store_i32(std::byte* p, std::int32_t v) { store_le32(p, std::bit_cast<std::uint32_t>(v)); }
inline void store_f64(std::byte* p, double v) { store_le64(p, std::bit_cast<std::uint64_t>(v)); }

// A single-precision constant used in double code, e.g. rev > f32(3.129): the threshold is the
// float value widened, exactly as the single-precision code compares.
inline double f32(double c) { return static_cast<double>(static_cast<float>(c)); }

}  // namespace sysio
