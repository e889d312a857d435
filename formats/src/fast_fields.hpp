// Fast paths of the free-form reader for the large text formats: line splitting and plain number
// tokens without copies. Anything unusual is left to sysio's list reader by the callers.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <algorithm>
#include <bit>

#include "formats/read_block.hpp"
#include "sysio/fields.hpp"
#include "sysio/file_blocks.hpp"

namespace formats::fast {

// Lines as the list reader splits them: LF ends a line, one CR before it is dropped, a last line
// without LF counts; a UTF-8 byte-order mark at the start is dropped.
struct Lines {
  static constexpr bool lines_stay = true;  // a line's view lasts as long as the text
  std::string_view text;
  std::size_t pos = 0;
  std::int64_t number = 0;
  explicit Lines(std::string_view t) : text(t) {
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.remove_prefix(3);
  }
  bool at_end() const { return pos >= text.size(); }
  std::string_view next() {
    const char* b = text.data() + pos;
    const void* nl = std::memchr(b, '\n', text.size() - pos);
    std::size_t len = nl ? std::size_t(static_cast<const char*>(nl) - b) : text.size() - pos;
    pos += nl ? len + 1 : len;
    ++number;
    std::string_view line(b, len);
    if (nl && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
};

// The same lines from a file read a block at a time into one reused buffer. A line stays valid until
// the next call of next() or at_end(): either may move the buffer or fill it afresh. A read failure
// ends the lines early and is kept in `status`.
struct FileLines {
  static constexpr bool lines_stay = false;
  static constexpr std::size_t unknown = std::size_t(-1);
  sysio::FileBlocks& file;
  std::size_t block = formats::read_block(std::size_t(1) << 22);
  std::string buf;                   // storage; bytes from `len` on hold nothing yet
  std::size_t len = 0;               // bytes of the file in `buf`
  std::size_t pos = 0, scanned = 0;  // start of the next line; bytes before `scanned` hold no LF
  std::size_t lf = unknown;          // the LF ending the next line, once found
  std::int64_t appended = 0;         // bytes read from the file so far
  std::int64_t number = 0;
  bool started = false;
  sysio::IoStatus status;

  explicit FileLines(sysio::FileBlocks& f) : file(f) {}
  // Makes sure the next line is whole in the buffer (or the file is at its end); false at the end.
  bool fill() {
    if (lf != unknown) return true;
    for (;;) {
      if (started && pos < len) {
        if (const void* nl = std::memchr(buf.data() + scanned, '\n', len - scanned)) {
          lf = std::size_t(static_cast<const char*>(nl) - buf.data());
          return true;
        }
        scanned = len;
      }
      if (file.at_end() || !status.ok()) return pos < len;
      if (pos > 0) {
        std::memmove(buf.data(), buf.data() + pos, len - pos);
        len -= pos;
        scanned -= pos;
        pos = 0;
      }
      // A block, or what the file has left (and one byte more, to see its end).
      std::size_t n = std::max(block, len);
      const std::int64_t left = file.size_at_open() - appended;
      if (left >= 0 && std::uint64_t(left) + 1 < n) n = std::size_t(left) + 1;
      // The storage is filled with zeros only when it grows, not for every block.
      if (buf.size() < len + n) buf.resize(std::max(len + n, 2 * buf.size()));
      std::size_t got = 0;
      status = file.read_into(buf.data() + len, n, got);
      len += got;
      appended += std::int64_t(got);
      if (!started && (len >= 3 || file.at_end() || !status.ok())) {
        started = true;
        if (len >= 3 && std::memcmp(buf.data(), "\xEF\xBB\xBF", 3) == 0) pos = scanned = 3;
      }
    }
  }
  bool at_end() { return !fill(); }
  std::string_view next() {
    fill();
    const char* b = buf.data() + pos;
    const bool ended = lf != unknown;
    const std::size_t length = ended ? lf - pos : len - pos;
    pos += ended ? length + 1 : length;
    scanned = pos;
    lf = unknown;
    ++number;
    std::string_view line(b, length);
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }
};

inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits up to `max` blank-separated tokens off a line. Returns the count, or -1 when the line holds
// a comma (a separator the fast path leaves to the list reader).
inline int split(std::string_view line, std::string_view* tok, int max) {
  if (line.find(',') != std::string_view::npos) return -1;
  int n = 0;
  std::size_t p = 0;
  while (n < max) {
    while (p < line.size() && is_separator(line[p])) ++p;
    if (p == line.size()) break;
    std::size_t e = p;
    while (e < line.size() && !is_separator(line[e])) ++e;
    tok[n++] = line.substr(p, e - p);
    p = e;
  }
  return n;
}

// The plain decimal form [-]digits[.digits][(e|E)[+|-]digits] with at most 19 significant digits
// and a resulting power of ten within 22: the value is m * 10^e with m and 10^|e| exact doubles, so
// one multiplication or division rounds it correctly. A float goes through that double, which
// gives the float nearest to the exact value unless the double lies exactly halfway between two
// floats (then, and for anything else, false: the caller takes the general path).
template <class T>
inline bool parse_plain_decimal(std::string_view tok, T& v);

// Its last step: the value m * 10^scale (with the sign), or false where that is not exact.
template <class T>
[[gnu::always_inline]] inline bool plain_decimal_value(std::uint64_t m, int scale, bool negative, T& v) {
  static constexpr double exact[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  double d = 0.0;
  if (m != 0) {
    if (m > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
    d = scale >= 0 ? double(m) * exact[scale] : double(m) / exact[-scale];
  }
  if (negative) d = -d;
  if constexpr (sizeof(T) == sizeof(float)) {
    if (!(std::fabs(d) < 1e38 && (d == 0.0 || std::fabs(d) > 1e-37))) return false;
    // Halfway between two (normal) floats: the half bit just below the float's last one set, and
    // nothing below it.
    if ((std::bit_cast<std::uint64_t>(d) & 0x1FFFFFFFu) == 0x10000000u) return false;
    const float f = float(d);
    v = f;
  } else {
    v = T(d);
  }
  return true;
}

template <class T>
inline bool parse_plain_decimal(std::string_view tok, T& v) {
  const char* p = tok.data();
  const char* const end = p + tok.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t m = 0;
  int digits = 0, scale = 0;
  bool any = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p, any = true) {
    if (m == 0 && *p == '0') continue;
    if (++digits > 19) return false;
    m = m * 10 + std::uint64_t(*p - '0');
  }
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, any = true) {
      --scale;
      if (m == 0 && *p == '0') continue;
      if (++digits > 19) return false;
      m = m * 10 + std::uint64_t(*p - '0');
    }
  }
  if (!any) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool down = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    if (p == end) return false;
    int e = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
      if ((e = e * 10 + (*p - '0')) > 1000) return false;
    scale += down ? -e : e;
  }
  if (p != end) return false;
  return plain_decimal_value(m, scale, negative, v);
}

// An E12.4 field as put_e12_4 writes it ("  0.dddd E+xx", " -0.dddd E-xx", twelve places), read as
// parse_plain_decimal reads it, from the digits at their places; false for any other text, or
// where that reading is not exact (the caller then parses the field).
template <class T>
inline bool e12_4_value(std::string_view f, T& v) {
  auto digit = [&](std::size_t i) { return unsigned(f[i] - '0'); };
  if (f.size() != 12 || f[0] != ' ' || (f[1] != ' ' && f[1] != '-') || f[2] != '0' || f[3] != '.' || f[8] != 'E' ||
      (f[9] != '+' && f[9] != '-'))
    return false;
  for (std::size_t i : {4, 5, 6, 7, 10, 11})
    if (digit(i) > 9) return false;
  const std::uint64_t m = digit(4) * 1000 + digit(5) * 100 + digit(6) * 10 + digit(7);
  const int e = int(digit(10) * 10 + digit(11));
  return plain_decimal_value(m, (f[9] == '-' ? -e : e) - 4, f[1] == '-', v);
}

// One real token as the list reader parses it; the common plain form goes straight to from_chars.
template <class T>
inline bool parse_real(std::string_view tok, T& v) {
  if (parse_plain_decimal(tok, v)) return true;
  bool plain = !tok.empty() && tok[0] != '+';
  if (plain) {
    std::size_t i = tok[0] == '-' ? 1 : 0;
    plain = i < tok.size() && ((tok[i] >= '0' && tok[i] <= '9') || tok[i] == '.');
    for (char c : tok)
      if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) plain = false;
  }
  if (plain) {
    T x;
    auto r = std::from_chars(tok.data(), tok.data() + tok.size(), x, std::chars_format::general);
    if (r.ec == std::errc() && r.ptr == tok.data() + tok.size()) {
      v = x;
      return true;
    }
  }
  return sysio::parse_real_token(tok, v) == sysio::ReadStatus::Ok;
}

