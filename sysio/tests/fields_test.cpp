// Single-field formatting: the exact bytes of each descriptor, rounding, overflow boundaries.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <limits>

#include "sysio/fields.hpp"

namespace {

// Holds one golden row: kind picks the formatter, w is the field width, d is the number of digits
// after the point, and text is the exact expected output.
struct RealCase {
  char kind;  // 'F', 'E', 'D'
  int w, d;
  double v;
  const char* text;
};

// Any kind other than 'F' or 'E' goes to the D formatter.
std::string put(const RealCase& c) {
  switch (c.kind) {
    case 'F':
      return sysio::f(c.v, c.w, c.d);
    case 'E':
      return sysio::e(c.v, c.w, c.d);
    default:
      return sysio::d(c.v, c.w, c.d);
  }
}

TEST(Fields, RealGoldenTable) {
  const RealCase cases[] = {
      {'D', 18, 7, 293.0, "     0.2930000D+03"},
      {'D', 18, 7, 123.4567f, "     0.1234567D+03"},
      {'D', 18, 7, -0.0, "    -0.0000000D+00"},
      {'D', 18, 11, 293.0, " 0.29300000000D+03"},
      {'D', 18, 11, 0.1f, " 0.10000000149D+00"},
      {'D', 12, 5, 0.0, " 0.00000D+00"},
      {'D', 10, 3, 0.0, " 0.000D+00"},
      {'E', 16, 9, 1.5, " 0.150000000E+01"},
      {'E', 16, 9, 0.0, " 0.000000000E+00"},
      {'E', 18, 7, 0.01f, "     0.1000000E-01"},
      {'E', 18, 7, -12.5, "    -0.1250000E+02"},
      {'E', 12, 4, 12.5, "  0.1250E+02"},
      {'E', 12, 4, 1.25, "  0.1250E+01"},
      {'E', 12, 4, -0.003f, " -0.3000E-02"},
      {'E', 12, 4, 0.0, "  0.0000E+00"},
      {'E', 12, 4, -0.0, " -0.0000E+00"},
      {'E', 10, 3, -1.5e-12f, "-0.150E-11"},
      {'E', 12, 4, 9.99996, "  0.1000E+02"},              // carry into the exponent
      {'E', 16, 9, 0.0001220703125, " 0.122070312E-03"},  // 2^-13: tie to even
      {'E', 9, 4, 1.0, ".1000E+01"},                      // leading zero dropped
      {'E', 8, 4, 1.0, "********"},
      {'E', 10, 4, -1.0, "-.1000E+01"},
      {'E', 14, 7, 1e100, " 0.1000000+101"},
      {'E', 13, 7, 1e100, "0.1000000+101"},
      {'E', 12, 7, 1e100, ".1000000+101"},
      {'E', 14, 7, 1e-100, " 0.1000000E-99"},
      {'E', 14, 7, 1e-101, " 0.1000000-100"},
      {'E', 14, 7, 1e300, " 0.1000000+301"},
      {'E', 14, 7, 1e-300, " 0.1000000-299"},
      {'E', 14, 7, 4.9e-324, " 0.4940656-323"},
      {'F', 7, 0, 110.0, "   110."},
      {'F', 8, 4, 1.0, "  1.0000"},
      {'F', 5, 2, 4.0, " 4.00"},
      {'F', 4, 0, 123.0, "123."},
      {'F', 7, 0, -10119.0, "-10119."},
      {'F', 7, 0, 0.4, "     0."},
      {'F', 7, 0, 2.5, "     2."},
      {'F', 7, 0, 3.5, "     4."},
      {'F', 6, 2, 0.125, "  0.12"},
      {'F', 3, 2, 0.5, ".50"},
      {'F', 4, 2, -0.5, "-.50"},
      {'F', 5, 1, -0.04, " -0.0"},
      {'F', 4, 2, 0.0036f * 200 + 0.1f, "0.82"},
      {'F', 4, 1, 0.036f * 250 - 8, " 1.0"},
      {'F', 4, 1, 0.036f * 500 - 8, "10.0"},
      {'F', 4, 1, 100.0, "****"},
      {'F', 9, 3, -4.0, "   -4.000"},
      {'F', 8, 2, 35.5, "   35.50"},
      {'F', 10, 3, 1234.5678f, "  1234.568"},
      {'F', 17, 7, 123.456f, "      123.4560013"},
      {'F', 17, 7, -0.25, "       -0.2500000"},
      {'F', 17, 7, 1.0e10, "*****************"},
      {'F', 5, 1, 999.9, "999.9"},
      {'F', 5, 1, 999.95, "*****"},  // rounds up to 1000.0
      {'F', 5, 1, -99.9, "-99.9"},
      {'F', 5, 1, -99.96, "*****"},
  };
  // Labels a failure with the descriptor and value, for example F7.0 of 110.
  for (const RealCase& c : cases) {
    EXPECT_EQ(put(c), c.text) << c.kind << c.w << "." << c.d << " of " << c.v;
  }
}

// Stars fill the field when the digits plus a minus sign need more than w characters (-100 needs 4
// against a width of 3). A width of 0 means minimal width, with no padding.
TEST(Fields, IntegerOverflowBoundaries) {
  struct C {
    long long v;
    int w;
    const char* text;
  } cases[] = {
      {123456, 5, "*****"}, {-1, 1, "*"},         {-100, 3, "***"}, {99999, 5, "99999"}, {100000, 5, "*****"},
      {-9999, 5, "-9999"},  {-10000, 5, "*****"}, {0, 3, "  0"},    {7, 0, "7"},         {-42, 0, "-42"},
  };
  for (const C& c : cases) EXPECT_EQ(sysio::i(c.v, c.w), c.text) << c.v << " I" << c.w;
  std::string s;
  // put_i reports an overflow by returning false, while still writing the stars.
  EXPECT_FALSE(sysio::put_i(s, 100000, 5));
  EXPECT_TRUE(sysio::put_i(s, 99999, 5));
  // i0 writes the minimal text for 64-bit values beyond the int32 range.
  EXPECT_EQ(sysio::i0(-12345678901LL), "-12345678901");
}

// For NaN and infinity both put_f and put_e return false but still write right-aligned text. They
// use "Infinity" when the width allows it and "Inf" otherwise; -inf at width 8 gets "-Inf" because
// "-Infinity" needs 9 characters. Stars are used when even the short form does not fit.
TEST(Fields, NonFiniteAreErrorsWithFortranText) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct C {
    double v;
    int w;
    const char* text;
  } cases[] = {
      {nan, 5, "  NaN"}, {nan, 2, "**"},         {inf, 10, "  Infinity"}, {inf, 7, "    Inf"},
      {inf, 2, "**"},    {-inf, 9, "-Infinity"}, {-inf, 8, "    -Inf"},   {-inf, 3, "***"},
  };
  for (const C& c : cases) {
    std::string s;
    EXPECT_FALSE(sysio::put_f(s, c.v, c.w, 1));
    EXPECT_EQ(s, c.text);
    s.clear();
    EXPECT_FALSE(sysio::put_e(s, c.v, c.w, 1));
    EXPECT_EQ(s, c.text);
  }
}

