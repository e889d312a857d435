// Triangle surface files: both written variants byte for byte, and the reading rules with their
// damaged cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <random>

#include "../src/fast_fields.hpp"
#include "block_borders.hpp"
#include "formats/tri_surface.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/text_file.hpp"

namespace {

namespace ts = formats::tri_surface;
using formats::Status;

// Four triangles over five vertices; vertex 5 carries the values of the field examples.
ts::Surface small_surface() {
  ts::Surface s;
  const double v[5][3] = {{0, 0, 0}, {1.5, 0, 0}, {0, -2.0, 0}, {12.34567, 1.25, -0.003}, {1e5, 0, 0}};
  s.vertices.create({3, 5}, 0.0);
  for (int k = 1; k <= 5; ++k)
    for (int a = 1; a <= 3; ++a) s.vertices(a, k) = v[k - 1][a - 1];
  const int t[4][3] = {{1, 2, 3}, {3, 2, 4}, {4, 5, 1}, {5, 4, 3}};
  s.triangles.create({3, 4}, 0);
  s.objects.create({4}, 1);
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 3; ++j) s.triangles(j, k) = t[k - 1][j - 1];
  s.objects(3) = 2;
  s.objects(4) = 7;
  return s;
}

const char* converted_bytes =
    "MESH    dimension 3 ElemType Triangle  Nnode 3\r\n"
    "Coordinates\r\n"
    "      1   0.0000E+00   0.0000E+00   0.0000E+00\r\n"
    "      2   0.1500E+01   0.0000E+00   0.0000E+00\r\n"
    "      3   0.0000E+00  -0.2000E+01   0.0000E+00\r\n"
    "      4   0.1235E+02   0.1250E+01  -0.3000E-02\r\n"
    "      5   0.1000E+06   0.0000E+00   0.0000E+00\r\n"
    "end coordinates\r\n"
    "Elements\r\n"
    "      1       1       2       3\r\n"
    "      2       3       2       4\r\n"
    "      3       4       5       1\r\n"
    "      4       5       4       3\r\n"
    "end elements\r\n";

const char* extracted_bytes =
    " MESH    dimension 3 ElemType Triangle  Nnode 3\r\n"
    " Coordinates\r\n"
    "     1     0.0000E+00    0.0000E+00    0.0000E+00\r\n"
    "     2     0.1500E+01    0.0000E+00    0.0000E+00\r\n"
    "     3     0.0000E+00   -0.2000E+01    0.0000E+00\r\n"
    "     4     0.1235E+02    0.1250E+01   -0.3000E-02\r\n"
    "     5     0.1000E+06    0.0000E+00    0.0000E+00\r\n"
    " end coordinates\r\n"
    " Elements\r\n"
    "     1       1      2      3      1\r\n"
    "     2       3      2      4      1\r\n"
    "     3       4      5      1      2\r\n"
    "     4       5      4      3      7\r\n"
    " end elements\r\n";

TEST(TriSurface, EncodesBothVariantsByteForByte) {
  std::string out;
  ASSERT_TRUE(ts::encode(small_surface(), ts::Variant::converted, out));
  EXPECT_EQ(out, converted_bytes);
  ASSERT_TRUE(ts::encode(small_surface(), ts::Variant::extracted, out));
  EXPECT_EQ(out, extracted_bytes);
}

TEST(TriSurface, RefusesNumbersItsFieldsCannotHold) {
  ts::Surface s = small_surface();
  s.objects(2) = 100000;
  std::string out = "old";
  EXPECT_EQ(ts::encode(s, ts::Variant::extracted, out).status, Status::too_large);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ts::encode(s, ts::Variant::converted, out));  // no object numbers in this variant

  ts::Surface big;
  big.vertices.create({3, 100000}, 0.0);
  big.triangles.create({3, 4}, 1);
  big.objects.create({4}, 1);
  EXPECT_EQ(ts::encode(big, ts::Variant::extracted, out).status, Status::too_large);
  EXPECT_TRUE(ts::encode(big, ts::Variant::converted, out));

  ts::Surface nan = small_surface();
  nan.vertices(2, 3) = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ts::encode(nan, ts::Variant::converted, out).status, Status::too_large);
}

TEST(TriSurface, ReadsBothVariantsBack) {
  for (int layout : {0, 1}) {
    ts::Surface s;
    ASSERT_TRUE(ts::read_text(layout == 0 ? converted_bytes : extracted_bytes, layout, s)) << layout;
    ASSERT_EQ(s.vertex_count(), 5);
    ASSERT_EQ(s.triangle_count(), 4);
    EXPECT_EQ(s.vertices(1, 4), double(12.35f));
    EXPECT_EQ(s.vertices(3, 4), double(-0.003f));
    EXPECT_EQ(s.triangles(3, 2), 4);
    EXPECT_EQ(s.objects(4), layout == 0 ? 1 : 7);
  }
}

// A surface text around a vertex block and an element block.
std::string surface(const std::string& vertices, const std::string& elements, const std::string& header = "MESH",
                    const std::string& start = "Coordinates", const std::string& end = "end coordinates",
                    const std::string& elements_start = "Elements") {
  return header + "\n" + start + "\n" + vertices + end + "\n" + elements_start + "\n" + elements + "end elements\n";
}

const std::string four_vertices = "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n";
const std::string four_triangles = "1 1 2 3\n2 1 2 4\n3 1 3 4\n4 2 3 4\n";

