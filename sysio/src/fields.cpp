#include "sysio/fields.hpp"

#include "fields_internal.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>
#include <stdexcept>
#include <string>

namespace sysio {

namespace {

void put_stars(std::string& out, int w) { out.append(std::size_t(w > 0 ? w : 1), '*'); }

void put_right(std::string& out, const char* p, std::size_t n, int w) {
  // Short fields are padded in a local buffer and appended once: the hot writers call this per value.
  if (std::size_t(w) > n && w <= 64) {
    char buf[64];
    const std::size_t pad = std::size_t(w) - n;
    std::memset(buf, ' ', pad);
    std::memcpy(buf + pad, p, n);
    out.append(buf, std::size_t(w));
    return;
  }
  if (std::size_t(w) > n) out.append(std::size_t(w) - n, ' ');
  out.append(p, n);
}

// NaN and infinities as the Fortran run time writes them; always a field error.
void put_nonfinite(std::string& out, double v, int w) {
  if (std::isnan(v)) {
    if (w >= 3)
      put_right(out, "NaN", 3, w);
    else
      put_stars(out, w);
  } else if (v > 0) {
    if (w >= 8)
      put_right(out, "Infinity", 8, w);
    else if (w >= 3)
      put_right(out, "Inf", 3, w);
    else
      put_stars(out, w);
  } else {
    if (w >= 9)
      put_right(out, "-Infinity", 9, w);
    else if (w >= 4)
      put_right(out, "-Inf", 4, w);
    else
      put_stars(out, w);
  }
}

void check_decimals(int d) {
  if (d < 0 || d > 99) throw std::logic_error("sysio: decimals out of range");
}

// Fixed text of v with d decimals, the point always present: "123.", "-0.50".
std::size_t fixed_text(char* buf, std::size_t cap, double v, int d) {
  auto r = std::to_chars(buf, buf + cap, v, std::chars_format::fixed, d);
  std::size_t n = std::size_t(r.ptr - buf);
  if (d == 0) buf[n++] = '.';
  return n;
}

// 10^n for the grid test of the fast path (|n| <= 400; outside, 0 or infinity, which fails safe).
double pow10(int n) {
  static const std::vector<double> table = [] {
    std::vector<double> t(801);
    for (int k = -400; k <= 400; ++k) t[std::size_t(k + 400)] = std::pow(10.0, k);
    return t;
  }();
  if (n < -400) return 0.0;
  if (n > 400) return std::numeric_limits<double>::infinity();
  return table[std::size_t(n + 400)];
}

// Fast path for the d significant digits of a nonzero finite v, correctly rounded from its exact
// binary value, built on the shortest round-trip digits S of v (of its own type, so a float gives
// float-shortest digits). Rounding S equals rounding v unless a rounding midpoint lies between them:
//  - S longer than d digits: a midpoint between S and v would itself be a shorter or closer
//    round-trip text, except when S is that midpoint (its tail is exactly "5"): fall back;
//  - S at most d digits: S is on the d-digit grid and within half an ulp of v, so it is the nearest
//    grid point when the grid spacing exceeds the ulp; otherwise fall back.
// Returns false when the exact, slower conversion must be used.
template <class T>
bool fast_exp_digits(T v, int d, char* dig, int& e10) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const char* end = r.ptr;
  if (*p == '-') ++p;
  char s[40];
  int k = 0;
  s[k++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') s[k++] = *p++;
  }
  ++p;  // 'e'
  bool eneg = *p++ == '-';
  int e = 0;
  while (p < end) e = e * 10 + (*p++ - '0');
  if (eneg) e = -e;
  if (k <= d) {
    T a = v < 0 ? -v : v;
    double ulp = double(std::nextafter(a, std::numeric_limits<T>::infinity())) - double(a);
    if (!(ulp < pow10(e - d + 1))) return false;
    std::memcpy(dig, s, std::size_t(k));
    std::memset(dig + k, '0', std::size_t(d - k));
    e10 = e;
    return true;
  }
  if (k == d + 1 && s[d] == '5') return false;
  std::memcpy(dig, s, std::size_t(d));
  if (s[d] >= '5') {
    int j = d - 1;
    while (j >= 0 && dig[j] == '9') dig[j--] = '0';
    if (j >= 0) {
      ++dig[j];
    } else {
      dig[0] = '1';
      ++e;
    }
  }
  e10 = e;
  return true;
}

// Quicker path for up to 13 digits and moderate exponents: v scaled by an exact power of ten takes a
// single rounding, so the scaled value lies within a few units in the last place of the exact one.
// Its nearest integer is then the exact rounding unless the fraction is that close to one half;
// those cases (exact ties among them) go to the slower paths.
constexpr double exact_pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool scaled_exp_digits(double a, int d, char* dig, int& e10) {
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = int(bits >> 52 & 0x7ff);
  if (d > 13 || biased == 0 || biased == 0x7ff) return false;  // zero, subnormal, not finite
  const int be = biased - 1023;                                // 2^be <= a < 2^(be+1)
  int e = (be * 78913) >> 18;                                  // floor(be log10 2): e or e + 1 is floor(log10 a)
  for (int pass = 0; pass < 2; ++pass, ++e) {
    const int k = d - 1 - e;
    if (k > 22 || k < -22) return false;
    const double r = k >= 0 ? a * exact_pow10[k] : a / exact_pow10[-k];
    if (r >= exact_pow10[d]) continue;  // the exponent is one more
    if (r < exact_pow10[d - 1] - 0.5) return false;
    std::uint64_t n = std::uint64_t(r);  // r < 1e13: the conversion truncates exactly
    const double frac = r - double(n);
    if (std::fabs(frac - 0.5) <= r * 0x1p-49) return false;
    if (frac > 0.5) ++n;
    if (n == std::uint64_t(exact_pow10[d])) {  // rounded up to the next power of ten
      n /= 10;
      ++e;
    }
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    int j = d;
    for (; j >= 2; j -= 2) {
      std::memcpy(dig + j - 2, pairs + 2 * (n % 100), 2);
      n /= 100;
    }
    if (j == 1) dig[0] = char('0' + n);
    e10 = e;
    return true;
  }
  return false;
}

// Exponent form "[-]0.<d digits>E+xx" (or "+xxx" for three-digit exponents). Returns 0 when the
// exponent needs more than three digits.
template <class T>
std::size_t exp_text(char* out, T v, int d, char letter) {
  char dig[48];
  int e = 0;  // decimal exponent of the first digit
  if (v == 0) {
    std::memset(dig, '0', std::size_t(d));
  } else if (!scaled_exp_digits(v < 0 ? -double(v) : double(v), d, dig, e) && !fast_exp_digits(v, d, dig, e)) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::scientific, d - 1);
    const char* p = buf;
    if (*p == '-') ++p;
    int k = 0;
    dig[k++] = *p++;
    if (*p == '.') {
      ++p;
      while (*p != 'e') dig[k++] = *p++;
    }
    ++p;
    bool eneg = *p++ == '-';
    e = 0;
    while (p < r.ptr) e = e * 10 + (*p++ - '0');
    if (eneg) e = -e;
  }
  std::size_t n = 0;
  if (std::signbit(v)) out[n++] = '-';
  out[n++] = '0';
  out[n++] = '.';
  std::memcpy(out + n, dig, std::size_t(d));
  n += std::size_t(d);
  int x = v == 0 ? 0 : e + 1;  // 0.d1d2... x 10^x with d1 nonzero
  int ax = x < 0 ? -x : x;
  if (ax <= 99) {
    out[n++] = letter;
    out[n++] = x < 0 ? '-' : '+';
    out[n++] = char('0' + ax / 10);
    out[n++] = char('0' + ax % 10);
  } else if (ax <= 999) {
    out[n++] = x < 0 ? '-' : '+';
    out[n++] = char('0' + ax / 100);
    out[n++] = char('0' + ax / 10 % 10);
    out[n++] = char('0' + ax % 10);
  } else {
    return 0;
  }
  return n;
}