// The digits of every E/D field are the correctly rounded digits of the exact binary value, whatever
// path makes them: checked against std::to_chars on values chosen near rounding boundaries, exact
// ties, powers of ten and random bits, in double and in float, for the widths the files use.
std::string reference_exp(double v, int d) {
  // Zero is built by hand so that -0 keeps its sign in the 0.ddd form with exponent +00.
  if (v == 0) return (std::signbit(v) ? "-0." : "0.") + std::string(std::size_t(d), '0') + "E+00";
  char buf[64];
  // Asking for d-1 digits after the point gives d significant digits as d.ddd e X. Shifting to
  // 0.dddd raises the exponent by one; for example 1.5 with d=4 gives "1.500e+00" and then
  // "0.1500E+01".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, d - 1);
  std::string t(buf, r.ptr);
  std::string sign;
  if (t[0] == '-') {
    sign = "-";
    t.erase(0, 1);
  }
  const std::size_t epos = t.find('e');
  // When d is 1 there is no point in the to_chars output, so only the first digit is taken.
  std::string digits = t.substr(0, 1) + (epos > 1 ? t.substr(2, epos - 2) : "");
  const int x = std::stoi(t.substr(epos + 1)) + 1;
  // An empty result marks exponents that need three digits, where the letter is dropped; the
  // caller skips those values.
  if (std::abs(x) > 99) return "";
  char ex[8];
  std::snprintf(ex, sizeof ex, "E%c%02d", x < 0 ? '-' : '+', std::abs(x));
  return sign + "0." + digits + ex;
}