TEST(TriSurface, ReadingRules) {
  // Rows that load, with what must hold afterwards.
  {
    ts::Surface s;  // lower-case block words between blanks, CR LF, a tab in a line
    ASSERT_TRUE(ts::read_text(surface("1 0 0 0\r\n2\t1 0 0\r\n3 0 1 0\r\n4 0 0 1\r\n", four_triangles, "MESH",
                                      "   coordinates  ", "end coordinates", " elements"),
                              0, s));
    EXPECT_EQ(s.vertex_count(), 4);
  }
  {
    ts::Surface s;  // vertex lines in any order are stored by their own numbers; a line continues
    ASSERT_TRUE(ts::read_text(surface("3 0 1 0\n1 0 0\n0\n4 0 0 1\n2 1 0 0\n", four_triangles), 0, s));
    EXPECT_EQ(s.vertex_count(), 4);
    EXPECT_EQ(s.vertices(2, 3), 1.0);
    EXPECT_EQ(s.vertices(1, 2), 1.0);
  }
  {
    ts::Surface s;  // 0.001 stays, 0.0009 and -0.0009 become 0
    ASSERT_TRUE(ts::read_text(surface("1 0.001 0.0009 -0.0009\n2 1 0 0\n3 0 1 0\n4 0 0 1\n", four_triangles), 0, s));
    EXPECT_EQ(s.vertices(1, 1), double(0.001f));
    EXPECT_EQ(s.vertices(2, 1), 0.0);
    EXPECT_EQ(s.vertices(3, 1), 0.0);
  }
  {
    ts::Surface s;  // values after the fourth on a vertex line are ignored; a header reading
                    // "Coordinates" is not the block start
    ASSERT_TRUE(
        ts::read_text(surface("1 0 0 0 9 9\n2 1 0 0\n3 0 1 0\n4 0 0 1\n", four_triangles, "Coordinates"), 0, s));
  }

  // Rows that are damaged, with the reason.
  struct Case {
    const char* name;
    std::string text;
    int layout;
  } cases[] = {
      {"three triangles", surface(four_vertices, "1 1 2 3\n2 1 2 4\n3 1 3 4\n"), 0},
      {"capital COORDINATES", surface(four_vertices, four_triangles, "MESH", "COORDINATES"), 0},
      {"Coordinates: with a colon", surface(four_vertices, four_triangles, "MESH", "Coordinates:"), 0},
      {"Elements straight after the last vertex", "MESH\nCoordinates\n" + four_vertices + "Elements\n" + four_triangles,
       0},
      {"no Elements line", "MESH\nCoordinates\n" + four_vertices + "end coordinates\n", 0},
      {"empty file", "", 0},
      {"vertex number outside 1..N", surface("1 0 0 0\n2 1 0 0\n3 0 1 0\n5 0 0 1\n", four_triangles), 0},
      {"vertex number repeated", surface("1 0 0 0\n2 1 0 0\n2 0 1 0\n4 0 0 1\n", four_triangles), 0},
      {"triangle number repeated", surface(four_vertices, "1 1 2 3\n1 1 2 4\n3 1 3 4\n4 2 3 4\n"), 0},
      {"triangle number outside 1..T", surface(four_vertices, "1 1 2 3\n2 1 2 4\n3 1 3 4\n9 2 3 4\n"), 0},
      {"corner outside 1..N", surface(four_vertices, "1 1 2 3\n2 1 2 4\n3 1 3 4\n4 2 3 5\n"), 0},
      {"corner 0", surface(four_vertices, "1 0 2 3\n2 1 2 4\n3 1 3 4\n4 2 3 4\n"), 0},
      {"layout 1 without object numbers", surface(four_vertices, four_triangles), 1},
      {"layout 2", surface(four_vertices, four_triangles), 2},
  };
  for (const Case& k : cases) {
    ts::Surface s = small_surface();
    formats::Outcome o = ts::read_text(k.text, k.layout, s);
    EXPECT_EQ(o.status, Status::damaged) << k.name;
    EXPECT_FALSE(o.detail.empty()) << k.name;
    EXPECT_EQ(s.vertex_count(), 5) << k.name;  // the caller's record is untouched
  }
}