// Puts the number text buf[0, n) right-aligned in w columns. When it is one column too wide and
// `may_drop_zero`, the optional leading zero goes ("0.5" -> ".5", "-0.5" -> "-.5"); still too wide: stars.
bool put_fitted(std::string& out, char* buf, std::size_t n, int w, bool may_drop_zero) {
  const char* p = buf;
  if (n == std::size_t(w) + 1 && may_drop_zero) {
    if (buf[0] == '0') {
      ++p;
      --n;
    } else if (buf[0] == '-' && buf[1] == '0') {
      buf[1] = '-';
      ++p;
      --n;
    }
  }
  if (n > std::size_t(w)) {
    put_stars(out, w);
    return false;
  }
  put_right(out, p, n, w);
  return true;
}

bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool put_i0(std::string& out, long long v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
  return true;
}

bool put_i(std::string& out, long long v, int w) {
  if (w == 0) return put_i0(out, v);
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::size_t n = std::size_t(r.ptr - buf);
  if (n > std::size_t(w)) {
    put_stars(out, w);
    return false;
  }
  put_right(out, buf, n, w);
  return true;
}

bool put_f(std::string& out, double v, int w, int d) {
  check_decimals(d);
  if (!std::isfinite(v)) {
    put_nonfinite(out, v, w);
    return false;
  }
  char buf[512];
  const std::size_t n = fixed_text(buf, sizeof buf - 1, v, d);
  return put_fitted(out, buf, n, w, d > 0);
}

