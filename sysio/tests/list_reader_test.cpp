// List-directed reads: record rules across lines, separators, statuses, whole-line and column reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/fixed_text.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace {

using sysio::Discard;
using sysio::ListReader;
using sysio::ReadStatus;

// One read of three doubles from `text`, then the next read's first integer tells where it starts.
struct Case {
  // One case is fed to a fresh reader: `st` and `values` are what the read of three doubles
  // reports, where `values` counts the values stored before the status was decided.
  const char* text;
  ReadStatus st;
  int values;
  double a, b, c;
  int next;  // the integer the following read finds, -1: end of file
};

TEST(ListReader, ReadsOfThreeReals) {
  // Bad rows expect zeros after the bad token because the test starts each target at 0 and a value
  // the read never reached keeps that 0.
  const Case cases[] = {
      {"1 2 3\n4\n", ReadStatus::Ok, 3, 1, 2, 3, 4},
      {"1,2 ,  3 9 9\n4\n", ReadStatus::Ok, 3, 1, 2, 3, 4},    // extra values dropped
      {"1\t2\t3\r\n4\r\n", ReadStatus::Ok, 3, 1, 2, 3, 4},     // tabs, CR LF
      {"1\n\n   \n2\n3 7\n4", ReadStatus::Ok, 3, 1, 2, 3, 4},  // over three lines, blank lines skipped
      {"1,\n2,\n3,\n4\n", ReadStatus::Ok, 3, 1, 2, 3, 4},      // comma before a line end
      {"0.1234567D+03 1.5-3 -2.E1\n4\n", ReadStatus::Ok, 3, 123.4567, 1.5e-3, -20, 4},
      {"1 2\n", ReadStatus::Eof, 2, 1, 2, 0, -1},  // EOF in the middle: values kept
      {"", ReadStatus::Eof, 0, 0, 0, 0, -1},
      {"1 ***** 3\n4\n", ReadStatus::Bad, 1, 1, 0, 0, 4},  // the bad line is consumed
      {"1 3*1.0\n4\n", ReadStatus::Bad, 1, 1, 0, 0, 4},
      {"1,,3\n4\n", ReadStatus::Bad, 1, 1, 0, 0, 4},
      {",1 2 3\n4\n", ReadStatus::Bad, 0, 0, 0, 0, 4},
      {"\xEF\xBB\xBF"
       "1 2 3\n4",
       ReadStatus::Ok, 3, 1, 2, 3, 4},  // byte-order mark, no final LF
      {"1 2 3 /a/b.i3d\n4\n", ReadStatus::Ok, 3, 1, 2, 3, 4},
      {"\x08\x00\x00\x00 2 3\n4\n", ReadStatus::Bad, 0, 0, 0, 0, 4},  // binary bytes
  };
  for (const Case& c : cases) {
    // The binary row holds NUL bytes: take its full length.
    ListReader r(c.text[0] == '\x08' ? std::string("\x08\x00\x00\x00 2 3\n4\n", 11) : std::string(c.text));
    // Starting at zero lets a row name 0 for an unreached target: "1 2\n" stores two values, hits
    // end of file and leaves d at 0.
    double a = 0, b = 0, d = 0;
    sysio::ReadResult res = r.read(a, b, d);
    EXPECT_EQ(res.status, c.st) << c.text;
    EXPECT_EQ(res.values, c.values) << c.text;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
    EXPECT_EQ(d, c.c) << c.text;
    std::int32_t next = -1;
    // The second read shows where the first left the reader: even a Bad read consumes its whole
    // line, so "1 ***** 3\n4\n" finds 4 next.
    sysio::ReadResult after = r.read(next);
    // A negative `next` marks rows whose input is used up by the first read.
    if (c.next < 0) {
      EXPECT_EQ(after.status, ReadStatus::Eof) << c.text;
    } else {
      EXPECT_EQ(after.status, ReadStatus::Ok) << c.text;
      EXPECT_EQ(next, c.next) << c.text;
    }
  }
}

