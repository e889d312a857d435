// STL files: the ASCII rules read by line position (the fast reader against the literal reference
// on every case), binary files with their size rule, and the faults with their line or byte offset.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <unistd.h>

#include <filesystem>

#include "block_borders.hpp"
#include "formats/stl.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/bytes.hpp"

namespace {

namespace stl = formats::stl;
using formats::Status;

std::string facet(float x0, const std::string& outer = "    outer loop") {
  std::string s = "  facet normal 0 0 1\n" + outer + "\n";
  for (int j = 0; j < 3; ++j) s += "      vertex " + std::to_string(x0 + float(j)) + " " + std::to_string(j) + " 0.5\n";
  return s + "    endloop\n  endfacet\n";
}

std::string solid(int facets, const std::string& last_outer = "    outer loop") {
  std::string s = "solid test\n";
  for (int t = 1; t <= facets; ++t) s += facet(float(10 * t), t == facets ? last_outer : "    outer loop");
  return s + "endsolid test\n";
}

// The same bytes as a file, read a block at a time.
stl::Facets read_as_file(const std::string& text, formats::Outcome& outcome) {
  namespace fs = std::filesystem;
  const fs::path p = fs::temp_directory_path() / ("stl_blocks_" + std::to_string(::getpid()) + ".stl");
  EXPECT_TRUE(sysio::write_file_atomically(p, std::string_view(text)).ok());
  stl::Facets f;
  outcome = stl::read(p, f);
  fs::remove(p);
  return f;
}

// Both readers on the same bytes, and the file reader on them: the same outcome and, when read, the
// same facets.
stl::Facets read_both(const std::string& text, formats::Outcome& outcome) {
  stl::Facets fast, ref;
  formats::Outcome from_file;
  const stl::Facets file = read_as_file(text, from_file);
  outcome = stl::read_bytes(text, fast);
  EXPECT_EQ(from_file.status, outcome.status);
  EXPECT_EQ(from_file.line, outcome.line);
  EXPECT_EQ(from_file.detail, outcome.detail);
  EXPECT_EQ(file.corners, fast.corners);
  formats::Outcome r = stl::read_ascii_reference(text, ref);
  EXPECT_EQ(outcome.status, r.status);
  EXPECT_EQ(outcome.line, r.line);
  // Too few facets for ASCII: the fast reader goes on to say why the bytes are no binary file either.
  if (r.line > 0) {
    EXPECT_EQ(outcome.detail, r.detail);
  }
  EXPECT_EQ(fast.corners, ref.corners);
  return fast;
}

TEST(StlAscii, FacetCountAndTheOuterLoopRule) {
  struct Case {
    const char* name;
    std::string text;
    Status status;
    std::int64_t facets;
  };
  const Case cases[] = {
      {"three facets are refused", solid(3), Status::damaged, 0},
      {"four facets are read", solid(4), Status::ok, 4},
      {"leading and trailing blanks are fine", solid(4, "   outer loop   "), Status::ok, 4},
      {"an extra \"outer loop\" line shifts the positions", solid(4) + "   outer loop\n", Status::damaged, 0},
      {"two blanks between the words do not count", solid(4, "    outer  loop"), Status::damaged, 0},
      {"a tab before the words does not count", solid(4, "\touter loop"), Status::damaged, 0},
      {"capitals do not count", solid(4, "    OUTER LOOP"), Status::damaged, 0},
      {"CR LF ends",
       [] {
         std::string s = solid(5), t;
         for (char c : s) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return t;
       }(),
       Status::ok, 5},
      {"no endsolid line",
       [] {
         std::string s = solid(4);
         return s.substr(0, s.rfind("endsolid"));
       }(),
       Status::ok, 4},
      {"an \"outer loop\" line counts in the facet line's place too",
       [] {
         // Facet 3's first two lines swapped: the same count, the same positions.
         std::string s = solid(5);
         const std::size_t at = s.rfind("  facet normal", s.find("vertex 30"));
         s.replace(at, std::string("  facet normal 0 0 1\n    outer loop\n").size(),
                   "    outer loop\n  facet normal 0 0 1\n");
         return s;
       }(),
       Status::ok, 5},
      {"a fifth facet without its \"outer loop\" line is not read",
       [] {
         std::string s = solid(4);
         return s.substr(0, s.rfind("endsolid")) + facet(90.0f, "    inner loop");
       }(),
       Status::ok, 4},
      {"lines after the counted facets are not examined", solid(4) + "vertex a b c\n,,,\n  facet\n", Status::ok, 4},
      {"an empty file", "", Status::damaged, 0},
      {"a byte-order mark", "\xEF\xBB\xBF" + solid(4), Status::ok, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats::Outcome o;
    stl::Facets f = read_both(c.text, o);
    EXPECT_EQ(o.status, c.status);
    if (o) {
      EXPECT_EQ(f.facet_count(), c.facets);
    }
  }
}

TEST(StlAscii, ValuesAreTakenByPositionFromTheVertexLines) {
  formats::Outcome o;
  stl::Facets f = read_both(solid(4), o);
  ASSERT_TRUE(o);
  ASSERT_EQ(f.corners.size(), 36u);
  // Facet 2, corner 3: x0 = 20, then + 2; y = 2; z = 0.5.
  EXPECT_EQ(f.corners[9 + 6], 22.0f);
  EXPECT_EQ(f.corners[9 + 7], 2.0f);
  EXPECT_EQ(f.corners[9 + 8], 0.5f);
}

TEST(StlAscii, OddButReadableLayoutsGoThroughTheListReader) {
  // A blank line before a facet line, a vertex whose z is on the next line, commas, a D exponent,
  // keywords that are not looked at, an "outer loop" line cut at 256 characters.
  std::string s = "solid odd\n";
  s += "\n\n facet normal 0 0 0\n outer loop\n vertex 1 2\n 3\n vertex 4,5,6\n vertex 0.7D1 -8e0 +9\n x\n y\n";
  s += " anything\n outer loop" + std::string(260, ' ') +
       "tail beyond the record\n whatever 1 1 1\n w 2 2 2\n w 3 3 3\n a\n b\n";
  s += facet(30) + facet(40);
  formats::Outcome o;
  stl::Facets f = read_both(s, o);
  ASSERT_TRUE(o) << o.detail;
  ASSERT_EQ(f.facet_count(), 4);
  const float first[9] = {1, 2, 3, 4, 5, 6, 7, -8, 9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(f.corners[std::size_t(i)], first[i]);
  EXPECT_EQ(f.corners[9], 1.0f);
}

TEST(StlAscii, DamageNamesTheLine) {
  struct Case {
    const char* name;
    std::string text;
    std::int64_t line;
    const char* detail;
  };
  // Facet t takes lines 7t - 5 .. 7t + 1: the file that ends after the "outer loop" line of facet 4
  // (line 24) misses line 25; facet 2's first vertex line is line 11.
  std::string cut = solid(4);
  cut = cut.substr(0, cut.rfind("      vertex 40"));
  std::string bad = solid(4);
  bad.replace(bad.find("vertex 20.000000 0"), 18, "vertex 20.000000 y");
  const Case cases[] = {
      {"cut last facet", cut, 25, "facet 4: the file ends before its vertex line 1"},
      {"a coordinate that is not a number", bad, 11, "facet 2, vertex 1: a coordinate that is not a number"},
      {"three facets", solid(3), 0, "fewer than 4 \"outer loop\" lines (3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    formats::Outcome o;
    read_both(c.text, o);
    EXPECT_EQ(o.status, Status::damaged);
    EXPECT_EQ(o.line, c.line);
    if (c.line > 0) {
      EXPECT_EQ(o.detail, c.detail);
    }
  }
  // Nothing is changed on failure.
  stl::Facets keep;
  keep.corners = {1, 2, 3};
  EXPECT_FALSE(stl::read_bytes(cut, keep));
  EXPECT_EQ(keep.corners, (std::vector<float>{1, 2, 3}));
}

// Random facets written with jitter and mixed spacing, CR LF and tabs: both readers agree.
TEST(StlAscii, FastReaderAgreesWithTheReference) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f), jitter(-0.0004f, 0.0004f);
  for (int round = 0; round < 20; ++round) {
    const bool crlf = round % 2 == 1, tabs = round % 3 == 0;
    const std::string nl = crlf ? "\r\n" : "\n", sep = tabs ? "\t" : "  ";
    std::string s = "solid r" + nl;
    const int T = 4 + round * 3;
    for (int t = 0; t < T; ++t) {
      s += " facet normal 0 0 0" + nl + "  outer loop " + nl;
      for (int j = 0; j < 3; ++j) {
        s += "   vertex";
        for (int a = 0; a < 3; ++a) {
          char buf[64];
          std::snprintf(buf, sizeof buf, round % 4 == 0 ? "%.6e" : "%.7f", double(coord(rng) + jitter(rng)));
          s += sep + buf;
        }
        s += nl;
      }
      s += "  endloop" + nl + " endfacet" + nl;
    }
    formats::Outcome o;
    stl::Facets f = read_both(s, o);
    ASSERT_TRUE(o);
    EXPECT_EQ(f.facet_count(), T);
  }
}

// A file of several reading blocks (CR LF, a byte-order mark, no line end at the end): the lines that
// straddle the blocks read as in memory.
TEST(StlAscii, FileReadInBlocksAgreesWithTheBytes) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
  stl::Facets f;
  for (int i = 0; i < 9 * 60000; ++i) f.corners.push_back(coord(rng));
  std::string lf = stl::encode_ascii(f), crlf = "\xEF\xBB\xBF";
  for (char c : lf) c == '\n' ? crlf += "\r\n" : crlf += c;
  crlf.resize(crlf.size() - 2);
  ASSERT_GT(lf.size(), std::size_t(2) << 22);  // more than two reading blocks
  for (const std::string* text : {&lf, &crlf}) {
    formats::Outcome a, b;
    stl::Facets mem;
    a = stl::read_bytes(*text, mem);
    const stl::Facets file = read_as_file(*text, b);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(mem.corners, f.corners);
    EXPECT_EQ(file.corners, f.corners);
  }
}

stl::Facets four_facets() {
  stl::Facets f;
  for (int i = 0; i < 36; ++i) f.corners.push_back(float(i) * 0.25f - 3.0f);
  return f;
}

TEST(StlBinary, ReadWhenNoAsciiFacetsAndTheSizeFits) {
  const stl::Facets f = four_facets();
  std::string bytes = stl::encode_binary(f);
  ASSERT_EQ(bytes.size(), 84u + 200u);
  // A header that starts like an ASCII file changes nothing.
  std::memcpy(bytes.data(), "solid binary", 12);
  stl::Facets got;
  stl::Encoding enc = stl::Encoding::ascii;
  ASSERT_TRUE(stl::read_bytes(bytes, got, &enc));
  EXPECT_EQ(enc, stl::Encoding::binary);
  EXPECT_EQ(got.corners, f.corners);
  // And the ASCII writer's output of the same facets reads back the same.
  ASSERT_TRUE(stl::read_bytes(stl::encode_ascii(f), got, &enc));
  EXPECT_EQ(enc, stl::Encoding::ascii);
  EXPECT_EQ(got.corners, f.corners);
}

TEST(StlBinary, ShortMisSizedAndNonFiniteFiles) {
  const std::string good = stl::encode_binary(four_facets());
  std::string three = stl::encode_binary([] {
    stl::Facets f = four_facets();
    f.corners.resize(27);
    return f;
  }());
  std::string nan = good;
  sysio::store_le32(reinterpret_cast<std::byte*>(nan.data()) + 84 + 50 * 2 + 12 + 4 * 4,
                    std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()));
  std::string inf = good;
  sysio::store_le32(reinterpret_cast<std::byte*>(inf.data()) + 84 + 12,
                    std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()));
  struct Case {
    const char* name;
    std::string bytes;
    std::int64_t offset;
  };
  const Case cases[] = {
      {"shorter than the header", good.substr(0, 50), 50},
      {"one byte short", good.substr(0, good.size() - 1), std::int64_t(good.size() - 1)},
      {"one byte too many", good + "x", std::int64_t(good.size())},
      {"three facets", three, 80},
      {"NaN in facet 3, corner 2 y", nan, 84 + 100 + 12 + 16},
      {"infinity in facet 1", inf, 84 + 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stl::Facets got;
    formats::Outcome o = stl::read_bytes(c.bytes, got);
    EXPECT_EQ(o.status, Status::damaged);
    EXPECT_EQ(o.offset, c.offset);
    EXPECT_EQ(o.line, 0);
    EXPECT_FALSE(o.detail.empty());
    EXPECT_TRUE(got.corners.empty());
  }
}