namespace {
template <class T>
bool put_e_impl(std::string& out, T v, int w, int d, char letter) {
  if (d < 1 || d > 40) throw std::logic_error("sysio: E/D decimals out of range");
  if (!std::isfinite(v)) {
    put_nonfinite(out, double(v), w);
    return false;
  }
  char buf[64];
  std::size_t n = exp_text(buf, v, d, letter);
  if (n == 0) {
    put_stars(out, w);
    return false;
  }
  return put_fitted(out, buf, n, w, true);
}

}  // namespace

bool put_e(std::string& out, double v, int w, int d, char letter) { return put_e_impl(out, v, w, d, letter); }
bool put_e_single(std::string& out, float v, int w, int d, char letter) { return put_e_impl(out, v, w, d, letter); }

namespace {
template <class T>
void put_e_wide_impl(std::string& out, T v, int w, int d, char letter) {
  std::size_t at = out.size();
  if (put_e_impl(out, v, w, d, letter) || !std::isfinite(v)) return;
  out.resize(at);
  char buf[64];
  std::size_t n = exp_text(buf, v, d, letter);
  if (n == 0) {  // beyond three exponent digits: write the digits as they come
    auto r = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::scientific, d - 1);
    n = std::size_t(r.ptr - buf);
  }
  out.append(buf, n);
}
}  // namespace

void put_e_wide(std::string& out, double v, int w, int d, char letter) { put_e_wide_impl(out, v, w, d, letter); }
void put_e_wide_single(std::string& out, float v, int w, int d, char letter) { put_e_wide_impl(out, v, w, d, letter); }

bool put_a(std::string& out, std::string_view s, int w) {
  bool ok = !has_line_break(s);
  if (w < 0) {
    out.append(s);
    return ok;
  }
  if (s.size() > std::size_t(w)) {
    out.append(s.substr(0, std::size_t(w)));
    return false;
  }
  out.append(s);
  out.append(std::size_t(w) - s.size(), ' ');
  return ok;
}

void put_i_wide(std::string& out, long long v, int w) {
  if (!put_i(out, v, w)) {
    out.resize(out.size() - std::size_t(w));
    put_i0(out, v);
  }
}

void put_f_wide(std::string& out, double v, int w, int d) {
  std::size_t at = out.size();
  if (put_f(out, v, w, d) || !std::isfinite(v)) return;
  out.resize(at);
  char buf[512];
  out.append(buf, fixed_text(buf, sizeof buf - 1, v, d));
}

std::string i(long long v, int w) {
  std::string s;
  put_i(s, v, w);
  return s;
}
std::string i0(long long v) {
  std::string s;
  put_i0(s, v);
  return s;
}
std::string f(double v, int w, int d) {
  std::string s;
  put_f(s, v, w, d);
  return s;
}
std::string e(double v, int w, int d) {
  std::string s;
  put_e(s, v, w, d, 'E');
  return s;
}
std::string d(double v, int w, int dd) {
  std::string s;
  put_e(s, v, w, dd, 'D');
  return s;
}

