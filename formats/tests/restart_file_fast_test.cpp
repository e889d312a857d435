// The fast restart readers and writers against the list-reader and format-interpreter references:
// the same outcome (status, line and message) and the same values bit for bit, through the text and
// the file reader, on unusual tokens, unusual line layouts and damage; the same bytes from the
// writers on values at the edges of their fields.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include <filesystem>
#include <limits>

#include "block_borders.hpp"
#include "formats/read_block.hpp"
#include "formats/restart_file.hpp"
#include "restart_fixture.hpp"
#include "sysio/atomic_file.hpp"
#include "fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using formats::Outcome;
using formats::Status;

std::string fixture(const char* name) { return format_fixtures::data_bytes(name); }

// The text with line `n` (1-based) replaced by `line` (which may hold line ends of its own).
std::string with_line(const std::string& text, int n, const std::string& line) {
  // b walks to the start of line n by stepping one past each of the first n-1 line feeds; for n =
  // 1 it stays at 0.
  std::size_t b = 0;
  for (int k = 1; k < n; ++k) b = text.find('\n', b) + 1;
  std::size_t e = text.find('\n', b);
  // The old line's bytes from b up to its line feed are dropped, its carriage return with them, so
  // one "\r" is put back before the kept "\n". On "A\r\nB\r\nC" with n = 2, b = 3 and e = 5, which
  // gives "A\r\n" + line + "\r\nC". A replacement holding "\r\n" of its own therefore spreads one
  // record over several lines.
  return text.substr(0, b) + line + "\r" + text.substr(e);
}

std::string outcome_text(const Outcome& o) {
  // Status, line and detail go into one string, so a single EXPECT_EQ compares all three and
  // prints them all on a mismatch.
  return std::to_string(int(o.status)) + " line " + std::to_string(o.line) + ": " + o.detail;
}

// Holds a file with the given bytes under the system temporary directory and removes it when the
// object goes out of scope.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    // The process id keeps concurrent runs apart and the counter keeps files within one run apart,
    // so each TempFile gets its own name.
    static int n = 0;
    path_ =
        fs::temp_directory_path() / ("restart_fast_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".rs2");
    // A failed write is recorded as a test failure but does not stop the constructor.
    EXPECT_TRUE(sysio::write_file_atomically(path_, std::string_view(bytes)).ok());
  }
  ~TempFile() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The three workpiece readers give the same outcome and, when they read, the same values.
void expect_readers_agree(const std::string& text, const std::string& name) {
  // Each text is read twice, once in full and once with elements_only set, so the early stop is
  // held to the reference as well.
  for (bool elements_only : {false, true}) {
    rf::ReadOptions options;
    options.elements_only = elements_only;
    // Fresh objects on each pass, so values from the first pass cannot make the second look equal.
    rf::Workpiece fast, reference, from_file;
    const Outcome a = rf::read_workpiece_text(text, fast, options);
    const Outcome b = rf::read_workpiece_reference(text, reference, options);
    TempFile file(text);
    const Outcome c = rf::read_workpiece(file.path(), from_file, options);
    // Outcomes are compared even when all three reads fail: damaged texts must give the same
    // status, line and message from each reader.
    EXPECT_EQ(outcome_text(a), outcome_text(b)) << name;
    EXPECT_EQ(outcome_text(a), outcome_text(c)) << name;
    // Values are compared only where both reads succeeded; after a refusal only the outcome
    // counts.
    if (a && b) {
      EXPECT_TRUE(rf::same_bits(fast, reference)) << name;
    }
    if (a && c) {
      EXPECT_TRUE(rf::same_bits(fast, from_file)) << name;
    }
  }
}

// Does the same three-way check for tool sets, with a single pass, as no ReadOptions are passed.
void expect_tool_readers_agree(const std::string& text, const std::string& name) {
  rf::ToolSet fast, reference, from_file;
  const Outcome a = rf::read_tools_text(text, fast);
  const Outcome b = rf::read_tools_reference(text, reference);
  TempFile file(text);
  const Outcome c = rf::read_tools(file.path(), from_file);
  EXPECT_EQ(outcome_text(a), outcome_text(b)) << name;
  EXPECT_EQ(outcome_text(a), outcome_text(c)) << name;
  if (a && b) {
    EXPECT_TRUE(rf::same_bits(fast, reference)) << name;
  }
  if (a && c) {
    EXPECT_TRUE(rf::same_bits(fast, from_file)) << name;
  }
}