// Files of the binary size are read whole at once, and read as binary only while they hold fewer than
// four "outer loop" texts: the file reader gives what the byte reader gives, whatever the header,
// the facets' bytes or an ASCII file of that very size hold.
TEST(StlBinary, FileOfTheBinarySizeReadsAsItsBytes) {
  const stl::Facets f = four_facets();
  const std::string good = stl::encode_binary(f);
  auto with_header = [&](const std::string& head) {
    std::string b = good;
    std::memcpy(b.data(), head.data(), std::min<std::size_t>(head.size(), 80));
    return b;
  };
  std::string nan = good;
  sysio::store_le32(reinterpret_cast<std::byte*>(nan.data()) + 84 + 50 * 3 + 12,
                    std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()));
  // An ASCII file of four facets whose first line holds a count of 20 in bytes 80-83, padded with
  // blank lines to the 84 + 50 * 20 bytes of a binary file.
  std::string ascii = "solid " + std::string(74, 'a') + std::string("\x14\0\0\0", 4);
  const std::string four = solid(4);
  ascii += four.substr(four.find('\n'));
  ASSERT_LT(ascii.size(), 84u + 50 * 20);
  ascii += std::string(84 + 50 * 20 - ascii.size(), '\n');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"binary", good},
      {"three texts in the header", with_header("outer loop\nouter loop\n  outer loop \n")},
      {"four texts in the header, none a line", with_header("outer loopouter loop outer loop xouter loop")},
      {"four lines in the header", with_header("\nouter loop\nouter loop\nouter loop\nouter loop\n")},
      {"NaN in facet 4", nan},
      {"ASCII of the binary size", ascii},
      {"the size for another count", good + std::string(50, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stl::Facets mem, file;
    stl::Encoding em = stl::Encoding::ascii, ef = stl::Encoding::ascii;
    const formats::Outcome a = stl::read_bytes(c.bytes, mem, &em);
    formats::Outcome b;
    {
      namespace fs = std::filesystem;
      const fs::path p = fs::temp_directory_path() / ("stl_size_" + std::to_string(::getpid()) + ".stl");
      ASSERT_TRUE(sysio::write_file_atomically(p, std::string_view(c.bytes)).ok());
      b = stl::read(p, file, &ef);
      fs::remove(p);
    }
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.line, b.line);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.detail, b.detail);
    EXPECT_EQ(mem.corners, file.corners);
    if (a) {
      EXPECT_EQ(em, ef);
    }
    if (c.bytes == ascii) {
      EXPECT_TRUE(a && em == stl::Encoding::ascii && mem.facet_count() == 4);
    }
    if (c.bytes == good) {
      EXPECT_TRUE(a && em == stl::Encoding::binary && mem.corners == f.corners);
    }
  }
}