TEST(Fields, ExponentDigitsAreCorrectlyRounded) {
  // A fixed seed makes every run check the same values, so a failure can be reproduced.
  std::mt19937_64 rng(12345);
  std::vector<double> values;
  for (int k = -40; k <= 40; ++k) {
    const double p = std::pow(10.0, k);
    // These multipliers sit at or just beside rounding boundaries for 7 digits and for 4 digits.
    for (double m : {1.0, 0.5, 1.5, 2.5, 9.5, 9.9999995, 9.99999949, 1.0000005, 1.23456785, 7.77777775})
      values.push_back(m * p);
  }
  for (int i = 0; i < 150000; ++i) {
    double v;
    const std::uint64_t bits = rng();
    std::memcpy(&v, &bits, sizeof v);
    // Raw random bits also reach subnormals and extreme exponents; NaN and infinity are left out
    // here.
    if (std::isfinite(v)) values.push_back(v);
    // moderate magnitudes, where the files' values live
    values.push_back(std::ldexp(double(rng() >> 11), int(rng() % 160) - 130));
    // exact ties at 7 and 11 digits: short decimals with a trailing 5
    values.push_back(double(std::int64_t(rng() % 100000000)) * 10 + 5);
    values.push_back((double(std::int64_t(rng() % 1000000)) * 10 + 5) / 1024.0);
  }
  int checked = 0;
  for (double v : values)
    for (int d : {4, 7, 11, 13, 15})
      for (bool single : {false, true}) {
        // Passing the value through float checks float-widened values, which is how
        // single-precision data reaches the formatter.
        const double x = single ? double(float(v)) : v;
        if (!std::isfinite(x)) continue;
        const std::string want = reference_exp(x, d);
        if (want.empty()) continue;
        std::string got;
        // The width is taken from the reference, so the field fits with no leading blank and any
        // difference is in the digits or the exponent.
        sysio::put_e(got, x, int(want.size()), d, 'E');
        ASSERT_EQ(got, want) << std::hexfloat << x << " d=" << d;
        ++checked;
      }
  // The lower bound proves that the loops really ran and were not skipped wholesale by the
  // filters.
  EXPECT_GT(checked, 1000000);
}

// Text is padded with blanks to the width; longer text is cut and the call returns false. A width
// of -1 writes the text as it is, but fails when it holds a newline.
TEST(Fields, TextCutOrPad) {
  std::string s;
  EXPECT_TRUE(sysio::put_a(s, "abc", 5));
  EXPECT_EQ(s, "abc  ");
  s.clear();
  EXPECT_FALSE(sysio::put_a(s, "abcdef", 4));
  EXPECT_EQ(s, "abcd");
  s.clear();
  EXPECT_FALSE(sysio::put_a(s, "a\nb", -1));
  s.clear();
  EXPECT_TRUE(sysio::put_a(s, "as is ", -1));
  EXPECT_EQ(s, "as is ");
}

// Wide forms grow past w instead of writing stars; when the value fits, the output matches the
// normal right-aligned form. In the last case -1.5 with 3 digits needs 10 characters against a
// width of 8.
TEST(Fields, WideFormsNeverWriteStars) {
  std::string s;
  sysio::put_i_wide(s, 123456, 5);
  EXPECT_EQ(s, "123456");
  s.clear();
  sysio::put_f_wide(s, 12345.5, 5, 1);
  EXPECT_EQ(s, "12345.5");
  s.clear();
  sysio::put_f_wide(s, 1.5, 5, 1);
  EXPECT_EQ(s, "  1.5");
  s.clear();
  sysio::put_e_wide(s, -1.5, 8, 3);
  EXPECT_EQ(s, "-0.150E+01");
}

TEST(Fields, LabelsAndListValues) {
  EXPECT_EQ(sysio::trim_left(sysio::f(0.5, 4, 2)), "0.50");
  EXPECT_EQ(sysio::trim_left(sysio::i(12, 7)), "12");
  // Only trailing spaces are removed: the tab stays, so tabs are not treated as blanks here.
  EXPECT_EQ(sysio::trim_right("ab \t  "), "ab \t");
  EXPECT_EQ(sysio::trim("   "), "");
  // list_value gives the shortest text that reads back to the same float, so 0.1f prints as "0.1"
  // and not as its widened digits.
  EXPECT_EQ(sysio::list_value(12.5f), "12.5");
  EXPECT_EQ(sysio::list_value(-0.001f), "-0.001");
  EXPECT_EQ(sysio::list_value(1e20f), "1e+20");
  EXPECT_EQ(sysio::list_value(0.1f), "0.1");
  EXPECT_EQ(sysio::list_value(17LL), "17");
}