// Where two texts first differ, with the line around it (a whole-text diff of megabytes is too slow).
std::string first_difference(const std::string& a, const std::string& b) {
  // k stops at the first unequal byte, or at the shorter length when one text is a prefix of the
  // other.
  std::size_t k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  // Equal texts give the empty string, which is what the callers expect.
  if (k == a.size() && k == b.size()) return "";
  // from is the start of a's line holding byte k. For a = "ab\ncd" and b = "ab\ncx", k = 4 and the
  // line feed lies at 2, so from = 3 and the message shows "cd" vs "cx". Both texts are cut at
  // that same offset, 120 bytes at most.
  const std::size_t from = a.rfind('\n', k) == std::string::npos ? 0 : a.rfind('\n', k) + 1;
  return "at byte " + std::to_string(k) + ": \"" + a.substr(from, 120) + "\" vs \"" + b.substr(from, 120) + "\"";
}

// The writers give the same outcome and bytes, whole and in pieces.
void expect_writers_agree(const rf::Workpiece& w, const std::string& name) {
  for (rf::Profile p : {rf::Profile::rewriter, rf::Profile::transfer}) {
    // fast and reference start out as "old", so both encoders must treat text already in the
    // output the same way; pieces starts empty because the sink only appends.
    std::string fast = "old", reference = "old", pieces;
    const Outcome a = rf::encode_workpiece(w, p, fast);
    const Outcome b = rf::encode_workpiece_reference(w, p, reference);
    // The sink appends each piece and returns true for every one, so the joined pieces are the
    // streamed output.
    const Outcome c = rf::encode_workpiece_pieces(w, p, [&](std::string_view s) {
      pieces.append(s);
      return true;
    });
    EXPECT_EQ(outcome_text(a), outcome_text(b)) << name;
    EXPECT_EQ(outcome_text(a), outcome_text(c)) << name;
    // first_difference keeps the failure message short where EXPECT_EQ would print both texts
    // whole.
    EXPECT_EQ(first_difference(fast, reference), "") << name;
    // Pieces are held to the whole text only after a successful encode; on a refusal only the
    // outcomes must agree.
    if (a) {
      EXPECT_EQ(first_difference(pieces, fast), "") << name;
    }
  }
}