// The file reader with small blocks against the reader of the same bytes held whole: the outcome, its
// line, offset and words, the facets and the encoding.
void expect_read_as_bytes(const std::filesystem::path& p, const std::string& bytes) {
  stl::Facets mem, file;
  stl::Encoding em = stl::Encoding::ascii, ef = stl::Encoding::binary;
  const formats::Outcome a = stl::read_bytes(bytes, mem, &em);
  const formats::Outcome b = stl::read(p, file, &ef);
  ASSERT_EQ(a.status, b.status);
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.offset, b.offset);
  EXPECT_EQ(a.detail, b.detail);
  ASSERT_EQ(mem.corners, file.corners);
  if (a) {
    EXPECT_EQ(em, ef);
  }
}

// Every kind of ASCII line on each side of a block border at every offset: the first line, which is not
// read, is padded so that the lines after it move over the border byte by byte.
TEST(StlAscii, LinesAcrossBlockBordersReadAsInOneBlock) {
  std::string numbers = "solid n\n";  // numbers of every written form, and ends of every kind
  const char* values[] = {"1", "-2.5", "3.25e-3", "1E+2", "-0.000125", "123456.789", "+7", "0.5e1", "-1e-3"};
  for (int t = 0; t < 5; ++t) {
    numbers += " facet normal 0 0 1\n  outer loop\n";
    for (int j = 0; j < 3; ++j) {
      numbers += "   vertex";
      for (int a = 0; a < 3; ++a) numbers += std::string(a == 1 ? "\t" : " ") + values[(t + 3 * j + a) % 9];
      numbers += "\n";
    }
    numbers += "  endloop\n endfacet\n";
  }
  numbers += "endsolid n\n";
  std::string crlf = "\xEF\xBB\xBF";  // CR LF, a byte-order mark, no end on the last line
  for (char c : solid(5)) c == '\n' ? crlf += "\r\n" : crlf += c;
  crlf.resize(crlf.size() - 2);
  std::string long_lines = solid(4);  // lines longer than a block, an "outer loop" line cut at 256
  long_lines.replace(long_lines.find("    outer loop", 30), 14, "    outer loop" + std::string(300, ' '));
  long_lines.replace(long_lines.find("      vertex 30"), 12, "      vertex" + std::string(200, ' '));
  std::string odd = "solid odd\n\n facet normal 0 0 0\n outer loop\n vertex 1 2\n 3\n vertex 4,5,6\n"
                    " vertex 0.7D1 -8e0 +9\n x\n y\n" +
                    solid(4).substr(11);  // read by the list reader
  std::string bad = solid(4);
  bad.replace(bad.find("vertex 20.000000 0"), 18, "vertex 20.000000 y");
  std::string cut = solid(4);
  cut = cut.substr(0, cut.rfind("      vertex 40") + 20);
  const std::pair<const char*, std::string> fixtures[] = {
      {"numbers", numbers}, {"CR LF", crlf},         {"long lines", long_lines}, {"odd layout", odd},
      {"damaged", bad},     {"cut in a facet", cut}, {"three facets", solid(3)},
  };
  block_borders::ScratchFile scratch("stl_borders");
  for (const auto& [name, text] : fixtures) {
    const std::size_t head = text.find('\n');
    for (std::size_t block : block_borders::small_sizes)
      for (std::size_t pad : block_borders::paddings(block, text.size() - head)) {
        SCOPED_TRACE(std::string(name) + ", block " + std::to_string(block) + ", padding " + std::to_string(pad));
        const std::string bytes = text.substr(0, head) + std::string(pad, 'x') + text.substr(head);
        const block_borders::SmallBlocks small(block);
        ASSERT_NO_FATAL_FAILURE(expect_read_as_bytes(scratch.with(bytes), bytes));
      }
  }
}