std::string list_value(long long v) { return i0(v); }
std::string list_value(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
std::string list_value(double v) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string_view trim_left(std::string_view s) {
  std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view{} : s.substr(k);
}
std::string_view trim_right(std::string_view s) {
  std::size_t k = s.find_last_not_of(' ');
  return k == std::string_view::npos ? std::string_view{} : s.substr(0, k + 1);
}
std::string_view trim(std::string_view s) { return trim_right(trim_left(s)); }

// ---- number tokens ----

ReadStatus parse_int_token(std::string_view tok, std::int32_t& v) {
  const char* p = tok.data();
  const char* end = p + tok.size();
  bool plus = p < end && *p == '+';
  if (plus) ++p;
  if (p == end || (plus && *p == '-')) return ReadStatus::Bad;
  std::int32_t x = 0;
  auto r = std::from_chars(p, end, x);
  if (r.ec != std::errc() || r.ptr != end) return ReadStatus::Bad;
  v = x;
  return ReadStatus::Ok;
}

namespace {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

template <class T>
ReadStatus parse_real_impl(std::string_view tok, T& v) {
  const char* p = tok.data();
  const char* end = p + tok.size();
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
  const char* ib = p;
  while (p < end && is_digit(*p)) ++p;
  const char* ie = p;
  const char* fb = p;
  const char* fe = p;
  if (p < end && *p == '.') {
    fb = ++p;
    while (p < end && is_digit(*p)) ++p;
    fe = p;
  }
  if (ie == ib && fe == fb) return ReadStatus::Bad;
  bool eneg = false;
  const char* eb = p;
  const char* ee = p;
  if (p < end) {
    char c = *p;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++p;
      if (p < end && (*p == '+' || *p == '-')) eneg = *p++ == '-';
    } else if (c == '+' || c == '-') {
      eneg = *p++ == '-';
    } else {
      return ReadStatus::Bad;
    }
    eb = p;
    while (p < end && is_digit(*p)) ++p;
    ee = p;
    if (ee == eb || p != end) return ReadStatus::Bad;
  }
  // Normalised text for from_chars: [-]int[.frac][e[-]exp]
  char small[96];
  std::string big;
  char* buf = small;
  std::size_t need = tok.size() + 4;
  if (need > sizeof small) {
    big.resize(need);
    buf = big.data();
  }
  char* q = buf;
  if (neg) *q++ = '-';
  for (const char* s = ib; s < ie; ++s) *q++ = *s;
  if (fe > fb || ie == ib) {
    if (ie == ib) *q++ = '0';
    *q++ = '.';
    for (const char* s = fb; s < fe; ++s) *q++ = *s;
  }
  if (ee > eb) {
    *q++ = 'e';
    if (eneg) *q++ = '-';
    for (const char* s = eb; s < ee; ++s) *q++ = *s;
  }
  T x{};
  auto r = std::from_chars(buf, q, x, std::chars_format::general);
  if (r.ptr != q) return ReadStatus::Bad;
  if (r.ec == std::errc::result_out_of_range) {
    // Overflow or underflow: decide by the decimal position of the first nonzero digit.
    long long pos = 0;
    bool found = false;
    for (const char* s = ib; s < ie && !found; ++s)
      if (*s != '0') {
        pos = ie - s;
        found = true;
      }
    for (const char* s = fb; s < fe && !found; ++s)
      if (*s != '0') {
        pos = -(s - fb);
        found = true;
      }
    long long ex = 0;
    for (const char* s = eb; s < ee; ++s) {
      ex = ex * 10 + (*s - '0');
      if (ex > 100000000) break;
    }
    if (eneg) ex = -ex;
    if (!found || pos + ex <= 0) {
      v = neg ? -T(0) : T(0);
      return ReadStatus::Ok;
    }
    return ReadStatus::Bad;
  }
  if (r.ec != std::errc()) return ReadStatus::Bad;
  v = x;
  return ReadStatus::Ok;
}

std::string_view first_token(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  std::size_t e = b;
  while (e < s.size() && s[e] != ' ' && s[e] != '\t' && s[e] != ',' && s[e] != '\r' && s[e] != '\n') ++e;
  return s.substr(b, e - b);
}

template <class T, class F>
ReadStatus parse_first(std::string_view s, T& v, F parse) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  if (b == s.size()) return ReadStatus::Eof;
  if (s[b] == ',') return ReadStatus::Bad;
  std::string_view tok = first_token(s.substr(b));
  return parse(tok, v);
}

}  // namespace

ReadStatus parse_real_token(std::string_view tok, float& v) { return parse_real_impl(tok, v); }
ReadStatus parse_real_token(std::string_view tok, double& v) { return parse_real_impl(tok, v); }

ReadStatus parse_int(std::string_view s, std::int32_t& v) {
  return parse_first(s, v, [](std::string_view t, std::int32_t& x) { return parse_int_token(t, x); });
}
ReadStatus parse_real(std::string_view s, float& v) {
  return parse_first(s, v, [](std::string_view t, float& x) { return parse_real_token(t, x); });
}
ReadStatus parse_real(std::string_view s, double& v) {
  return parse_first(s, v, [](std::string_view t, double& x) { return parse_real_token(t, x); });
}

}  // namespace sysio