TEST(RestartFileFast, WritersAgreeOnValuesAtTheEdgesOfTheirFields) {
  const double inf = std::numeric_limits<double>::infinity();
  // The list holds signed zeros and pairs on either side of a rounding half (0.99999995 against
  // 0.999999949999, 9.9995 against -9.99949999). It also has values around 99999.5 and 999999.5,
  // exponents of two and three digits, the smallest subnormal, the largest double, NaN and both
  // infinities.
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           -0.5,
                           123.4567,
                           0.99999995,
                           0.999999949999,
                           9.99995e-5,
                           9.9995,
                           -9.99949999,
                           99999.5,
                           999999.4,
                           999999.5,
                           -99999.5,
                           -100000.0,
                           1e7,
                           12345.6789,
                           -0.00001,
                           0.00049,
                           -0.0009999,
                           1e-99,
                           1e-100,
                           1e100,
                           -1e300,
                           1e-300,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::quiet_NaN(),
                           inf,
                           -inf};
  // Each value gets a fresh fixture. Every real field listed gets v, while nodes(3, 8) and
  // tensors_2 get -v, so each value is also written with the opposite sign.
  for (double v : values) {
    rf::Workpiece w = one_hexahedron();
    w.header.h1_real_2 = v;
    w.header.h2_real[3] = v;
    w.nodes(1, 2) = v;
    w.nodes(3, 8) = -v;
    w.boundary_code(3) = v;
    w.node_vectors(2, 1) = v;
    w.element_values(3, 1) = v;
    w.node_scalars(4) = v;
    w.vector_records(2, 1) = v;
    w.scalar_record_reals(1) = v;
    w.point_record_reals(1, 1) = v;
    w.gauss_values(5, 1) = v;
    w.element_extra(1) = v;
    w.tensors_1(9, 1) = v;
    w.tensors_2(1, 1) = -v;
    // std::to_string prints six decimals, so the names of tiny values such as 1e-300 read as
    // 0.000000; the value tested is still the exact one.
    expect_writers_agree(w, "value " + std::to_string(v));

    rf::ToolSet t = two_tools();
    // The tools get the same value in several fields, and the two tool encoders must give the same
    // outcome and the same bytes.
    t.tools[0].value = v;
    t.tools[0].parameters[6] = v;
    t.tools[1].parameters[2] = v;
    t.tools[1].nodes(2, 3) = v;
    std::string fast = "old", reference = "old";
    const Outcome a = rf::encode_tools(t, fast), b = rf::encode_tools_reference(t, reference);
    EXPECT_EQ(outcome_text(a), outcome_text(b)) << v;
    EXPECT_EQ(fast, reference) << v;
  }

  // Integers at the edges of I5, and a title that cannot be one record.
  for (int v : {99999, 100000, -9999, -10000, 0}) {
    rf::Workpiece w = one_hexahedron();
    w.element_group(1) = v;
    w.links(3, 1) = v;
    w.element_flags(1) = v;
    w.header.h5_int[1] = v;
    expect_writers_agree(w, "integer " + std::to_string(v));
  }
  rf::Workpiece w = one_hexahedron();
  w.title = "1.18_two\nlines";
  expect_writers_agree(w, "title with a line end");
}