// The fast pass against the list reader alone: the same outcome, place and content on the texts
// above and on random surfaces with CR LF, tabs, continued lines, commas, blank lines and jitter.
TEST(TriSurface, FastPassAgreesWithTheListReader) {
  std::vector<std::pair<std::string, int>> texts = {
      {surface("1 0 0 0\r\n2\t1 0 0\r\n3 0 1 0\r\n4 0 0 1\r\n", four_triangles, "MESH", " coordinates ", "end",
               " elements"),
       0},
      {surface("3 0 1 0\n1 0 0\n0\n4 0 0 1\n2 1 0 0\n", four_triangles), 0},
      {surface("1 0,0,0\n2 1 0 0\n\n3 0 1 0\n4 0 0 1\n", four_triangles), 0},
      {surface(four_vertices, "1 1 2 3 5\n2 1 2 4 6\n3 1 3 4\n7\n4 2 3 4 8\n"), 1},
      {surface(four_vertices, "1 1 2 3\n2 1 2 4\n3 1 3 4\n"), 0},
      {"MESH\nCoordinates\n" + four_vertices + "Elements\n" + four_triangles, 0},
      {surface("1 0 0 0\n2 1 0 0\n2 0 1 0\n4 0 0 1\n", four_triangles), 0},
      {surface(four_vertices, four_triangles), 1},
      {surface(four_vertices, "1 1 2 3\n2 1 2 5\n3 1 3 4\n4 2 3 4\n"), 0},
      {surface(four_vertices, "1 1 2 3 1\n2 1 2 4 1\n3 1 3 4\n4 2 3 4 1\n"), 1},
      {surface(four_vertices, "1 1 2 3\n2 1 2 4\n4 1 3 4\n4 2 3 4\n"), 0},
      {surface("1 0 0 0.0009\n2 1 0 -0.001\n3 0 1 0\n4 0 0 1\n", four_triangles + "5 1 2 3 junk\n"), 0},
      {"", 0},
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-100, 100), jitter(-0.0004f, 0.0004f);
  for (int round = 0; round < 16; ++round) {
    const std::string nl = round % 2 ? "\r\n" : "\n", sep = round % 3 ? " " : "\t ";
    const int N = 30, T = 40;
    std::string v, e;
    for (int i = 1; i <= N; ++i) {
      const int k = round % 4 == 1 ? i : N + 1 - i;  // numbered in order, or backwards
      v += "  " + std::to_string(k);
      for (int a = 0; a < 3; ++a) {
        char buf[32];
        std::snprintf(buf, sizeof buf, round % 4 == 0 ? "%.4E" : "%.6f", double(coord(rng) + jitter(rng)));
        v += sep + buf;
      }
      v += (round == 5 && k == 7 ? "\n" : "") + nl;  // one blank line inside the block in round 5
    }
    for (int t = 1; t <= T; ++t) {
      e += ' ';
      e += std::to_string(t) + sep + std::to_string(1 + t % N) + " " + std::to_string(1 + (t + 3) % N) + " " +
           std::to_string(1 + (t + 7) % N);
      if (round % 2) {
        e += ' ';
        e += std::to_string(t % 4 + 1);
      }
      e += nl;
    }
    texts.emplace_back(surface(v, e), round % 2);
  }
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("tri_fast_" + std::to_string(::getpid()) + ".tri.msh");
  for (const auto& [text, layout] : texts) {
    ts::Surface fast, ref, from_file;
    const formats::Outcome a = ts::read_text(text, layout, fast);
    const formats::Outcome b = ts::read_text_reference(text, layout, ref);
    ASSERT_EQ(a.status, b.status) << text;
    EXPECT_EQ(a.line, b.line) << text;
    EXPECT_EQ(a.detail, b.detail) << text;
    // The file reader (in blocks) on the same bytes.
    ASSERT_TRUE(sysio::write_file_atomically(file, std::string_view(text)).ok());
    const formats::Outcome c = ts::read(file, layout, from_file);
    EXPECT_EQ(c.status, a.status) << text;
    EXPECT_EQ(c.line, a.line) << text;
    EXPECT_TRUE(from_file.vertices == fast.vertices && from_file.triangles == fast.triangles &&
                from_file.objects == fast.objects)
        << text;
    ASSERT_EQ(fast.vertex_count(), ref.vertex_count());
    ASSERT_EQ(fast.triangle_count(), ref.triangle_count());
    for (int k = 1; k <= fast.vertex_count(); ++k)
      for (int c = 1; c <= 3; ++c) EXPECT_EQ(fast.vertices(c, k), ref.vertices(c, k));
    for (int t = 1; t <= fast.triangle_count(); ++t) {
      for (int j = 1; j <= 3; ++j) EXPECT_EQ(fast.triangles(j, t), ref.triangles(j, t));
      EXPECT_EQ(fast.objects(t), ref.objects(t));
    }
  }
  fs::remove(file);
}

// Every kind of line of both layouts on each side of a block border at every offset: the header line,
// which is not read, is padded so that the lines after it move over the border byte by byte. The file
// read with small blocks gives what the text held whole gives.
TEST(TriSurface, LinesAcrossBlockBordersReadAsInOneBlock) {
  std::string marked = "\xEF\xBB\xBF" + surface("1 0.001 0.0009 -0.0009\n2\t1 0 0\n3 0 1 0\n4 -1.5e-2 0 1\n",
                                                four_triangles, "MESH", "   coordinates  ", "end", " elements");
  marked.pop_back();  // no end on the last line
  const std::string wide = surface("1 0 0 0\n2 1" + std::string(300, ' ') + "0 0\n3 0 1 0\n4 0 0 1\n", four_triangles);
  const struct {
    const char* name;
    std::string text;
    int layout;
  } fixtures[] = {
      {"converted", converted_bytes, 0},
      {"extracted", extracted_bytes, 1},
      {"byte-order mark, blanks, tabs, no last end", marked, 0},
      {"a line longer than a block", wide, 0},
      {"a vertex continued on the next line", surface("3 0 1 0\n1 0 0\n0\n4 0 0 1\n2 1 0 0\n", four_triangles), 0},
      {"an object number on the next line", surface(four_vertices, "1 1 2 3 5\n2 1 2 4 6\n3 1 3 4\n7\n4 2 3 4 8\n"),
       1},
      {"a vertex number repeated", surface("1 0 0 0\n2 1 0 0\n2 0 1 0\n4 0 0 1\n", four_triangles), 0},
      {"three triangles", surface(four_vertices, "1 1 2 3\n2 1 2 4\n3 1 3 4\n"), 0},
  };
  block_borders::ScratchFile scratch("tri_borders");
  for (const auto& f : fixtures) {
    ts::Surface whole;
    const formats::Outcome a = ts::read_text(f.text, f.layout, whole);
    const std::size_t head = f.text.find('\n') - (f.text[f.text.find('\n') - 1] == '\r' ? 1 : 0);
    for (std::size_t block : block_borders::small_sizes)
      for (std::size_t pad : block_borders::paddings(block, f.text.size() - head)) {
        SCOPED_TRACE(std::string(f.name) + ", block " + std::to_string(block) + ", padding " + std::to_string(pad));
        const std::string bytes = f.text.substr(0, head) + std::string(pad, 'x') + f.text.substr(head);
        const block_borders::SmallBlocks small(block);
        ts::Surface s;
        const formats::Outcome b = ts::read(scratch.with(bytes), f.layout, s);
        ASSERT_EQ(a.status, b.status);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.detail, b.detail);
        ASSERT_TRUE(s.vertices == whole.vertices && s.triangles == whole.triangles && s.objects == whole.objects);
      }
  }
}