TEST(ListReader, EmptyReadConsumesOneLineAndTypesAreChecked) {
  ListReader r("header line\n\n7 8\n123.\n5 word /x/y\n");
  // A read with no targets consumes exactly one line, here the header.
  EXPECT_TRUE(r.read());  // one line
  EXPECT_TRUE(r.skip());  // the blank line
  std::int32_t a = 0, b = 0;
  EXPECT_TRUE(r.read(a, b));
  EXPECT_EQ(a + b, 15);
  EXPECT_EQ(r.read(a).status, ReadStatus::Bad);  // "123." is not an integer
  std::string word, path;
  std::int32_t n = 0;
  // Line numbers count every line from 1, blank ones included: header 1, blank 2, "7 8" 3, "123."
  // 4, so this read reports 5.
  sysio::ReadResult res = r.read(n, word, path);
  EXPECT_TRUE(res);
  EXPECT_EQ(res.line, 5);
  EXPECT_EQ(word, "word");
  EXPECT_EQ(path, "/x/y");
  // Once the last line is consumed, at_end is true and skip reports Eof.
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.skip().status, ReadStatus::Eof);
}

TEST(ListReader, SpansAndDiscards) {
  ListReader r("3 1.5 2.5 3.5 9 9\n1 2 3 4\n5 6\n");
  std::int32_t n = 0;
  std::vector<float> v(3);
  // The vector's size (3) sets how many floats it takes; Discard drops one more value (the first
  // 9), and the second 9 is dropped with the rest of the line.
  EXPECT_TRUE(r.read(n, v, Discard<std::int32_t>{1}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(v[2], 3.5f);
  std::vector<std::int32_t> w(6);
  // Only the first four elements are targets, so w[4] and w[5] stay untouched.
  std::span<std::int32_t> first4(w.data(), 4);
  sysio::ReadResult res = r.read(Discard<double>{2}, first4);
  EXPECT_EQ(res.status, ReadStatus::Ok);
  EXPECT_EQ(res.values, 4);  // discarded values are not counted
  EXPECT_EQ(w[0], 3);
  EXPECT_EQ(w[3], 6);
  EXPECT_EQ(res.line, 3);
}

TEST(ListReader, WholeLinesAndColumns) {
  std::string long_line(300, 'x');
  std::string exact(256, 'y');
  ListReader r(" /path/with blanks/case.i3d   \r\n" + long_line + "\n" + exact + "   \nab\tc  \n");
  // The leading column is skipped, the trailing blanks and CR are dropped, and the blanks inside
  // the path stay.
  sysio::TextLine t = r.line(256, 1);  // (1X,A256)
  EXPECT_EQ(t.text, "/path/with blanks/case.i3d");
  EXPECT_FALSE(t.cut);
  // The 300 characters are cut to 256 and `cut` reports the loss.
  t = r.line();
  EXPECT_EQ(t.text.size(), 256u);
  EXPECT_TRUE(t.cut);
  // Exactly 256 characters followed only by blanks are not reported as cut, since the dropped part
  // is blank.
  t = r.line();
  EXPECT_EQ(t.text, exact);
  EXPECT_FALSE(t.cut);
  t = r.line();
  EXPECT_EQ(t.text, "ab\tc");  // a tab is data
  EXPECT_EQ(r.line().status, ReadStatus::Eof);

  // Columns are numbered from 1, both ends included, and padded with blanks to the requested
  // width: "ab" over 1..4 gives "ab  ", and 11..13 past the end gives three blanks.
  EXPECT_EQ(sysio::column("    12    name", 1, 6), "    12");
  EXPECT_EQ(sysio::column("ab", 1, 4), "ab  ");
  EXPECT_EQ(sysio::column("abcdef", 11, 13), "   ");
  std::int32_t k = 99;
  EXPECT_EQ(sysio::parse_int_field("    12", k), sysio::FieldStatus::Ok);
  EXPECT_EQ(k, 12);
  // A blank field reports Blank and leaves the target at its previous value, 12.
  EXPECT_EQ(sysio::parse_int_field("      ", k), sysio::FieldStatus::Blank);
  EXPECT_EQ(k, 12);
  EXPECT_EQ(sysio::parse_int_field("  1 2 ", k), sysio::FieldStatus::Bad);
  double x = 0;
  // The exponent letter may be missing: "1.5-3" reads as 1.5e-3.
  EXPECT_EQ(sysio::parse_real_field(" 1.5-3  ", x), sysio::FieldStatus::Ok);
  EXPECT_EQ(x, 1.5e-3);
  EXPECT_EQ(sysio::parse_real_field("  ****  ", x), sysio::FieldStatus::Bad);

  // from pads to the full width with blanks and refuses text that is too long or holds a newline;
  // str gives the text without the padding.
  auto t8 = sysio::FixedText<8>::from("abc");
  ASSERT_TRUE(t8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t8->bytes().data()), 8), "abc     ");
  EXPECT_EQ(t8->str(), "abc");
  EXPECT_FALSE(sysio::FixedText<2>::from("abc"));
  EXPECT_FALSE(sysio::FixedText<8>::from("a\nb"));
  const std::byte raw[4] = {std::byte('h'), std::byte('i'), std::byte(0), std::byte(' ')};
  EXPECT_EQ(sysio::FixedText<4>::decode(std::span<const std::byte, 4>(raw)), "hi");
}