TEST(RestartFileFast, ReadersAgreeOnUnusualTokensLayoutsAndDamage) {
  const std::string text = fixture("one_hexahedron.rs2");
  // node2 is a whole record for node 2 in the fixture's own layout; the cases put text after it or
  // lines before it to vary the layout without changing its values.
  const std::string node2 = "     2         0.1000000D+01       0.0000000D+00       0.0000000D+00";
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"as written", text},
      {"line feeds only",
       [&] {
         // Drops every carriage return, which leaves the fixture with bare line feeds.
         std::string s;
         for (char c : text)
           if (c != '\r') s += c;
         return s;
       }()},
      {"no line end after the last line", text.substr(0, text.size() - 2)},
      {"byte-order mark", "\xEF\xBB\xBF" + text},
      {"commas", with_line(text, 10, "     2,0.1000000D+01, 0.0 ,0.0")},
      {"a null value", with_line(text, 10, "     2,,0.1000000D+01, 0.0 ,0.0")},
      {"a comma after the values", with_line(text, 10, node2 + " ,")},
      {"tabs", with_line(text, 10, "\t2\t0.1D+01\t0.0\t0.0")},
      {"a record over two lines", with_line(text, 10, "     2  0.1000000D+01\r\n  0.0 0.0")},
      {"a record over three lines", with_line(text, 17, "     1  7\r\n 1 2 3\r\n 4 5 6 7 8")},
      {"a blank line before a record", with_line(text, 10, "\r\n" + node2)},
      {"values after the record", with_line(text, 10, node2 + "  9 words here")},
      {"lower-case exponent letters", with_line(text, 10, "     2  0.1d+01 0.0e+00 -0.5E-01")},
      {"a sign for the exponent letter", with_line(text, 10, "     2  1.5-3 0.25+2 -0.0")},
      {"plus signs and bare forms", with_line(text, 10, "    +2  +1 .5 5.")},
      {"three exponent digits", with_line(text, 10, "     2  0.1000000+101 0.1000000-101 0.5D+0001")},
      {"many digits", with_line(text, 10, "     2  0.12345678901234567890123D+00 123456789012345678901 0.0")},
      {"overflow", with_line(text, 10, "     2  1e400 0 0")},
      {"underflow", with_line(text, 10, "     2  -1e-400 0.1D-320 0")},
      {"a word", with_line(text, 10, "     2  abc 0 0")},
      {"hexadecimal", with_line(text, 10, "     2  0x10 0 0")},
      {"infinity and nan", with_line(text, 10, "     2  inf nan 0")},
      {"two points", with_line(text, 10, "     2  1.0.0 0 0")},
      {"asterisks", with_line(text, 10, "*****         0.0 0.0 0.0")},
      {"an integer with a point", with_line(text, 17, "     1.0  7  1  2  3  4  5  6  7  8")},
      {"an integer too large", with_line(text, 17, "     1  2147483648  1  2  3  4  5  6  7  8")},
      {"an integer with a sign", with_line(text, 17, "    +1  -7  1  2  3  4  5  6  7  8")},
      {"a long integer", with_line(text, 17, "  0000000000001  7  1  2  3  4  5  6  7  8")},
      {"a repeated number", with_line(text, 10, "     1  0 0 0")},
      {"a node outside", with_line(text, 17, "     1  7  1  2  3  4  5  6  7  9")},
      {"a count too large", with_line(text, 24, "  9999")},
      {"a negative count", with_line(text, 24, "    -1")},
      {"the end inside a record", text.substr(0, text.find(node2) + 30)},
      {"the end before a block", text.substr(0, text.find("     1\r\n     5\r\n"))},
      {"only a title", text.substr(0, text.find('\n') + 1)},
      {"a title alone without a line end", "1.18_x"},
      {"a title with a carriage return", "1.18_x\r"},
      {"an old title", with_line(text, 1, "1.17_old")},
      {"empty", ""},
  };
  // Every case goes through expect_readers_agree whether it should read or be refused. The test
  // demands agreement, not a particular outcome, so overflow, asterisks or a count of 9999 only
  // need the same status, line and message from all three readers.
  for (const Case& k : cases) expect_readers_agree(k.text, k.name);

  const std::string tools = fixture("two_tools.rs2");
  const Case tool_cases[] = {
      {"as written", tools},
      {"commas", with_line(tools, 4, "     1,0.0,0.0,-5")},
      {"a record over two lines", with_line(tools, 4, "     1  0.1D+01\r\n 0.0 -0.5D+01")},
      {"a word", with_line(tools, 4, "     1  x 0 0")},
      {"the end inside a tool", tools.substr(0, tools.size() / 2)},
      {"a facet corner outside", with_line(tools, 9, "     1        1      2      4")},
  };
  for (const Case& k : tool_cases) expect_tool_readers_agree(k.text, k.name);
}

using block_borders::MemoryFile;
using ReadBlock = block_borders::SmallBlocks;

// The text with `pad` more characters at the end of its title line: the rest moves by `pad` bytes
// against the block borders.
std::string shifted(const std::string& text, std::size_t pad) {
  // at is the first CR or LF, or the text's size when there is neither, because find_first_of then
  // gives npos and min caps it.
  const std::size_t at = std::min(text.find_first_of("\r\n"), text.size());
  // The padding goes into the title, so every later byte moves by pad without changing: "T\r\nX"
  // with pad 3 gives "Txxx\r\nX".
  return text.substr(0, at) + std::string(pad, 'x') + text.substr(at);
}

