#pragma once
// Fixed-width texts: column fields of text lines and blank-padded CHARACTER(N) fields of binary
// records. In memory such a value is a std::string without its trailing blanks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sysio/fields.hpp"

namespace sysio {

// Columns first..last (1-based, inclusive) of a line padded with blanks (missing columns are blanks).
std::string column(std::string_view line, std::size_t first, std::size_t last);

enum class FieldStatus { Ok, Blank, Bad };
// Blanks around the number are ignored; an all-blank field is Blank (the caller keeps its default);
// anything else must be exactly one number or it is Bad (embedded blanks are refused).
FieldStatus parse_int_field(std::string_view field, std::int32_t& v);
FieldStatus parse_real_field(std::string_view field, float& v);
FieldStatus parse_real_field(std::string_view field, double& v);

// Trailing blanks and NULs removed.
std::string decode_fixed(std::span<const std::byte> raw);

template <std::size_t N>
class FixedText {  // a blank-padded CHARACTER(N) field of a binary record
 public:
  static std::optional<FixedText> from(std::string_view s) {
    if (s.size() > N || s.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    FixedText t;
    for (std::size_t k = 0; k < N; ++k) t.raw_[k] = std::byte(k < s.size() ? s[k] : ' ');
    return t;
  }
  static std::string decode(std::span<const std::byte, N> raw) { return decode_fixed(raw); }
  std::span<const std::byte, N> bytes() const { return std::span<const std::byte, N>(raw_); }
  std::string str() const { return decode_fixed(raw_); }

 private:
  std::array<std::byte, N> raw_{};
};

}  // namespace sysio