TEST(ListReader, RoundTripOfWrittenReals) {
  // A fixed seed makes the 3000 values the same on every run; magnitudes range over 10^-30 to
  // 10^30 times a factor in (-1, 1).
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> mant(-1.0f, 1.0f);
  std::uniform_int_distribution<int> ex(-30, 30);
  // Each line of kExact holds the value three times, in D18.11, D18.11 and E16.9; kShort writes it
  // twice, in D18.7 and E12.4.
  static const sysio::Format kExact{"(2(1X,D18.11),1X,E16.9)"};
  static const sysio::Format kShort{"(1X,D18.7,1X,E12.4)"};
  std::vector<float> vals;
  sysio::TextBuffer exact, shortf;
  for (int k = 0; k < 3000; ++k) {
    float v = mant(rng) * std::pow(10.0f, float(ex(rng)));
    vals.push_back(v);
    exact.write(kExact, v, v, v);
    shortf.write(kShort, v, v);
  }
  ListReader a(exact.text());
  ListReader b(shortf.text());
  for (float v : vals) {
    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(a.read(x, y, z));
    EXPECT_EQ(x, v);  // 11 and 9 significant digits carry a float exactly
    EXPECT_EQ(z, v);
    float p = 0, q = 0;
    ASSERT_TRUE(b.read(p, q));
    float want = 0;
    // The short form rounds, so the expected value is what reading the same D18.7 text back
    // yields, not v itself.
    ASSERT_EQ(sysio::parse_real_token(sysio::trim(sysio::d(v, 18, 7)), want), ReadStatus::Ok);
    EXPECT_EQ(p, want);
  }
  // Every written line was read, with nothing left over.
  EXPECT_TRUE(a.at_end());
}

TEST(ListReader, OpenNeverCreates) {
  namespace fs = std::filesystem;
  // The process id in the name keeps runs started at the same time from sharing a file.
  fs::path p = fs::temp_directory_path() / ("sysio_missing_" + std::to_string(::getpid()) + ".dat");
  ListReader r;
  sysio::IoStatus st = ListReader::open(p, r, std::int64_t{1} << 30);
  // A missing file reports NotFound, and the check below shows that open made no file.
  EXPECT_EQ(st.kind, sysio::IoKind::NotFound);
  EXPECT_FALSE(fs::exists(p));
  // The file uses CR LF line ends and a leading blank before the reals.
  ASSERT_TRUE(sysio::write_file_atomically(p, std::string_view("2\r\n 1.0 2.0\r\n")).ok());
  ASSERT_TRUE(ListReader::open(p, r, std::int64_t{1} << 30).ok());
  std::int32_t n = 0;
  double a = 0, b = 0;
  EXPECT_TRUE(r.read(n));
  EXPECT_TRUE(r.read(a, b));
  EXPECT_EQ(b, 2.0);
  fs::remove(p);
}

}  // namespace
