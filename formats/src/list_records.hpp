// Records read list-directed from lines, for the text formats whose records may run over several
// lines: a record starts on a new line, takes as many values as it needs from that line and the
// following ones (blanks, tabs and commas separate them), and skips the rest of its last line.
#pragma once

#include <charconv>
#include <cstdint>
#include <system_error>
#include <string_view>

#include "fast_fields.hpp"

namespace formats::detail {

inline bool is_list_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == ','; }

template <class Lines>
struct ListRecords {
  Lines& lines;
  std::int64_t line = 0;  // the line the last record started on (one past the end when none was left)

  // The next record of `n` values; false at the end of the text before the record is whole.
  bool next(std::string_view* tok, int n) {
    int got = 0;
    bool first = true;
    if (n == 0) {  // a record of no values still takes its line
      if (lines.at_end()) {
        line = lines.number + 1;
        return false;
      }
      lines.next();
      line = lines.number;
      return true;
    }
    while (got < n) {
      if (lines.at_end()) {
        if (first) line = lines.number + 1;
        return false;
      }
      const std::string_view s = lines.next();
      if (first) line = lines.number;
      first = false;
      std::size_t p = 0;
      while (got < n) {
        while (p < s.size() && is_list_separator(s[p])) ++p;
        if (p == s.size()) break;
        std::size_t e = p;
        while (e < s.size() && !is_list_separator(s[e])) ++e;
        tok[got++] = s.substr(p, e - p);
        p = e;
      }
    }
    return true;
  }
};

inline bool list_int(std::string_view t, std::int32_t& v) { return fast::parse_int(t, v); }
// The writers' own form, [-]0.ddddddd followed by D or E, a sign and the exponent digits, with at most
// seven digits and a power of ten within 10^10: the digits and the power are exact in single
// precision, so one single-precision multiplication or division gives the correctly rounded value.
// False for any other token.
inline bool writer_real(std::string_view t, float& v) {
  static constexpr float pow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  std::size_t p = 0;
  const bool neg = !t.empty() && t[0] == '-';
  if (neg) p = 1;
  if (t.size() < p + 6 || t[p] != '0' || t[p + 1] != '.') return false;
  p += 2;
  std::int32_t m = 0;
  int digits = 0;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
    if (++digits > 7) return false;
    m = 10 * m + (t[p++] - '0');
  }
  if (digits == 0 || p + 2 > t.size()) return false;
  const char e = t[p++];
  if (e != 'D' && e != 'E' && e != 'd' && e != 'e') return false;
  const char sign = t[p++];
  if (sign != '+' && sign != '-') return false;
  int x = 0, xd = 0;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9' && xd < 3) {
    x = 10 * x + (t[p++] - '0');
    ++xd;
  }
  if (xd == 0 || p != t.size()) return false;
  const int k = (sign == '-' ? -x : x) - digits;
  if (k < -10 || k > 10) return false;
  const float f = float(m);
  const float r = k >= 0 ? f * pow10[k] : f / pow10[-k];
  v = neg ? -r : r;
  return true;
}

// A real token. The common forms (digits, a point, an E or D exponent with its sign) go to
// from_chars, the D read as E; anything else, and what from_chars does not take whole, to the list
// reader's own parser, which decides.
inline bool list_real(std::string_view t, float& v) {
  if (writer_real(t, v)) return true;
  const std::size_t n = t.size();
  if (n > 0 && n < 40) {
    const char c0 = t[0];
    bool plain =
        (c0 >= '0' && c0 <= '9') || c0 == '.' || (c0 == '-' && n > 1 && ((t[1] >= '0' && t[1] <= '9') || t[1] == '.'));
    char buf[40];
    for (std::size_t k = 0; plain && k < n; ++k) {
      const char c = t[k];
      if (c == 'D' || c == 'd')
        buf[k] = 'E';
      else if ((c >= '0' && c <= '9') || c == '.' || c == 'E' || c == 'e' || c == '-' || c == '+')
        buf[k] = c;
      else
        plain = false;
    }
    if (plain) {
      float x;
      const auto r = std::from_chars(buf, buf + n, x, std::chars_format::general);
      if (r.ec == std::errc() && r.ptr == buf + n) {
        v = x;
        return true;
      }
    }
  }
  return sysio::parse_real_token(t, v) == sysio::ReadStatus::Ok;
}

}  // namespace formats::detail
