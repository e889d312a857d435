#pragma once
// prefs.dbs as the tests see it: the default file's bytes and the records read back out of a file.
#include <cstdint>
#include <cstring>
#include <string>

namespace preferences_fixture {

inline std::string hex_to_bytes(const std::string& hex) {
  std::string out;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
    out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return out;
}

// The defaults: record 1 = 4.0, integers zero-padded to 8 bytes, reals as doubles.
inline const std::string default_file = hex_to_bytes(
    "00000000000010403901000000000000"
    "18000000000000000200000000000000"
    "01000000000000000100000000000000"
    "00000000000044400000000000006940"
    "0000000000004e400000000000000000"
    "00000000000000000200000000000000"
    "00000000000049400100000000000000"
    "000000000000f03f0500000000000000"
    "000000000070a7400000000000002440"
    "0100000000000000000000000000f03f"
    "00000000000024400000000000002440"
    "000000000000f03f000000000000f03f"
    "000000000000f03f");

// Record r (from 1) of a file, as a real or as the integer in its first four bytes.
inline double record_real(const std::string& file, int r) {
  double v;
  std::memcpy(&v, file.data() + 8 * (r - 1), 8);
  return v;
}
inline int record_int(const std::string& file, int r) {
  std::int32_t v;
  std::memcpy(&v, file.data() + 8 * (r - 1), 4);
  return v;
}

}  // namespace preferences_fixture
