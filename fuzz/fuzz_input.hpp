#pragma once
// Splitting a fuzz input: a few leading bytes choose what the target does, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}
  // The next byte, 0 once the input is used up.
  std::uint8_t byte() {
    if (bytes_.empty()) return 0;
    const std::uint8_t b = bytes_[0];
    bytes_ = bytes_.subspan(1);
    return b;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t{byte()} << (8 * k);
    return v;
  }
  double f64() {
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= std::uint64_t{byte()} << (8 * k);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  std::span<const std::uint8_t> rest() const { return bytes_; }
  std::string_view rest_text() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace fuzz