TEST(TriSurface, WriteReplacesTheFileAndAMissingFileIsReported) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tri_write_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(ts::write(dir / "obj1_srf.tri.msh", small_surface(), ts::Variant::extracted));
  std::string text;
  ASSERT_TRUE(sysio::read_file(dir / "obj1_srf.tri.msh", text, std::int64_t{1} << 30).ok());
  EXPECT_EQ(text, extracted_bytes);
  ts::Surface s;
  EXPECT_EQ(ts::read(dir / "none.tri.msh", 1, s).status, Status::missing);
  fs::remove_all(dir);
}

// The flat writer from single-precision arrays gives encode's bytes for the same surface, with its
// refusals before the file is touched, and writes them in chunks (a surface larger than one); also
// with values repeated throughout.
TEST(TriSurface, FlatConvertedVariantMatchesEncode) {
  namespace fs = std::filesystem;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> coord(-300, 300);
  for (int round = 0; round < 3; ++round) {
    const int N = round == 0 ? 5 : 30000;
    std::vector<float> v(std::size_t(3 * N));
    for (float& c : v) c = N == 5 ? 0.0f : coord(rng);
    // Values coming back again and again, as the corners of an STL surface do.
    if (round == 2)
      for (std::size_t i = 600; i < v.size(); ++i) v[i] = v[std::uniform_int_distribution<std::size_t>(0, 5999)(rng)];
    if (N == 5) v = {0, 0, 0, 1.5f, 0, 0, 0, -2.0f, 0, 12.34567f, 1.25f, -0.003f, 1e5f, 0, -0.0f};
    const int T = N - 1;
    std::vector<std::int32_t> tri(std::size_t(3 * T));
    for (std::size_t i = 0; i < tri.size(); ++i) tri[i] = std::int32_t(1 + (i * 7919) % std::size_t(N));
    ts::Surface s;
    s.vertices.create({3, N}, 0.0);
    s.triangles.create({3, T}, 0);
    s.objects.create({T}, 1);
    for (int k = 1; k <= N; ++k)
      for (int a = 1; a <= 3; ++a) s.vertices(a, k) = v[std::size_t(3 * (k - 1) + a - 1)];
    for (int t = 1; t <= T; ++t)
      for (int j = 1; j <= 3; ++j) s.triangles(j, t) = tri[std::size_t(3 * (t - 1) + j - 1)];
    std::string expected, flat;
    ASSERT_TRUE(ts::encode(s, ts::Variant::converted, expected));
    ASSERT_TRUE(ts::encode_converted(v, tri, flat));
    EXPECT_EQ(flat, expected);
    const fs::path dir = fs::temp_directory_path() / ("tri_flat_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (sysio::WriteMode mode : {sysio::WriteMode::Replace, sysio::WriteMode::InPlace}) {
      ASSERT_TRUE(ts::write_converted(dir / "a.tri.msh", v, tri, mode));
      std::string text;
      ASSERT_TRUE(sysio::read_file(dir / "a.tri.msh", text, std::int64_t{1} << 30).ok());
      EXPECT_EQ(text, expected);
    }
    // Refused before the old file is touched: a value E12.4 cannot show, a number I7 cannot hold.
    std::vector<float> bad = v;
    bad[4] = std::numeric_limits<float>::infinity();
    formats::Outcome o = ts::write_converted(dir / "a.tri.msh", bad, tri, sysio::WriteMode::InPlace);
    EXPECT_EQ(o.status, Status::too_large);
    EXPECT_EQ(o.line, 4);
    std::vector<std::int32_t> wide = tri;
    wide[3] = 10000000;
    EXPECT_EQ(ts::write_converted(dir / "a.tri.msh", v, wide).status, Status::too_large);
    // Far into the arrays, the first refused value gives the line; the ends of I7 pass.
    if (N > 5) {
      struct Refusal {
        std::size_t vertex_at, triangle_at;  // where the value goes (past the end: nowhere)
        float coordinate;
        std::int32_t number;
        int line;  // 0: written
      };
      const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
      const std::size_t nowhere = std::size_t(-1);
      const Refusal refusals[] = {
          {3 * 2500 + 2, nowhere, nan, 0, 2503},
          {3 * std::size_t(N) - 1, nowhere, -inf, 0, N + 2},
          {3 * 2500 + 2, 7, nan, -1000000, 2503},
          {nowhere, 3 * 20000 + 1, 0, -1000000, N + 5 + 20000},
          {nowhere, 3 * std::size_t(T) - 1, 0, 10000000, N + 5 + T - 1},
          {nowhere, 3 * 20000 + 1, 0, -999999, 0},
          {nowhere, 3 * 20000 + 1, 0, 9999999, 0},
      };
      for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.line);
        std::vector<float> values = v;
        std::vector<std::int32_t> numbers = tri;
        if (r.vertex_at != nowhere) values[r.vertex_at] = r.coordinate;
        if (r.triangle_at != nowhere) numbers[r.triangle_at] = r.number;
        std::string out;
        const formats::Outcome refused = ts::encode_converted(values, numbers, out);
        EXPECT_EQ(refused.ok(), r.line == 0);
        if (r.line != 0) {
          EXPECT_EQ(refused.status, Status::too_large);
          EXPECT_EQ(refused.line, r.line);
        }
      }
    }
    std::string text;
    ASSERT_TRUE(sysio::read_file(dir / "a.tri.msh", text, std::int64_t{1} << 30).ok());
    EXPECT_EQ(text, expected);
    fs::remove_all(dir);
  }
}

