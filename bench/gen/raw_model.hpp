#pragma once
// A model as raw little-endian arrays beside a small JSON header, for the Python anchors that load it
// into other libraries with numpy: <base>.json names the arrays, each in <base>.<array>.bin.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bench_gen {

struct RawArray {
  std::string name;   // coordinates, connectivity, objects, faces, face_elements, field
  std::string dtype;  // numpy's name: "<f4" or "<i4"
  int columns = 1;    // values per row
  std::span<const std::byte> bytes;
};

inline RawArray raw_array(std::string name, std::span<const float> v, int columns) {
  return {std::move(name), "<f4", columns, std::as_bytes(v)};
}
inline RawArray raw_array(std::string name, std::span<const std::int32_t> v, int columns) {
  return {std::move(name), "<i4", columns, std::as_bytes(v)};
}

// Writes <base>.json with `extra` (JSON members without braces, may be empty) and the arrays. The host
// is little-endian, as every machine the program runs on. Returns false when a file cannot be written.
bool write_raw_model(const std::string& base, std::span<const RawArray> arrays, const std::string& extra);

}  // namespace bench_gen
