// Numbers in dialog fields: display formats of real fields and the free-format reading of typed numbers.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "kit/model.hpp"

namespace kit {

namespace {

std::string fixed_text(double v, int d) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d);
  return std::string(buf, r.ptr);
}

// Fw.d with the width rule of formatted output, except that a value too wide keeps its full text.
std::string f_display(double v, int w, int d) {
  std::string s = fixed_text(v, d);
  if (static_cast<int>(s.size()) == w + 1 && d > 0) {
    // One character short: the integer part 0 is dropped, as formatted output does.
    if (s.rfind("0.", 0) == 0) return s.substr(1);
    if (s.rfind("-0.", 0) == 0) return "-" + s.substr(2);
  }
  return s;
}

// Ew.d: [-]0.d1..dd E+xx (three exponent digits without the letter beyond 99).
std::string e_display(double v, int w, int d) {
  bool neg = std::signbit(v);
  double a = std::fabs(v);
  std::string digits;
  int x = 0;
  if (a == 0) {
    digits.assign(static_cast<std::size_t>(d), '0');
  } else {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, d - 1);
    std::string s(buf, r.ptr);
    std::size_t epos = s.find('e');
    for (std::size_t i = 0; i < epos; ++i)
      if (s[i] != '.') digits += s[i];
    x = std::atoi(s.c_str() + epos + 1) + 1;
  }
  std::string out = neg ? "-0." : "0.";
  out += digits;
  int ax = std::abs(x);
  std::string ex = std::to_string(ax);
  if (ax < 100) {
    out += 'E';
    out += x < 0 ? '-' : '+';
    if (ax < 10) out += '0';
    out += ex;
  } else {
    out += x < 0 ? '-' : '+';
    out += ex;
  }
  if (static_cast<int>(out.size()) == w + 1) {
    if (out.rfind("0.", 0) == 0) return out.substr(1);
    if (out.rfind("-0.", 0) == 0) return "-" + out.substr(2);
  }
  return out;
}

std::string_view trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string format_real_for_display(double v, const std::optional<display_format>& fmt) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
  if (!fmt || fmt->kind == 'g') {
    // Shortest text that reads back to the same 32-bit value.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    return std::string(buf, r.ptr);
  }
  if (fmt->kind == 'f') return f_display(v, fmt->w, fmt->d);
  return e_display(v, fmt->w, fmt->d);
}

std::optional<double> parse_fortran_real(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return std::nullopt;
  std::string norm;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') {
    if (s[i] == '-') norm += '-';
    ++i;
  }
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    norm += s[i++];
    ++int_digits;
  }
  if (i < s.size() && s[i] == '.') {
    norm += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      norm += s[i++];
      ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < s.size()) {
    char c = s[i];
    bool letter = c == 'e' || c == 'E' || c == 'd' || c == 'D';
    if (!letter && c != '+' && c != '-') return std::nullopt;
    if (letter) ++i;
    norm += 'e';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      if (s[i] == '-') norm += '-';
      ++i;
    } else if (!letter) {
      return std::nullopt;
    }
    std::size_t exp_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      norm += s[i++];
      ++exp_digits;
    }
    if (exp_digits == 0 || i != s.size()) return std::nullopt;
  }
  double v = 0;
  auto r = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (r.ptr != norm.data() + norm.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow reads as a zero of the same sign; overflow is not a number. Which one it was follows from the
    // decimal exponent of the first significant digit.
    std::size_t e = norm.find('e');
    long long exp10 = e == std::string::npos ? 0 : std::atoll(norm.c_str() + e + 1);
    std::string_view mant(norm.data(), e == std::string::npos ? norm.size() : e);
    if (!mant.empty() && mant[0] == '-') mant.remove_prefix(1);
    std::size_t point = mant.find('.');
    if (point == std::string_view::npos) point = mant.size();
    std::size_t first = mant.find_first_of("123456789");
    long long lead = first < point ? static_cast<long long>(point - first) : -static_cast<long long>(first - point - 1);
    if (exp10 + lead > 0) return std::nullopt;
    return norm[0] == '-' ? -0.0 : 0.0;
  }
  if (r.ec != std::errc()) return std::nullopt;
  return v;
}

std::optional<long long> parse_fortran_integer(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
  long long v = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  v = neg ? -v : v;
  if (v < -2147483648LL || v > 2147483647LL) return std::nullopt;
  return v;
}

}  // namespace kit