// E12.4 as sysio::put_e writes it, by one scaling multiplication in double: the scaled value is
// within about 1e-11 of the exact one, so its rounding to four digits is the exact rounding unless
// it lies next to a half (or outside 1000..9999 after a power-of-ten edge). Those, zero, and what is
// not finite go to sysio::put_e itself.
inline bool put_e12_4(std::string& out, double v) {
  static const double* const pow10 = [] {
    static double t[2 * 260 + 1];
    for (int k = -260; k <= 260; ++k) t[k + 260] = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    return t;
  }();
  const double a = std::fabs(v);
  if (!(a > 1e-200 && a < 1e200)) return sysio::put_e(out, v, 12, 4);
  // floor(log10(a)) from the binary exponent: the estimate is low by at most one.
  const int e2 = int((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
  int e10 = (e2 * 78913) >> 18;
  if (a >= pow10[e10 + 261]) ++e10;
  const int k = 3 - e10;  // a * 10^k in [1000, 10000)
  const double scaled = k >= 0 ? a * pow10[k + 260] : a / pow10[-k + 260];
  if (!(scaled >= 1000.0 && scaled < 10000.0)) return sysio::put_e(out, v, 12, 4);
  const int whole = int(scaled);
  const double frac = scaled - double(whole);
  const int q = whole + (frac >= 0.5 ? 1 : 0);
  if (q == 10000 || std::fabs(frac - 0.5) < 1e-7) return sysio::put_e(out, v, 12, 4);
  const int n = int(q), x = e10 + 1;
  if (x < -99 || x > 99) return sysio::put_e(out, v, 12, 4);  // the three-digit exponent form
  char buf[12];
  char* p = buf + 12;
  const int ax = x < 0 ? -x : x;
  *--p = char('0' + ax % 10);
  *--p = char('0' + ax / 10);
  *--p = x < 0 ? '-' : '+';
  *--p = 'E';
  *--p = char('0' + n % 10);
  *--p = char('0' + n / 10 % 10);
  *--p = char('0' + n / 100 % 10);
  *--p = char('0' + n / 1000);
  *--p = '.';
  *--p = '0';
  if (std::signbit(v)) *--p = '-';
  while (p > buf) *--p = ' ';
  out.append(buf, 12);
  return true;
}

inline bool parse_int(std::string_view tok, std::int32_t& v) {
  return sysio::parse_int_token(tok, v) == sysio::ReadStatus::Ok;
}

}  // namespace formats::fast
