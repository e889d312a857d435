// The numbers of bulk-data fields: the literal readers (trim, then the standard library's correctly
// rounding parsers) and the fast ones the reader uses, which take the common plain forms themselves
// and hand everything else to the literal ones, so that both give the same values bit for bit.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace formats::bulk_data::detail {

inline bool is_field_blank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_field_blank(s[b])) ++b;
  while (e > b && is_field_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// An integer with an optional sign; a blank field is 0.
inline bool literal_integer(std::string_view f, std::int64_t& v) {
  f = trim(f);
  if (f.empty()) {
    v = 0;
    return true;
  }
  if (f.front() == '+') f.remove_prefix(1);
  if (f.empty() || f.front() == '+') return false;
  const auto r = std::from_chars(f.data(), f.data() + f.size(), v);
  return r.ec == std::errc{} && r.ptr == f.data() + f.size();
}

// A decimal real: sign, digits with an optional point, then an exponent with E, e, D or d, or only
// its sign (the short form 1.5-3). At least one digit before the exponent. A blank field is 0.
inline bool literal_real(std::string_view f, float& v) {
  f = trim(f);
  if (f.empty()) {
    v = 0.0f;
    return true;
  }
  char buf[64];
  if (f.size() + 2 > sizeof buf) return false;
  std::size_t n = 0, i = 0;
  if (f[i] == '+' || f[i] == '-') buf[n++] = f[i++];
  std::size_t digits = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') buf[n++] = f[i++], ++digits;
  if (i < f.size() && f[i] == '.') {
    buf[n++] = f[i++];
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') buf[n++] = f[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < f.size()) {
    const char c = f[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    buf[n++] = 'e';
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) buf[n++] = f[i++];
    std::size_t exp_digits = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') buf[n++] = f[i++], ++exp_digits;
    if (exp_digits == 0 || i != f.size()) return false;
  }
  const char* first = buf[0] == '+' ? buf + 1 : buf;
  const auto r = std::from_chars(first, buf + n, v);
  return r.ec == std::errc{} && r.ptr == buf + n && std::isfinite(v);
}

// [sign]digits, at most 18 of them, between blanks; anything else goes to literal_integer.
inline bool field_integer(std::string_view f, std::int64_t& v) {
  const char* p = f.data();
  const char* e = p + f.size();
  while (p < e && is_field_blank(*p)) ++p;
  while (e > p && is_field_blank(e[-1])) --e;
  if (p == e) {
    v = 0;
    return true;
  }
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  if (p == e || e - p > 18) return literal_integer(f, v);
  std::uint64_t m = 0;
  for (; p < e; ++p) {
    const unsigned d = unsigned(*p) - unsigned('0');
    if (d > 9) return literal_integer(f, v);
    m = 10 * m + d;
  }
  v = negative ? -std::int64_t(m) : std::int64_t(m);
  return true;
}

// [sign]digits[.digits] between blanks, with fewer than 2^24 as its digits taken as an integer and at
// most ten after the point: that integer and the power of ten are exact in single precision, so one
// division gives the correctly rounded value, as the standard parser does. Anything else (exponents,
// longer digit strings, damage) goes to literal_real.
inline bool field_real(std::string_view f, float& v) {
  static constexpr float pow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const char* p = f.data();
  const char* e = p + f.size();
  while (p < e && is_field_blank(*p)) ++p;
  while (e > p && is_field_blank(e[-1])) --e;
  if (p == e) {
    v = 0.0f;
    return true;
  }
  const bool negative = *p == '-';
  if (negative || *p == '+') ++p;
  std::uint32_t m = 0;
  int digits = 0, decimals = 0;
  for (; p < e && unsigned(*p) - unsigned('0') <= 9; ++p, ++digits) {
    m = 10 * m + std::uint32_t(*p - '0');
    if (m >= (std::uint32_t{1} << 24)) return literal_real(f, v);
  }
  if (p < e && *p == '.') {
    for (++p; p < e && unsigned(*p) - unsigned('0') <= 9; ++p, ++digits, ++decimals) {
      m = 10 * m + std::uint32_t(*p - '0');
      if (m >= (std::uint32_t{1} << 24) || decimals == 10) return literal_real(f, v);
    }
  }
  if (p != e || digits == 0) return literal_real(f, v);
  const float r = float(m) / pow10[decimals];
  v = negative ? -r : r;
  return true;
}

}  // namespace formats::bulk_data::detail