// A D or d exponent letter is accepted, as is an exponent written with its sign alone (1.5-3).
// Underflow gives 0, while overflow, repeat counts such as 3*1.0, hex, NaN and infinity are Bad.
TEST(Fields, NumberTokens) {
  struct C {
    const char* tok;
    sysio::ReadStatus st;
    double v;
  } reals[] = {
      {"1.5", sysio::ReadStatus::Ok, 1.5},
      {"-2", sysio::ReadStatus::Ok, -2},
      {"+.5", sysio::ReadStatus::Ok, 0.5},
      {"3.", sysio::ReadStatus::Ok, 3},
      {"0.1234567D+03", sysio::ReadStatus::Ok, 123.4567},
      {"0.1234567d3", sysio::ReadStatus::Ok, 123.4567},
      {"1.5-3", sysio::ReadStatus::Ok, 1.5e-3},
      {"0.1000000+101", sysio::ReadStatus::Ok, 1e100},
      {"1E3", sysio::ReadStatus::Ok, 1000},
      {"1e-400", sysio::ReadStatus::Ok, 0},
      {"1e400", sysio::ReadStatus::Bad, 0},
      {"*****", sysio::ReadStatus::Bad, 0},
      {".", sysio::ReadStatus::Bad, 0},
      {"1.5e", sysio::ReadStatus::Bad, 0},
      {"nan", sysio::ReadStatus::Bad, 0},
      {"inf", sysio::ReadStatus::Bad, 0},
      {"3*1.0", sysio::ReadStatus::Bad, 0},
      {"1.0.0", sysio::ReadStatus::Bad, 0},
      {"--1", sysio::ReadStatus::Bad, 0},
      {"0x10", sysio::ReadStatus::Bad, 0},
  };
  for (const C& c : reals) {
    // -7 is only a sentinel: the value is compared only when the status is Ok.
    double v = -7;
    EXPECT_EQ(sysio::parse_real_token(c.tok, v), c.st) << c.tok;
    if (c.st == sysio::ReadStatus::Ok) {
      EXPECT_EQ(v, c.v) << c.tok;
    }
  }
  float fv = 1;
  ASSERT_EQ(sysio::parse_real_token("-1e-60", fv), sysio::ReadStatus::Ok);
  // Underflow to float zero keeps the minus sign.
  EXPECT_TRUE(fv == 0 && std::signbit(fv));
  EXPECT_EQ(sysio::parse_real_token("1e39", fv), sysio::ReadStatus::Bad);
  ASSERT_EQ(sysio::parse_real_token("0.1", fv), sysio::ReadStatus::Ok);
  EXPECT_EQ(fv, 0.1f);
  // Parsed straight to float: this decimal rounds differently through double.
  ASSERT_EQ(sysio::parse_real_token("1.00000005960464477539062500000001", fv), sysio::ReadStatus::Ok);
  // The decimal is just above halfway between 1 and the next float. Going through double would
  // round it to exactly halfway, and the tie to even would then give 1.0.
  EXPECT_EQ(fv, std::nextafter(1.0f, 2.0f));

  struct I {
    const char* tok;
    sysio::ReadStatus st;
    int v;
  } ints[] = {
      {"12", sysio::ReadStatus::Ok, 12},
      {"+12", sysio::ReadStatus::Ok, 12},
      {"-2147483648", sysio::ReadStatus::Ok, -2147483647 - 1},
      {"2147483648", sysio::ReadStatus::Bad, 0},
      {"123.", sysio::ReadStatus::Bad, 0},
      {"1.0", sysio::ReadStatus::Bad, 0},
      {"1E3", sysio::ReadStatus::Bad, 0},
      {"*****", sysio::ReadStatus::Bad, 0},
      {"+-1", sysio::ReadStatus::Bad, 0},
      {"-", sysio::ReadStatus::Bad, 0},
      {"", sysio::ReadStatus::Bad, 0},
  };
  // Integer tokens must fit int32 and contain no point or exponent; an empty token and a lone sign
  // are Bad.
  for (const I& c : ints) {
    std::int32_t v = -7;
    EXPECT_EQ(sysio::parse_int_token(c.tok, v), c.st) << c.tok;
    if (c.st == sysio::ReadStatus::Ok) {
      EXPECT_EQ(v, c.v) << c.tok;
    }
  }
  std::int32_t n = 0;
  // parse_int reads the first token of the line: "(3" is not a number, words after a number are
  // ignored, and a blank line gives Eof.
  EXPECT_EQ(sysio::parse_int("  (3 available)", n), sysio::ReadStatus::Bad);
  EXPECT_EQ(sysio::parse_int("  3 available", n), sysio::ReadStatus::Ok);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(sysio::parse_int("   ", n), sysio::ReadStatus::Eof);
  double x = 0;
  // A comma ends the token, so " 7,8" reads as 7.
  EXPECT_EQ(sysio::parse_real(" 7,8", x), sysio::ReadStatus::Ok);
  EXPECT_EQ(x, 7.0);
}

}  // namespace
