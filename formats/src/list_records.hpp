// Records read list-directed from lines, for the text formats whose records may run over several
// lines: a record starts on a new line, takes as many values as it needs from that line and the
// following ones (blanks, tabs and commas separate them), and skips the rest of its last line.
#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "fast_fields.hpp"

namespace formats::detail {

// Blank, tab, carriage return and comma, by one table look-up per character.
inline bool is_list_separator(char c) {
  static constexpr struct Table {
    bool v[256] = {};
    constexpr Table() { v[' '] = v['\t'] = v['\r'] = v[','] = true; }
  } table;
  return table.v[static_cast<unsigned char>(c)];
}

inline bool list_int(std::string_view t, std::int32_t& v);
inline bool list_real(std::string_view t, float& v);
inline const char* writer_real_at(const char* p, const char* e, float& v);

template <class Lines>
struct ListRecords {
  Lines& lines;
  std::int64_t line = 0;  // the line the last record started on (one past the end when none was left)
  // The tokens of a record's earlier lines, when the lines are read from a file: the next line may
  // move or refill the buffer they stood in.
  std::string held{};

  // The next record of `n` values; false at the end of the text before the record is whole. The
  // tokens stay valid until the next call, or the next call on `lines`.
  bool next(std::string_view* tok, int n) {
    int got = 0, kept = 0;  // tok[0, kept) are copied to `held`, one after the other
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
      if constexpr (!Lines::lines_stay) {
        if (got > kept) {
          if (kept == 0) held.clear();
          for (; kept < got; ++kept) held.append(tok[kept]);
        }
      }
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
    // The copied tokens in `held`, which no longer grows.
    for (std::size_t at = 0, k = 0; k < std::size_t(kept); at += tok[k].size(), ++k)
      tok[k] = std::string_view(held.data() + at, tok[k].size());
    return true;
  }

  // The next record of `ni` integers and then `nr` reals, read into `ints` and `reals`: the same as
  // next() with list_int and list_real on its tokens, but each value is read where it stands. An
  // integer of up to nine digits with an optional minus, or a real in the writers' own form, that
  // ends at a separator is taken at once; any other token goes to list_int or list_real whole. False
  // when the record is not whole or a value is not a number of its kind (`line` as next() sets it).
  // Each value is stored before the next line is fetched: nothing of an earlier line is kept.
  bool next_numbers(std::int32_t* ints, int ni, float* reals, int nr) {
    const int n = ni + nr;
    int got = 0;
    bool first = true;
    while (got < n) {
      if (lines.at_end()) {
        if (first) line = lines.number + 1;
        return false;
      }
      const std::string_view s = lines.next();
      if (first) line = lines.number;
      first = false;
      const char* p = s.data();
      const char* const e = p + s.size();
      while (got < n) {
        // Blanks eight at a time, then any separator one at a time.
        for (std::uint64_t w; e - p >= 8; p += 8) {
          std::memcpy(&w, p, 8);
          if (const std::uint64_t other = w ^ 0x2020202020202020ULL; other != 0) {
            p += std::countr_zero(other) >> 3;
            break;
          }
        }
        while (p < e && is_list_separator(*p)) ++p;
        if (p == e) break;
        const char* q = nullptr;
        if (got < ni) {
          const char* d = p + (*p == '-' ? 1 : 0);
          std::int32_t m = 0;
          const char* const digits = d;
          while (d < e && d - digits < 9 && unsigned(*d) - unsigned('0') <= 9) m = 10 * m + (*d++ - '0');
          if (d > digits && (d == e || is_list_separator(*d))) {
            ints[got] = *p == '-' ? -m : m;
            q = d;
          }
        } else {
          q = writer_real_at(p, e, reals[got - ni]);
          if (q != nullptr && q != e && !is_list_separator(*q)) q = nullptr;
        }
        if (q == nullptr) {
          q = p;
          while (q < e && !is_list_separator(*q)) ++q;
          const std::string_view t(p, std::size_t(q - p));
          if (!(got < ni ? list_int(t, ints[got]) : list_real(t, reals[got - ni]))) return false;
        }
        p = q;
        ++got;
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
// The writers' form at `p` (before `e`): the end of the number read into `v`, or nullptr when what
// stands there does not begin with that form. The number's end need not be the token's.
inline const char* writer_real_at(const char* p, const char* e, float& v) {
  static constexpr float pow10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const bool neg = p < e && *p == '-';
  if (neg) ++p;
  if (e - p < 6 || p[0] != '0' || p[1] != '.') return nullptr;
  p += 2;
  std::int32_t m = 0;
  int digits = 0;
  // The writers' seven digits at once: the point and the digits as eight bytes, the point taken as a
  // leading 0, when all are digits and no digit follows.
  if (e - p >= 8 && unsigned(p[7]) - unsigned('0') > 9) {
    std::uint64_t w;
    std::memcpy(&w, p - 1, 8);
    w = (w & ~std::uint64_t(0xFF)) | std::uint64_t('0');
    if ((((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & 0x8080808080808080ULL) == 0) {
      w -= 0x3030303030303030ULL;
      w = w * 10 + (w >> 8);
      w = (((w & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
           (((w >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
          32;
      m = std::int32_t(w);
      digits = 7;
      p += 7;
    }
  }
  while (p < e && unsigned(*p) - unsigned('0') <= 9) {
    if (++digits > 7) return nullptr;
    m = 10 * m + (*p++ - '0');
  }
  if (digits == 0 || e - p < 2) return nullptr;
  const char c = *p++;
  if (c != 'D' && c != 'E' && c != 'd' && c != 'e') return nullptr;
  const char sign = *p++;
  if (sign != '+' && sign != '-') return nullptr;
  int x = 0, xd = 0;
  while (p < e && unsigned(*p) - unsigned('0') <= 9 && xd < 3) {
    x = 10 * x + (*p++ - '0');
    ++xd;
  }
  if (xd == 0) return nullptr;
  const int k = (sign == '-' ? -x : x) - digits;
  if (k < -10 || k > 10) return nullptr;
  const float f = float(m);
  const float r = k >= 0 ? f * pow10[k] : f / pow10[-k];
  v = neg ? -r : r;
  return p;
}

inline bool writer_real(std::string_view t, float& v) {
  const char* const e = t.data() + t.size();
  float x = 0;
  if (writer_real_at(t.data(), e, x) != e) return false;
  v = x;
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