// The converted variant through the record writer and its format, line by line: the reference the
// flat writers are held to.
std::string literal_converted(const std::vector<float>& v, const std::vector<std::int32_t>& tri) {
  static const sysio::Format vertex{"(I7,3(1X,E12.4))"};
  static const sysio::Format triangle{"(I7,3(1X,I7))"};
  sysio::TextBuffer buf;
  buf.write_text("MESH    dimension 3 ElemType Triangle  Nnode 3");
  buf.write_text("Coordinates");
  for (std::size_t k = 0; k < v.size() / 3; ++k)
    buf.write(vertex, int(k + 1), double(v[3 * k]), double(v[3 * k + 1]), double(v[3 * k + 2]));
  buf.write_text("end coordinates");
  buf.write_text("Elements");
  for (std::size_t t = 0; t < tri.size() / 3; ++t) buf.write(triangle, int(t + 1), tri[3 * t], tri[3 * t + 1], tri[3 * t + 2]);
  buf.write_text("end elements");
  return buf.release();
}

// The whole text of a written surface file (up to 1 GB).
std::string whole_file(const std::filesystem::path& file) {
  std::string text;
  EXPECT_TRUE(sysio::read_file(file, text, std::int64_t{1} << 30).ok());
  return text;
}

// Made in pieces on several threads (more vertices and triangles than one piece holds, values that
// come back as STL corners do, and the field examples), the text is the record writer's byte for
// byte; the surface given back is the file read; triangles made while the vertices are written come
// out the same, and a refusal of them (a number I7 cannot hold, or none made) keeps the old file.
TEST(TriSurface, ConvertedTextMadeOnSeveralThreadsIsTheRecordWritersText) {
  namespace fs = std::filesystem;
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> coord(-300, 300);
  const int N = 100003, T = 70001;
  std::vector<float> v(std::size_t(3 * N));
  for (float& c : v) c = coord(rng);
  for (std::size_t i = 600; i < v.size(); ++i)
    if (i % 5 != 0) v[i] = v[std::uniform_int_distribution<std::size_t>(0, i - 1)(rng)];
  const float examples[] = {0, 1.5f, -2.0f, 12.34567f, 1.25f, -0.003f, 1e5f, -0.0f, 0.0009f, 99995.0f, 1e-30f, 3e38f};
  for (std::size_t i = 0; i < std::size(examples); ++i) v[i * 7919 % v.size()] = examples[i];
  std::vector<std::int32_t> tri(std::size_t(3 * T));
  for (std::size_t i = 0; i < tri.size(); ++i) tri[i] = std::int32_t(1 + (i * 7919) % std::size_t(N));
  const std::string expected = literal_converted(v, tri);
  ts::Surface read_back;
  ASSERT_TRUE(ts::read_text(expected, 0, read_back));
  const fs::path dir = fs::temp_directory_path() / ("tri_pieces_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "a.tri.msh";
  auto file_text = [&] { return whole_file(file); };
  for (int threads : {1, 2, 3, 8, 0}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    std::string flat;
    ASSERT_TRUE(ts::encode_converted(v, tri, flat, threads));
    EXPECT_TRUE(flat == expected);
    for (bool late : {false, true}) {
      std::vector<std::int32_t> made(tri.size(), 0);
      std::function<bool()> ready;
      if (late) ready = [&] { return std::copy(tri.begin(), tri.end(), made.begin()), true; };
      ts::Surface got;
      ASSERT_TRUE(ts::write_converted(file, v, late ? made : tri, ready, sysio::WriteMode::Replace, &got, threads));
      EXPECT_TRUE(file_text() == expected);
      EXPECT_EQ(got.vertices.storage(), read_back.vertices.storage());
      EXPECT_EQ(got.triangles.storage(), read_back.triangles.storage());
      EXPECT_EQ(got.objects.storage(), read_back.objects.storage());
    }
    std::vector<std::int32_t> made(tri.size(), 1);
    formats::Outcome o = ts::write_converted(
        file, v, made, [&] { return made[7] = 10000000, true; }, sysio::WriteMode::Replace, nullptr, threads);
    EXPECT_EQ(o.status, Status::too_large);
    EXPECT_EQ(o.line, N + 5 + 2);
    o = ts::write_converted(file, v, made, [] { return false; }, sysio::WriteMode::Replace, nullptr, threads);
    EXPECT_EQ(o.status, Status::write_failed);
    // In place the triangles are waited for and checked before the file is touched.
    o = ts::write_converted(file, v, made, [] { return true; }, sysio::WriteMode::InPlace, nullptr, threads);
    EXPECT_EQ(o.status, Status::too_large);
    EXPECT_TRUE(file_text() == expected);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
  fs::remove_all(dir);
}

// Every thread writes several ranges of lines straight into their places: the file is the one-thread
// file byte for byte (and the record writer's), with STL-like repeated corners, also when one writer
// makes the vertex block durable aside while the triangles are still being made; a refusal of the
// late triangles, a write failing part way (on any thread, the triangles at hand or late) or a folder
// that is not there keeps the old file and leaves no temporary file; the surface given back is only
// set on success.
TEST(TriSurface, ConvertedFileWrittenInPlacesOnManyThreadsIsTheOneThreadFile) {
  namespace fs = std::filesystem;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-50, 50);
  const int N = 300007, T = 200003;
  std::vector<float> v(std::size_t(3 * N));
  for (float& c : v) c = coord(rng);
  for (std::size_t i = 900; i < v.size(); ++i)
    if (i % 3 != 0) v[i] = v[i - 3 * std::uniform_int_distribution<std::size_t>(1, 300)(rng)];
  std::vector<std::int32_t> tri(std::size_t(3 * T));
  for (std::size_t i = 0; i < tri.size(); ++i) tri[i] = std::int32_t(1 + (i * 104729) % std::size_t(N));
  const fs::path dir = fs::temp_directory_path() / ("tri_placed_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "a.tri.msh";
  auto file_text = [&] { return whole_file(file); };
  auto only_the_file = [&] { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()) == 1; };
  ts::Surface one_thread;
  ASSERT_TRUE(ts::write_converted(file, v, tri, {}, sysio::WriteMode::Replace, &one_thread, 1));
  const std::string expected = file_text();
  EXPECT_EQ(expected.size(), 61 + std::size_t(N) * 48 + 27 + std::size_t(T) * 33 + 14);
  EXPECT_TRUE(expected == literal_converted(v, tri));
  for (int threads : {1, 2, 5, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ASSERT_TRUE(sysio::write_file_atomically(file, std::string_view("old\r\n")).ok());
    std::vector<std::int32_t> made(tri.size(), 0);
    ts::Surface got;
    ASSERT_TRUE(ts::write_converted(
        file, v, made, [&] { return std::copy(tri.begin(), tri.end(), made.begin()), true; },
        sysio::WriteMode::Replace, &got, threads));
    EXPECT_TRUE(file_text() == expected);
    EXPECT_EQ(got.vertices.storage(), one_thread.vertices.storage());
    EXPECT_EQ(got.triangles.storage(), one_thread.triangles.storage());
    EXPECT_EQ(got.objects.storage(), one_thread.objects.storage());

    ts::Surface untouched;
    std::vector<std::int32_t> late(tri.size(), 1);
    formats::Outcome o = ts::write_converted(
        file, v, late, [&] { return late[3 * T - 1] = -1000000, true; }, sysio::WriteMode::Replace, &untouched,
        threads);
    EXPECT_EQ(o.status, Status::too_large);
    EXPECT_EQ(o.line, N + 5 + T - 1);
    EXPECT_TRUE(file_text() == expected);
    EXPECT_TRUE(only_the_file());
    EXPECT_EQ(untouched.triangle_count(), 0);
    for (const bool late_triangles : {false, true})
      for (std::int64_t after :
           {std::int64_t{100}, std::int64_t(expected.size()) / 2, std::int64_t(expected.size()) - 1}) {
        SCOPED_TRACE(late_triangles ? "late triangles" : "triangles at hand");
        std::vector<std::int32_t> made(tri.size(), 0);
        std::function<bool()> ready;
        if (late_triangles) ready = [&] { return std::copy(tri.begin(), tri.end(), made.begin()), true; };
        sysio::test_hooks::set_write_faults({after, false, ENOSPC});
        o = ts::write_converted(file, v, late_triangles ? made : tri, ready, sysio::WriteMode::Replace, &untouched,
                                threads);
        sysio::test_hooks::reset_write_faults();
        EXPECT_EQ(o.status, Status::write_failed) << after;
        EXPECT_TRUE(file_text() == expected);
        EXPECT_TRUE(only_the_file());
        EXPECT_EQ(untouched.triangle_count(), 0);
      }
  }
  for (int threads : {1, 4}) {
    bool asked = false;
    const formats::Outcome o = ts::write_converted(dir / "no such folder" / "a.tri.msh", v, tri,
                                                   [&] { return asked = true; }, sysio::WriteMode::Replace,
                                                   nullptr, threads);
    EXPECT_EQ(o.status, Status::write_failed);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(only_the_file());
  }
  fs::remove_all(dir);
}

// Line numbers counted up past every power of ten to seven digits, and corner numbers of every width
// (zero, negative, the largest I7 holds) written straight into their places: the same bytes as the
// text made in order.
TEST(TriSurface, ConvertedFileNumbersOfEveryWidth) {
  namespace fs = std::filesystem;
  const int N = 1000003, T = 20011;
  std::vector<float> v(std::size_t(3 * N));
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = float(i % 7) * 0.25f - 0.5f;
  std::vector<std::int32_t> tri(std::size_t(3 * T));
  for (std::size_t i = 0; i < tri.size(); ++i) tri[i] = std::int32_t(1 + (i * 7919) % std::size_t(N));
  const std::int32_t widths[] = {0, 9, 10, 99, 100, 999999, 1000000, 9999999, -1, -9, -10, -999999, 42};
  for (std::size_t i = 0; i < std::size(widths); ++i) tri[i * 3001] = widths[i];
  std::string expected;
  ASSERT_TRUE(ts::encode_converted(v, tri, expected, 1));
  EXPECT_NE(expected.find("\r\n 999999   0.5000E+00"), std::string::npos);
  EXPECT_NE(expected.find("\r\n1000000  -0.5000E+00"), std::string::npos);
  EXPECT_NE(expected.find("9999999"), std::string::npos);
  const fs::path dir = fs::temp_directory_path() / ("tri_widths_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int threads : {1, 3}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ASSERT_TRUE(ts::write_converted(dir / "a.tri.msh", v, tri, {}, sysio::WriteMode::Replace, nullptr, threads));
    EXPECT_TRUE(whole_file(dir / "a.tri.msh") == expected);
  }
  fs::remove_all(dir);
}

// The ranges shown to the caller while the file is made: on any number of threads and both ways of
// writing, every vertex once with the coordinates the given-back surface (the file as read) has, and
// every triangle once with its corners; nothing shown without a surface to give back.
TEST(TriSurface, MadeRangesShowEveryLineOnceAsTheFileReads) {
  namespace fs = std::filesystem;
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> coord(-5, 5);
  const int N = 40009, T = 30011;
  std::vector<float> v(std::size_t(3 * N));
  for (float& c : v) c = coord(rng) * std::pow(10.0f, float(int(rng() % 7) - 3));
  v[0] = -0.0f, v[1] = 9.99996f, v[2] = -0.0004f;
  std::vector<std::int32_t> tri(std::size_t(3 * T));
  for (std::size_t i = 0; i < tri.size(); ++i) tri[i] = std::int32_t(1 + (i * 7919) % std::size_t(N));
  const fs::path dir = fs::temp_directory_path() / ("tri_made_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "a.tri.msh";
  for (sysio::WriteMode mode : {sysio::WriteMode::Replace, sysio::WriteMode::InPlace})
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + (mode == sysio::WriteMode::Replace ? " replace" : " in place"));
      std::mutex lock;
      std::vector<int> vertex_seen(std::size_t(N), 0), triangle_seen(std::size_t(T), 0);
      std::vector<double> xyz(3 * std::size_t(N), -1.0);
      std::vector<std::int32_t> corners(3 * std::size_t(T), -1);
      ts::MadeRanges made;
      made.vertices = [&](std::size_t first, std::size_t count, const double* p) {
        const std::lock_guard<std::mutex> hold(lock);
        for (std::size_t k = first; k < first + count; ++k) ++vertex_seen[k];
        std::copy(p, p + 3 * count, xyz.begin() + std::ptrdiff_t(3 * first));
      };
      made.triangles = [&](std::size_t first, std::size_t count, const std::int32_t* c) {
        const std::lock_guard<std::mutex> hold(lock);
        for (std::size_t t = first; t < first + count; ++t) ++triangle_seen[t];
        std::copy(c, c + 3 * count, corners.begin() + std::ptrdiff_t(3 * first));
      };
      ts::Surface got;
      ASSERT_TRUE(ts::write_converted(file, v, tri, [] { return true; }, mode, &got, threads, made));
      ts::Surface read;
      ASSERT_TRUE(ts::read(file, 0, read));
      ASSERT_EQ(got.vertices.storage(), read.vertices.storage());
      EXPECT_EQ(std::count(vertex_seen.begin(), vertex_seen.end(), 1), N);
      EXPECT_EQ(std::count(triangle_seen.begin(), triangle_seen.end(), 1), T);
      EXPECT_EQ(std::memcmp(xyz.data(), read.vertices.data(), xyz.size() * sizeof(double)), 0);
      EXPECT_EQ(xyz[0], 0.0);
      EXPECT_FALSE(std::signbit(xyz[0]));
      EXPECT_EQ(xyz[1], 10.0);
      EXPECT_EQ(xyz[2], 0.0);
      EXPECT_TRUE(std::equal(corners.begin(), corners.end(), read.triangles.storage().begin()));
      std::fill(vertex_seen.begin(), vertex_seen.end(), 0);
      ASSERT_TRUE(ts::write_converted(file, v, tri, {}, mode, nullptr, threads, made));
      EXPECT_EQ(std::count(vertex_seen.begin(), vertex_seen.end(), 0), N);
    }
  fs::remove_all(dir);
}

// The E12.4 fields of the large converted files: the fast path against sysio's formatter on values
// next to rounding halves, powers of ten and the ends of the ranges.
TEST(TriSurface, FastExponentFieldAgreesWithTheFieldRoutine) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.5,
                                9999.5,
                                99995.0,
                                0.99995,
                                1.00005,
                                12345.0,
                                1234.5,
                                1e-5,
                                1e5,
                                0.1,
                                0.001,
                                1e38,
                                3.4028235e38,
                                1.4e-45,
                                1e-200,
                                1e200,
                                1e300,
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                5e-324};
  for (int e = -40; e <= 40; ++e)
    for (double m : {1.0, 9.9995, 9.99949999, 9.99950001, 1.00005, 5.0, 2.71828})
      for (double p : {std::pow(10.0, e) * m, double(float(std::pow(10.0, e) * m))})
        values.insert(values.end(), {p, -p, std::nextafter(p, 0.0), std::nextafter(p, 1e308)});
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> coord(-1000, 1000);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 200000; ++i) {
    values.push_back(coord(rng));
    const float f = std::bit_cast<float>(bits(rng));
    values.push_back(f);
    values.push_back(std::bit_cast<double>((std::uint64_t(bits(rng)) << 32) | bits(rng)));
  }
  for (double v : values) {
    std::string fast, field;
    const bool a = formats::fast::put_e12_4(fast, v), b = sysio::put_e(field, v, 12, 4);
    ASSERT_EQ(fast, field) << v;
    ASSERT_EQ(a, b) << v;
  }
}