// The file reader a block at a time (1, 7, 64 and 4096 bytes): the fixtures and their unusual layouts,
// each record, number and line end put at every offset across a block border, read as the text in
// memory does, with the same outcome and the same values; where the list reader takes over from the
// middle of a block, it gets the text from there on.
TEST(RestartFileFast, RecordsAcrossBlockBordersReadAsInOneBlock) {
  const std::string text = fixture("one_hexahedron.rs2");
  const std::string tools = fixture("two_tools.rs2");
  std::string lf_only;
  for (char c : text)
    if (c != '\r') lf_only += c;
  struct Case {
    const char* name;
    std::string text;
    bool tools;
  } cases[] = {
      {"as written", text, false},
      {"line feeds only", lf_only, false},
      {"byte-order mark", "\xEF\xBB\xBF" + text, false},
      {"a record over two lines", with_line(text, 10, "     2  0.1000000D+01\r\n  0.0 0.0"), false},
      {"a record over three lines", with_line(text, 17, "     1  7\r\n 1 2 3\r\n 4 5 6 7 8"), false},
      {"commas: the list reader from there on", with_line(text, 10, "     2,0.1000000D+01, 0.0 ,0.0"), false},
      {"the end inside a record", text.substr(0, text.size() * 2 / 3), false},
      {"a word", with_line(text, 20, "     1  abc"), false},
      {"tools as written", tools, true},
      {"a tool record over two lines", with_line(tools, 4, "     1  0.1D+01\r\n 0.0 -0.5D+01"), true},
      {"tools with commas", with_line(tools, 4, "     1,0.0,0.0,-5"), true},
  };
  for (const Case& k : cases) {
    // first_line is the offset of the title's line feed, and it bounds the shifts for the large
    // block.
    const std::size_t first_line = k.text.find('\n');
    // The large-block range subtracts the text size from 4096, which needs the text to be shorter
    // than one block.
    ASSERT_LT(k.text.size(), 4096u) << k.name;
    for (std::size_t block : {1, 7, 64, 4096}) {
      // Each shift below a small block; for the large one each that puts its end behind the title.
      const std::size_t from = block <= 64 ? 0 : block - k.text.size();
      const std::size_t to = block <= 64 ? block : block + 1 - first_line;
      for (std::size_t pad = from; pad < to; ++pad) {
        const std::string t = shifted(k.text, pad);
        const MemoryFile file(t);
        const std::string path = file.path();
        // where names the fixture, block size and shift, so a failure message tells which
        // combination broke.
        const std::string where = std::string(k.name) + ", block " + std::to_string(block) + ", shift " +
                                  std::to_string(pad);
        // The file read in small blocks gives what the text gives.
        auto agree = [&](auto whole, auto read_text, auto read_file) {
          auto blocks = whole;
          const Outcome want = read_text(t, whole);
          Outcome got;
          {
            ReadBlock b(block);
            got = read_file(path, blocks);
          }
          // An ASSERT inside the lambda returns from the lambda only, so a mismatch ends this
          // shift while the loops go on to the next one.
          ASSERT_EQ(outcome_text(got), outcome_text(want)) << where;
          if (want) {
            ASSERT_TRUE(rf::same_bits(blocks, whole)) << where;
          }
        };
        // The generic lambdas let one agree body serve both kinds of file; the type of the empty
        // object picks which readers are called.
        if (k.tools) {
          agree(rf::ToolSet{}, [](auto& text, auto& out) { return rf::read_tools_text(text, out); },
                [](auto& file, auto& out) { return rf::read_tools(file, out); });
        } else {
          agree(rf::Workpiece{}, [](auto& text, auto& out) { return rf::read_workpiece_text(text, out); },
                [](auto& file, auto& out) { return rf::read_workpiece(file, out); });
        }
      }
    }
  }
}