stl::Facets seven_facets() {
  stl::Facets f;
  for (int i = 0; i < 63; ++i) f.corners.push_back(float(i) * 1.5f - 40.0f);
  return f;
}

// Binary files read a few whole facets at a time, with block sizes that do and do not hold whole facets:
// a coordinate that is not finite in every place names its offset, and an "outer loop" text anywhere
// (three more in the header) is counted across the borders.
TEST(StlBinary, FacetsAcrossBlockBordersReadAsInOneBlock) {
  const std::string good = stl::encode_binary(seven_facets());
  std::vector<std::string> files;
  for (std::size_t t = 0; t < 7; ++t)
    for (std::size_t k = 0; k < 9; ++k) {
      std::string b = good;
      sysio::store_le32(reinterpret_cast<std::byte*>(b.data()) + 84 + 50 * t + 12 + 4 * k,
                        std::bit_cast<std::uint32_t>(t % 2 ? std::numeric_limits<float>::infinity()
                                                           : std::numeric_limits<float>::quiet_NaN()));
      files.push_back(b);
    }
  for (std::size_t at = 0; at + 10 <= good.size(); ++at)
    for (bool three_more : {false, true}) {
      std::string b = good;
      if (three_more)
        for (std::size_t h : {0, 20, 40}) b.replace(h, 10, "outer loop");
      b.replace(at, 10, "outer loop");
      files.push_back(b);
    }
  block_borders::ScratchFile scratch("stl_binary_borders");
  for (std::size_t block : {1, 7, 49, 50, 51, 64, 99, 100, 101, 150, 4096})
    for (const std::string& bytes : files) {
      SCOPED_TRACE("block " + std::to_string(block) + ", file " + std::to_string(&bytes - files.data()));
      const block_borders::SmallBlocks small(block);
      ASSERT_NO_FATAL_FAILURE(expect_read_as_bytes(scratch.with(bytes), bytes));
    }
}