// Reals of the large text files: the fast decimal path gives exactly what from_chars gives, for
// floats and doubles, on the usual printed forms and on decimals at or next to the halfway points
// between two floats.
// Every E12.4 field of a single-precision coordinate (each four digits, each exponent a float can
// reach and a few past, both signs), read from its digits at their places: the same float as
// parsing the field, and where the digits are taken it is because the parse takes the same path.
// Other shapes are left to the parse.
TEST(TriSurface, ExponentFieldReadFromItsPlacesAgreesWithTheParse) {
  char field[13];
  long taken = 0;
  for (int e = -47; e <= 41; ++e)
    for (int m = 0; m <= 9999; ++m)
      for (const char* sign : {" ", "-"}) {
        std::snprintf(field, sizeof field, " %s0.%04dE%c%02d", sign, m, e < 0 ? '-' : '+', e < 0 ? -e : e);
        const std::string_view text(field, 12);
        float fast = -7.0f, parsed = -7.0f;
        if (!formats::fast::e12_4_value(text, fast)) continue;
        ++taken;
        std::string_view token = text;
        while (token.front() == ' ') token.remove_prefix(1);
        ASSERT_TRUE(formats::fast::parse_real(token, parsed)) << field;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(parsed)) << field;
      }
  // Nearly all are taken from their places: all but those beyond the exact powers of ten or the
  // float range, and halfway cases.
  EXPECT_GT(taken, 2L * 10000 * 40);
  float v = 0;
  for (const char* other : {"  0.1235E+2 ", "  0.1235D+02", "   .1235E+02", "  0.12a5E+02", " +0.1235E+02",
                            "  0.1235E+02 ", "  1.1235E+02"})
    EXPECT_FALSE(formats::fast::e12_4_value(std::string_view(other), v)) << other;
}