TEST(RestartFileFast, WritersAgreeOnManyValuesOfEveryMagnitude) {
  // Random bit patterns over the whole range, short decimals (near the rounding halves of every
  // field) and powers of two, in every real field of both profiles.
  std::uint64_t seed = 12345;
  // A 64-bit linear congruential step from a fixed seed, so every run tests the same values; the
  // shift keeps the upper 53 bits.
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 11;
  };
  std::vector<double> values;
  for (int i = 0; i < 6000; ++i) {
    // One 53-bit draw shifted up by 11 and XORed with another fills all 64 bits, so sign, exponent
    // and mantissa all vary; patterns that give NaN or infinity are dropped.
    const std::uint64_t bits = (next() << 11) ^ next();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    // A draw from 0 to 199999 over 100000 gives a value below 2 with five decimals, scaled by a
    // power of ten from 1e-30 to 1e29. For example, 123457 with power 3 gives 1234.57.
    const double decimal = double(next() % 200000) / 100000.0 * std::pow(10.0, int(next() % 60) - 30);
    values.push_back(next() % 2 ? decimal : -decimal);
    // Powers of two from 2^-200 to 2^199, then whole numbers plus one half, from 0.5 to 99999.5.
    values.push_back(std::ldexp(1.0, int(next() % 400) - 200));
    values.push_back(double(next() % 100000) + 0.5);
  }
  rf::Workpiece w = one_hexahedron();
  // Each pass adds three or four values, so the list holds 18000 to 24000. N and E are chosen so
  // that 3N and 9E fit, and every array copies from the front of the same list.
  const int N = int(values.size() / 3), E = int(values.size() / 9);
  w.nodes.create({3, N}, 0.0);
  w.node_vectors.create({3, N}, 0.0);
  w.node_scalars.create({N}, 0.0);
  std::copy(values.begin(), values.begin() + 3 * N, w.nodes.begin());
  std::copy(values.begin(), values.begin() + 3 * N, w.node_vectors.begin());
  std::copy(values.begin(), values.begin() + N, w.node_scalars.begin());
  // Every element corner is node 1, which is in range for any N, so only the reals vary.
  w.elements.create({8, E}, 1);
  w.element_group.create({E}, 1);
  w.element_values.create({9, E}, 0.0);
  w.gauss_values.create({8, E}, 0.0);
  w.element_extra.create({E}, 0.0);
  std::copy(values.begin(), values.begin() + 9 * E, w.element_values.begin());
  std::copy(values.begin(), values.begin() + 8 * E, w.gauss_values.begin());
  std::copy(values.begin(), values.begin() + E, w.element_extra.begin());
  w.boundary_code.create({N}, 0.0);
  expect_writers_agree(w, "many values");
}

// A workpiece of some megabytes, so that the file reader crosses many of its blocks.
rf::Workpiece large_workpiece(int n) {
  rf::Workpiece w = one_hexahedron();
  // For n = 60 this gives N = 2 * 61 * 61 = 7442 nodes and E = 3600 elements.
  const int N = (n + 1) * (n + 1) * 2, E = n * n;
  // Magnitudes cycle through powers of ten from 1e-6 to 1e6 as k + j grows, and the sine varies
  // signs and digits: value(1, 1) = sin(1.67) * 1e-4.
  auto value = [](int k, int j) { return std::sin(0.37 * k + 1.3 * j) * std::pow(10.0, (k + j) % 13 - 6); };
  w.header.node_count = N;
  w.header.element_count = E;
  w.nodes.create({3, N}, 0.0);
  for (int k = 1; k <= N; ++k)
    for (int a = 1; a <= 3; ++a) w.nodes(a, k) = value(k, a);
  w.element_group.create({E}, 1);
  w.elements.create({8, E}, 0);
  for (int e = 1; e <= E; ++e)
    for (int j = 1; j <= 8; ++j) w.elements(j, e) = 1 + (e * 7 + j * 131) % N;
  w.boundary_code.create({N}, 0.0);
  // Every fifth node gets a code, which is 11 unless k is a multiple of 3, and then -0.5: node 1
  // gets 11, node 6 gets -0.5 and node 11 gets 11.
  for (int k = 1; k <= N; k += 5) w.boundary_code(k) = k % 3 ? 11 : -0.5;
  w.node_vectors.create({3, N}, 0.0);
  w.node_scalars.create({N}, 0.0);
  for (int k = 1; k <= N; ++k) {
    w.node_scalars(k) = value(k, 9);
    for (int a = 1; a <= 3; ++a) w.node_vectors(a, k) = -value(k, a + 3);
  }
  w.element_values.create({9, E}, 0.0);
  w.gauss_values.create({8, E}, 0.0);
  w.element_extra.create({E}, 0.0);
  w.element_flags.create({E}, 1);
  for (int e = 1; e <= E; ++e) {
    for (int j = 1; j <= 9; ++j) w.element_values(j, e) = value(e, j + 10);
    for (int j = 1; j <= 8; ++j) w.gauss_values(j, e) = value(e, j + 20);
    w.element_extra(e) = value(e, 30);
  }
  return w;
}