// An ASCII file of exactly the binary size for the count its bytes 80-83 hold: its "outer loop" lines,
// wherever the facet blocks cut them, make it ASCII.
TEST(StlAscii, FileOfTheBinarySizeWithLinesAcrossFacetBlocks) {
  const std::string four = solid(4);
  const std::string body = four.substr(four.find('\n'));
  constexpr std::size_t size = 84 + 50 * 20;
  block_borders::ScratchFile scratch("stl_binary_size");
  for (std::size_t block : {1, 50, 64, 150})
    for (std::size_t pad = 0; pad + 84 + body.size() <= size; pad += 3) {
      SCOPED_TRACE("block " + std::to_string(block) + ", padding " + std::to_string(pad));
      std::string bytes = "solid " + std::string(74, 'a') + std::string("\x14\0\0\0", 4) + std::string(pad, 'b');
      bytes += body;
      bytes += std::string(size - bytes.size(), '\n');
      const block_borders::SmallBlocks small(block);
      stl::Facets f;
      stl::Encoding e = stl::Encoding::binary;
      ASSERT_TRUE(stl::read(scratch.with(bytes), f, &e));
      EXPECT_EQ(e, stl::Encoding::ascii);
      ASSERT_NO_FATAL_FAILURE(expect_read_as_bytes(scratch.path, bytes));
    }
}

TEST(Stl, MissingFile) {
  stl::Facets f;
  EXPECT_EQ(stl::read("no/such/file.stl", f).status, Status::missing);
}

}  // namespace