TEST(TriSurface, FastDecimalReadAgreesWithFromChars) {
  std::vector<std::string> tokens = {"0",
                                     "-0",
                                     "0.0",
                                     "-0.000",
                                     "1",
                                     "-1.5",
                                     "12.34567",
                                     "1e5",
                                     "1E+05",
                                     "2.5e-3",
                                     "007.250",
                                     "123456789012345678",
                                     "0.000000000000000000001234",
                                     "1.0000000596046448",
                                     "1.0000000596046447",
                                     "16777217",
                                     "16777219",
                                     "3.4028235e38",
                                     "1e-38",
                                     "9999999999999999999",
                                     "99999999999999999999",
                                     ".5",
                                     "5.",
                                     "1e22",
                                     "1e23",
                                     "4e-23"};
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> coord(-1000, 1000);
  std::uniform_int_distribution<int> exponent(-30, 30);
  char buf[64];
  for (int i = 0; i < 100000; ++i) {
    const float f = coord(rng) * std::pow(10.0f, float(exponent(rng)) / 3.0f);
    const double mid = (double(f) + double(std::nextafter(f, HUGE_VALF))) / 2;
    for (const char* form : {"%.9g", "%.7f", "%.6e", "%.8g"}) {
      std::snprintf(buf, sizeof buf, form, double(f));
      tokens.emplace_back(buf);
    }
    for (const char* form : {"%.17g", "%.16g", "%.15g"}) {
      std::snprintf(buf, sizeof buf, form, mid);
      tokens.emplace_back(buf);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    tokens.emplace_back(buf, r.ptr);
  }
  for (const std::string& t : tokens) {
    float f = -7.0f, g = -7.0f;
    double d = -7.0, e = -7.0;
    const bool fast_f = formats::fast::parse_real(t, f), fast_d = formats::fast::parse_real(t, d);
    const auto rf = std::from_chars(t.data(), t.data() + t.size(), g);
    const auto rd = std::from_chars(t.data(), t.data() + t.size(), e);
    if (rf.ec == std::errc() && rf.ptr == t.data() + t.size()) {
      ASSERT_TRUE(fast_f) << t;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(g)) << t;
    }
    if (rd.ec == std::errc() && rd.ptr == t.data() + t.size()) {
      ASSERT_TRUE(fast_d) << t;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(d), std::bit_cast<std::uint64_t>(e)) << t;
    }
  }
}

}  // namespace