TEST(RestartFileFast, LargeFilesAcrossBlocksWithAFaultOrAnUnusualLineDeepInside) {
  // n = 60 gives more than 2 MiB of text, as checked below, so the file reader crosses many
  // blocks.
  const rf::Workpiece w = large_workpiece(60);
  std::string text;
  ASSERT_TRUE(rf::encode_workpiece(w, rf::Profile::rewriter, text));
  ASSERT_GT(text.size(), std::size_t(2) << 20);
  std::string reference;
  ASSERT_TRUE(rf::encode_workpiece_reference(w, rf::Profile::rewriter, reference));
  // EXPECT_TRUE on == avoids printing megabytes of text on a mismatch, which EXPECT_EQ would do.
  EXPECT_TRUE(text == reference);
  std::string transfer, transfer_reference;
  ASSERT_TRUE(rf::encode_workpiece(w, rf::Profile::transfer, transfer));
  ASSERT_TRUE(rf::encode_workpiece_reference(w, rf::Profile::transfer, transfer_reference));
  EXPECT_TRUE(transfer == transfer_reference);

  // Read back and written again: the same bytes.
  rf::Workpiece back;
  // The round trip goes through the file reader, so the blocked path is what must reproduce every
  // value.
  TempFile file(text);
  ASSERT_TRUE(rf::read_workpiece(file.path(), back));
  std::string again;
  ASSERT_TRUE(rf::encode_workpiece(back, rf::Profile::rewriter, again));
  // The title line is left out because a rewrite changes the title, while every other byte must
  // stay the same.
  EXPECT_TRUE(again.substr(again.find('\n')) == text.substr(text.find('\n')));

  // Lines far behind the first blocks: the gauss values lie in the last part of the file.
  const std::size_t at = text.find("\r\n", text.size() - text.size() / 5) + 2;
  const std::size_t end = text.find("\r\n", at);
  const std::string line = text.substr(at, end - at);
  // The line's first six characters open every edit, so each edit keeps that prefix and changes
  // what follows.
  const std::string number = line.substr(0, 6);
  const std::string edits[] = {
      number + "," + line.substr(6),     // the list reader takes over there
      number + "\r\n" + line.substr(6),  // a record over two lines
      number + " 0.5D+00 abc",           // a word
      number + " 0.5D+00",               // too few values, the next line's taken
  };
  for (const std::string& edit : edits) {
    // Each edit replaces only that one line and leaves the rest of the text as written.
    const std::string t = text.substr(0, at) + edit + text.substr(end);
    // The first 40 characters of the edit name the case.
    expect_readers_agree(t, edit.substr(0, 40));
  }
  // Cutting 20 bytes into that line ends the text inside a record.
  expect_readers_agree(text.substr(0, at + 20), "cut deep inside");
}

TEST(RestartFileFast, StreamedWriteGivesTheSameFileAndRefusesWhatDoesNotFit) {
  const fs::path file = fs::temp_directory_path() / ("restart_fast_write_" + std::to_string(::getpid()) + ".rs2");
  rf::Workpiece w = large_workpiece(40);
  // The streamed write must leave on disk exactly the reference encoder's text for the same
  // profile.
  ASSERT_TRUE(rf::write_workpiece(file, w, rf::Profile::transfer));
  std::string written, expected;
  // The read limit of 1 GiB is far above this file's size.
  ASSERT_TRUE(sysio::read_file(file, written, std::int64_t{1} << 30).ok());
  ASSERT_TRUE(rf::encode_workpiece_reference(w, rf::Profile::transfer, expected));
  EXPECT_TRUE(written == expected);

  // A value that does not fit, late in the text: refused, and the file keeps its bytes.
  w.gauss_values(8, w.gauss_values.extent(2)) = std::numeric_limits<double>::quiet_NaN();
  const Outcome o = rf::write_workpiece(file, w, rf::Profile::transfer);
  EXPECT_EQ(o.status, Status::too_large);
  std::string after;
  ASSERT_TRUE(sysio::read_file(file, after, std::int64_t{1} << 30).ok());
  // The refused write must leave the file exactly as the successful write left it.
  EXPECT_TRUE(after == expected);
  fs::remove(file);
}

}  // namespace
