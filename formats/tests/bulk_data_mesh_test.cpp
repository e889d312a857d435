// Hexahedral bulk-data meshes: one table of hand-written files in the three field forms, each with the
// mesh it gives or the message and line it fails with; then every fixture cut at every byte.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "../src/bulk_data_numbers.hpp"
#include "formats/bulk_data_mesh.hpp"
#include "block_borders.hpp"
#include "formats/read_block.hpp"

namespace {

namespace bd = formats::bulk_data;
using formats::Status;

// A unit cube: nodes 1..8, one element.
const std::string small_grids =
    "GRID           1              0.      0.      0.\n"
    "GRID           2              1.      0.      0.\n"
    "GRID           3              1.      1.      0.\n"
    "GRID           4              0.      1.      0.\n"
    "GRID           5              0.      0.      1.\n"
    "GRID           6              1.      0.      1.\n"
    "GRID           7              1.      1.      1.\n"
    "GRID           8              0.      1.      1.\n";
const std::string small_chexa =
    "CHEXA          1       1       1       2       3       4       5       6+\n"
    "+              7       8\n";

const std::string large_cube =
    "GRID*                  1                              0.              0.*\n"
    "*                     0.\n"
    "GRID*                  2                              1.              0.*\n"
    "*                     0.\n"
    "GRID*                  3                              1.              1.*\n"
    "*                     0.\n"
    "GRID*                  4                              0.              1.*\n"
    "*                     0.\n"
    "GRID*                  5                              0.              0.*\n"
    "*                     1.\n"
    "GRID*                  6                              1.              0.*\n"
    "*                     1.\n"
    "GRID*                  7                              1.              1.*\n"
    "*                     1.\n"
    "GRID*                  8                              0.              1.*\n"
    "*                     1.\n"
    "CHEXA*                 1               1               1               2+\n"
    "*                      3               4               5               6+\n"
    "*                      7               8\n";

// The cube in the free form: comma-separated fields, with an empty field after each GRID
// identifier and the same '+' continuation as the small form.
const std::string free_cube =
    "GRID,1,,0.,0.,0.\n"
    "GRID,2,,1.,0.,0.\n"
    "GRID,3,,1.,1.,0.\n"
    "GRID,4,,0.,1.,0.\n"
    "GRID,5,,0.,0.,1.\n"
    "GRID,6,,1.,0.,1.\n"
    "GRID,7,,1.,1.,1.\n"
    "GRID,8,,0.,1.,1.\n"
    "CHEXA,1,1,1,2,3,4,5,6,+\n"
    "+,7,8\n";

// x, y, z per node in the order of the GRID cards, so node k sits at indices 3(k-1) to 3k-1; node
// 8 is indices 21 to 23, (0, 1, 1).
const std::vector<float> cube_xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
// The expected connectivity holds 1-based positions of GRID cards in file order, not identifiers;
// with identifiers 1..8 the two coincide.
const std::vector<std::int32_t> one_to_eight = {1, 2, 3, 4, 5, 6, 7, 8};

// Only the first occurrence is replaced; a pattern that is not found fails the running test and
// returns the text unchanged, so a mistyped fixture cannot pass as the original cube.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  const std::size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

// A '\r' goes before every '\n', so "a\nb\n" becomes "a\r\nb\r\n"; a last line without an end
// stays bare.
std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A row of the table: an empty elements vector marks a row that must fail with detail on line, and
// an empty xyz stands for cube_xyz. Braced rows fill the fields in declaration order.
struct Case {
  const char* name;
  std::string text;
  // Read: the coordinates and connectivity (empty coordinates: the cube's).
  std::vector<std::int32_t> elements{};
  std::vector<float> xyz{};
  // Failed: the message and its line.
  std::string detail{};
  std::int64_t line = 0;
};

std::vector<Case> cases() {
  // The cube's grids under identifiers 101 to 108; the CHEXA below names them from 108 down, and
  // since the eighth card is 108 and the first 101 the expected positions run 8 to 1.
  const std::string ids101 =
      "GRID         101              0.      0.      0.\n"
      "GRID         102              1.      0.      0.\n"
      "GRID         103              1.      1.      0.\n"
      "GRID         104              0.      1.      0.\n"
      "GRID         105              0.      0.      1.\n"
      "GRID         106              1.      0.      1.\n"
      "GRID         107              1.      1.      1.\n"
      "GRID         108              0.      1.      1.\n";
  return {
      {"small field", small_grids + small_chexa, one_to_eight},
      {"large field", large_cube, one_to_eight},
      {"free field", free_cube, one_to_eight},
      {"CR LF ends", crlf(small_grids + small_chexa), one_to_eight},
      {"lower-case names, leading blanks before a card",
       replaced(small_grids, "GRID           2", "   grid           2") +
           "  chexa          1       1       1       2       3       4       5       6+\n"
           "+              7       8\n",
       one_to_eight},
      {"identifiers from 101 become positions",
       ids101 + "CHEXA          1       1     108     107     106     105     104     103+\n"
                "+            102     101\n",
       {8, 7, 6, 5, 4, 3, 2, 1}},
      {"a repeated identifier names its first card",
       small_grids + "GRID           3              9.      9.      9.\n" +
           "CHEXA          1       1       1       2       3       4       5       6+\n"
           "+              7       8\n",
       one_to_eight,
       [] {
         // The second GRID 3 is still stored as a ninth node with its coordinates appended, but
         // the reference 3 resolves to the first card's position, so the elements stay 1 to 8.
         std::vector<float> v = cube_xyz;
         v.insert(v.end(), {9, 9, 9});
         return v;
       }()},
      {"comments and other cards are passed over, also before a continuation",
       "$ a comment\nCTETRA  1 1 1 2 3 4\nGRIDB          9\n" + small_grids +
           "CHEXA          1       1       1       2       3       4       5       6+\n"
           "$ between the card and its continuation\n"
           "+              7       8\n",
       one_to_eight},
      {"20-node CHEXA: the first eight nodes",
       small_grids + "CHEXA          1       1       1       2       3       4       5       6+\n"
                     "+              7       8       1       2       3       4       5       6+\n"
                     "+              7       8       1       2       3       4       5       6+\n",
       one_to_eight},
      {"blank coordinate fields, short and D exponents",
       replaced(replaced(small_grids, "GRID           8              0.      1.      1.",
                         "GRID           8"
                         "        "
                         "   1.5-3"
                         "  1.0D+1"
                         "        "),
                "GRID           1              0.      0.      0.", "GRID           1") +
           small_chexa,
       one_to_eight,
       [] {
         std::vector<float> v = cube_xyz;
         // GRID 8 reads as a blank x, '1.5-3' (1.5e-3) as y, '1.0D+1' (10) as z and a blank z
         // field, giving (1.5e-3, 10, 0) at indices 21 to 23. GRID 1, cut after its identifier,
         // keeps (0, 0, 0), which the cube already holds.
         v[21] = 1.5e-3f, v[22] = 10.0f, v[23] = 0.0f;
         return v;
       }()},
      {"large GRID and free CHEXA in one file",
       replaced(large_cube, large_cube.substr(large_cube.find("CHEXA*")), "CHEXA,1,1,1,2,3,4,5,6,+\n+,7,8\n"),
       one_to_eight},
      {"a GRID* without its continuation at the end keeps z 0",
       small_grids + small_chexa + "GRID*                  9                              5.              6.*\n",
       one_to_eight,
       [] {
         // The trailing GRID* gives x 5 and y 6; with no '*' line after it z stays 0, and it
         // becomes a ninth node nothing refers to.
         std::vector<float> v = cube_xyz;
         v.insert(v.end(), {5, 6, 0});
         return v;
       }()},
      {"letters in a coordinate",
       replaced(small_grids, "GRID           5              0.      0.      1.",
                "GRID           5              0.     abc      1.") +
           small_chexa,
       {},
       {},
       "field 5 of GRID is not a number",
       5},
      {"a real as a node reference",
       small_grids + "CHEXA          1       1       1       2       3       4       5       6+\n"
                     "+              7     8.0\n",
       {},
       {},
       "field 3 of CHEXA is not a number",
       10},
      {"an unresolved reference names its line",
       small_grids + "CHEXA          1       1       1       2       3       4       5       6+\n"
                     "+              7     912\n",
       {},
       {},
       "CHEXA names node 912, which no GRID card defines",
       10},
      {"an unresolved reference on the second continuation of a large card",
       replaced(large_cube, "*                      7               8\n", "*                      7             912\n"),
       {},
       {},
       "CHEXA names node 912, which no GRID card defines",
       19},
      {"an unresolved reference on a free continuation behind a comment",
       small_grids + "CHEXA,1,1,1,2,3,4,5,6,+\n$ comment\n+,912,8\n",
       {},
       {},
       "CHEXA names node 912, which no GRID card defines",
       11},
      {"a blank reference",
       small_grids + "CHEXA          1       1       1       2       3       4       5       6\n",
       {},
       {},
       "CHEXA names node 0, which no GRID card defines",
       9},
      {"mixed-case names are not cards",
       replaced(small_grids, "GRID           8", "Grid           8") + small_chexa,
       {},
       {},
       "fewer than 8 GRID cards",
       0},
      {"no CHEXA card", small_grids, {}, {}, "no CHEXA card", 0},
      {"empty file", "", {}, {}, "fewer than 8 GRID cards", 0},
  };
}

// Each row is parsed from memory into a fresh mesh; a failing row must report damaged with the
// row's detail and line and leave that mesh without nodes.
TEST(BulkDataMesh, TableOfFiles) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    bd::HexMesh mesh;
    const formats::Outcome o = bd::parse(c.text, mesh);
    if (c.elements.empty()) {
      EXPECT_EQ(o.status, Status::damaged);
      EXPECT_EQ(o.detail, c.detail);
      EXPECT_EQ(o.line, c.line);
      EXPECT_EQ(mesh.node_count(), 0);
      continue;
    }
    // An ASSERT here returns from the whole test, so the rows after a failing one are not run.
    ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
    EXPECT_EQ(mesh.coordinates, c.xyz.empty() ? cube_xyz : c.xyz);
    EXPECT_EQ(mesh.elements, c.elements);
    // Three coordinates per node, which also holds for the rows with a ninth node.
    EXPECT_EQ(mesh.node_count() * 3, std::int64_t(mesh.coordinates.size()));
  }
}

// A file cut anywhere reads as a mesh whose references all name nodes, or fails with a message; a
// failure leaves the caller's mesh as it was.
TEST(BulkDataMesh, EveryCutReadsOrFailsCleanly) {
  // Every prefix from empty to the whole text is parsed, so cuts fall inside names, numbers, line
  // ends and continuations.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    for (std::size_t n = 0; n <= c.text.size(); ++n) {
      bd::HexMesh mesh;
      // A marker the parse must not touch: a failed parse has to leave the caller's mesh exactly
      // as given.
      mesh.node_ids = {42};
      const formats::Outcome o = bd::parse(std::string_view(c.text).substr(0, n), mesh);
      if (!o) {
        EXPECT_FALSE(o.detail.empty());
        EXPECT_EQ(mesh.node_ids, std::vector<std::int64_t>{42});
        continue;
      }
      // A successful prefix must give whole elements of eight references, at least min_nodes nodes
      // and references that are 1-based positions no larger than the node count.
      ASSERT_EQ(mesh.elements.size() % 8, 0u);
      EXPECT_GE(mesh.node_count(), bd::min_nodes);
      for (std::int32_t k : mesh.elements) {
        EXPECT_GE(k, 1);
        EXPECT_LE(k, mesh.node_count());
      }
    }
  }
}

TEST(BulkDataMesh, MissingFile) {
  bd::HexMesh mesh;
  // A path that does not exist is reported as missing, distinct from the damaged status of a bad
  // file.
  EXPECT_EQ(bd::read("no such folder/none.bdf", mesh).status, Status::missing);
}

// Identifiers far apart are looked up by search instead of a table: the same positions.
TEST(BulkDataMesh, SparseIdentifiers) {
  std::string text;
  // Identifiers beyond 32 bits in free large cards with a '*' continuation for z; the card order
  // gives 9000000000 position 1, 5 position 2, 77 position 3, 123456789012 position 4, then 2, 3,
  // 4 and 1 positions 5 to 8.
  const long long ids[8] = {9000000000LL, 5, 77, 123456789012LL, 2, 3, 4, 1};
  for (int k = 0; k < 8; ++k) text += "GRID*," + std::to_string(ids[k]) + ",,1.,2.\n*,3.\n";
  text += "CHEXA,1,1,1,2,3,4,5,77,+\n+,123456789012,9000000000\n";
  bd::HexMesh mesh;
  ASSERT_TRUE(bd::parse(text, mesh).ok());
  // The CHEXA names 1, 2, 3, 4, 5, 77, 123456789012 and 9000000000, so its positions are 8, 5, 6,
  // 7, 2, 3, 4, 1.
  EXPECT_EQ(mesh.elements, (std::vector<std::int32_t>{8, 5, 6, 7, 2, 3, 4, 1}));
  // Index 2 is the first node's z, which comes from its continuation line.
  EXPECT_EQ(mesh.coordinates[2], 3.0f);
}

// A file of several of the reader's pieces, cards of all three forms with comments between a card and
// its continuation, so that the pieces end inside cards of every kind: the file reads as its text
// parses, and a reference that no GRID card defines near the end names the same line.
TEST(BulkDataMesh, LargeFileReadsAsItsTextParses) {
  std::string text;
  const int nodes = 120000;
  for (int k = 1; k <= nodes; ++k) {
    const std::string id = std::to_string(k), x = std::to_string(k % 97) + ".25";
    // k mod 3 picks the form: 0 a small card, 1 a free large card with a comment before its
    // continuation, 2 a free card with a short exponent as z.
    switch (k % 3) {
      case 0: {
        // Pads a value on the left to an eight-character field.
        auto f8 = [](const std::string& v) { return std::string(8 - v.size(), ' ') + v; };
        text += "GRID    " + f8(id) + f8("") + f8(x) + f8("-1.") + f8("2.") + "\n";
        break;
      }
      case 1:
        text += "GRID*," + id + ",," + x + ",1.5\n$ between\n*,3.\n";
        break;
      default:
        text += "GRID," + id + ",," + x + ",0.,1.5-3\n";
        break;
    }
  }
  for (int e = 1; e <= 60000; ++e) {
    std::string g[8];
    // (e*7 + q*13) mod nodes + 1 lies in 1..120000, so every reference names a defined GRID; for e
    // = 1 the eight references are 8, 21, 34 and so on.
    for (int q = 0; q < 8; ++q) g[q] = std::to_string((e * 7 + q * 13) % nodes + 1);
    // Even elements use the free form with a comment before the continuation, odd ones the large
    // form with a '$' line before the second continuation.
    if (e % 2 == 0) {
      text += "CHEXA," + std::to_string(e) + ",1";
      for (int q = 0; q < 6; ++q) text += "," + g[q];
      text += ",+\n$ comment\n+," + g[6] + "," + g[7] + "\n";
    } else {
      auto f16 = [](const std::string& v) { return std::string(16 - v.size(), ' ') + v; };
      text += "CHEXA*  " + f16(std::to_string(e)) + f16("1") + f16(g[0]) + f16(g[1]) + "+\n";
      text += "*       " + f16(g[2]) + f16(g[3]) + f16(g[4]) + f16(g[5]) + "+\n$\n";
      text += "*       " + f16(g[6]) + f16(g[7]) + "\n";
    }
  }
  // More than 9 MiB, so the file is read in several pieces.
  ASSERT_GT(text.size(), std::size_t(9) << 20);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bulk_data_large_" + std::to_string(::getpid()) + ".bdf");
  // Writes the text over the temporary file, parses it in memory and reads the file, and requires
  // the same status, message and line from both; the in-memory outcome is returned.
  auto read_both = [&](const std::string& t, bd::HexMesh& parsed, bd::HexMesh& read) {
    std::ofstream(file, std::ios::binary) << t;
    const formats::Outcome a = bd::parse(t, parsed), b = bd::read(file, read);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.detail, b.detail);
    EXPECT_EQ(a.line, b.line);
    return a;
  };
  bd::HexMesh parsed, read;
  const formats::Outcome whole = read_both(text, parsed, read);
  ASSERT_TRUE(whole.ok()) << whole.detail << " line " << whole.line;
  EXPECT_EQ(read.element_count(), 60000);
  EXPECT_EQ(read.elements, parsed.elements);
  EXPECT_EQ(read.coordinates, parsed.coordinates);
  EXPECT_EQ(read.node_ids, parsed.node_ids);
  // A card appended past all 120000 grids names node 999999, so both readers must fail near the
  // end of the file on the same line.
  const std::string bad = text + "CHEXA,60001,1,1,2,3,4,5,6,+\n+,7,999999\n";
  bd::HexMesh p2, r2;
  const formats::Outcome o = read_both(bad, p2, r2);
  EXPECT_EQ(o.detail, "CHEXA names node 999999, which no GRID card defines");
  std::filesystem::remove(file);
}

using block_borders::MemoryFile;
using ReadBlock = block_borders::SmallBlocks;

struct Read {
  formats::Outcome outcome;
  bd::HexMesh mesh;
};

// Outcomes are compared first (status, message, line), then the identifiers, connectivity and
// coordinates; the failure text says which side differed.
testing::AssertionResult same(const Read& a, const Read& b) {
  if (a.outcome.status != b.outcome.status || a.outcome.detail != b.outcome.detail || a.outcome.line != b.outcome.line)
    return testing::AssertionFailure() << "'" << a.outcome.detail << "' line " << a.outcome.line << " against '"
                                       << b.outcome.detail << "' line " << b.outcome.line;
  if (a.mesh.node_ids != b.mesh.node_ids || a.mesh.elements != b.mesh.elements ||
      a.mesh.coordinates != b.mesh.coordinates)
    return testing::AssertionFailure() << "other mesh: " << a.mesh.node_count() << " nodes, " << a.mesh.element_count()
                                       << " elements against " << b.mesh.node_count() << ", " << b.mesh.element_count();
  return testing::AssertionSuccess();
}

// A file read in blocks of 7, 64 and 4,096 bytes reads as in one block: every fixture of the table,
// also with CR LF ends and without its last line end, and cards whose continuations come after
// comments (one longer than the largest block), behind a first line of every length, so that each
// card, number and line end lies across a block border at every offset.
TEST(BulkDataMesh, BlockBordersReadAsOneBlock) {
  struct Fixture {
    std::string name, text;
  };
  std::vector<Fixture> fixtures;
  auto add = [&](const std::string& name, const std::string& text) {
    fixtures.push_back({name, text});
    fixtures.push_back({name + ", CR LF", crlf(text)});
    if (!text.empty()) fixtures.push_back({name + ", no last line end", text.substr(0, text.size() - 1)});
  };
  for (const Case& c : cases()) add(c.name, c.text);
  std::string commented = large_cube;
  // After each found "\n*" the "$ c\n" goes in after the newline; stepping 6 passes the inserted
  // four bytes and the '*', so the newly formed "\n*" is not found again.
  for (std::size_t p = 0; (p = commented.find("\n*", p)) != std::string::npos; p += 6) commented.insert(p + 1, "$ c\n");
  add("comments before every large continuation", commented);
  add("a long comment before a continuation",
      replaced(small_grids + small_chexa, "6+\n", "6+\n$" + std::string(4100, 'x') + "\n  $\n"));
  add("a free GRID* without continuation, then a card after comments",
      small_grids + "GRID*,9,,5.,6.\n$ c\n$ c\nGRID,10,,1.,2.,3.\n" + small_chexa);
  add("letters on a continuation after comments",
      small_grids +
          "GRID*                  9                              5.              6.*\n$\n$\n*          abc\n" +
          small_chexa);

  // One file in memory is refilled for every padded text; it is held empty first to check that
  // holding works.
  const MemoryFile file;
  ASSERT_TRUE(file.hold(""));
  auto read = [&] {
    Read r;
    r.outcome = bd::read(file.path(), r.mesh);
    return r;
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    for (std::size_t shift = 0; shift < 4096; ++shift) {
      // For the largest block only the shifts that put a border inside the fixture.
      const bool large_block = shift + f.text.size() + 1 >= 4096;
      if (shift >= 64 && !large_block) continue;
      // The first line is exactly shift bytes: nothing, one newline, or '$' with shift-2 dashes
      // and a newline, e.g. "$---\n" for shift 5, so the fixture starts at offset shift.
      const std::string first = shift < 2 ? std::string(shift, '\n') : "$" + std::string(shift - 2, '-') + "\n";
      const std::string padded = first + f.text;
      ASSERT_TRUE(file.hold(padded));
      Read whole;
      whole.outcome = bd::parse(padded, whole.mesh);
      // The default block size is checked once, at shift 0.
      if (shift == 0) {
        ASSERT_TRUE(same(read(), whole)) << "the usual block";
      }
      for (std::size_t b : {7, 64, 4096}) {
        // Blocks of 7 and 64 take every shift below their size, which covers each offset within a
        // block; block 4096 takes only the large_block shifts.
        if (b < 4096 ? shift >= b : !large_block) continue;
        const ReadBlock small(b);
        ASSERT_TRUE(same(read(), whole)) << "block " << b << ", shift " << shift;
      }
    }
  }
}

namespace detail = formats::bulk_data::detail;

// Where the fast field readers and the literal ones differ on a field: nothing when both give the
// same value bit for bit or both refuse it.
std::string difference(const std::string& f) {
  // Bits are compared, so 0 and -0 count as different values.
  float fast = 0, literal = 0;
  const bool a = detail::field_real(f, fast), b = detail::literal_real(f, literal);
  if (a != b || (a && std::bit_cast<std::uint32_t>(fast) != std::bit_cast<std::uint32_t>(literal)))
    return "real '" + f + "': " + (a ? std::to_string(fast) : "refused") + " against " +
           (b ? std::to_string(literal) : "refused");
  std::int64_t i = 0, j = 0;
  const bool c = detail::field_integer(f, i), d = detail::literal_integer(f, j);
  if (c != d || (c && i != j))
    return "integer '" + f + "': " + (c ? std::to_string(i) : "refused") + " against " +
           (d ? std::to_string(j) : "refused");
  return {};
}

TEST(BulkDataMesh, FastFieldNumbersAreTheLiteralOnes) {
  // Fixed fields at edges: signs, blanks, exponent forms, values around 2^24 where floats stop
  // holding every integer, the limits of int64 and float, and text that is not a number.
  for (const char* f :
       {"", " ", "\t", "0", "-0", "+0", "0.", "-0.", "+0.", ".5", "-.5", "5.", ".", "-", "+", "+-5", "-+5", "++5",
        "--5", " 12 ", "\t12\t", "1 2", "12a", "1.5-3", "1.5+3", "1.5e3", "1.5D-3", "1.5d+3", "1.E5", "1e",
        "1.5-", "0.1", "0.2", "0.3", "16777215", "16777216", "16777217", "1677721.5", "0.0000000001",
        "0.00000000001", "123456789012345678", "1234567890123456789", "9223372036854775807",
        "-9223372036854775808", "99999999999999999999", "3.4028235e38", "3.5e38", "1e-46", "1.4e-45",
        "0.33333333", "-12345.6789", "1,5", "1..5", "0x10", "inf", "nan", "  -7.0625  "})
    EXPECT_EQ(difference(f), "");
  // Random fields of digits, points, signs, exponents and blanks, in the lengths of the three forms.
  std::mt19937 g(1109);
  const std::string alphabet = "0123456789.-+ eEdD";
  for (int k = 0; k < 400000; ++k) {
    std::string f;
    // Lengths of 1 to 8 on odd rounds and 1 to 16 on even ones; the first character is always a
    // digit and later ones a digit three times in four.
    const int len = 1 + int(g() % (k % 2 ? 8 : 16));
    for (int q = 0; q < len; ++q) f += q == 0 || g() % 4 ? char('0' + g() % 10) : alphabet[g() % alphabet.size()];
    ASSERT_EQ(difference(f), "");
  }
  // Reals as writers put them: fixed decimals of every count, and sums near rounding edges.
  for (int k = 0; k < 400000; ++k) {
    char buf[40];
    // A value within ±2e4 scaled down by up to 10^7 and printed with 0 to 10 decimals.
    const double v = std::uniform_real_distribution<double>(-2e4, 2e4)(g) * std::pow(10.0, -int(g() % 8));
    std::snprintf(buf, sizeof buf, "%.*f", int(g() % 11), v);
    ASSERT_EQ(difference(buf), "");
  }
}

// A large file in the three forms, reals in the many ways writers put them: every coordinate is the
// literal reading of the field written, bit for bit, and every reference the node it names.
TEST(BulkDataMesh, LargeFileValuesAreTheLiteralReadings) {
  std::mt19937 g(13109);
  auto real_text = [&](int width) {
    char buf[40];
    const double v = std::uniform_real_distribution<double>(-500.0, 500.0)(g);
    switch (g() % 5) {
      // Five styles: fixed decimals filling the width, exponents, few decimals, seven significant
      // digits, and a short exponent such as "1.23-4" for 123.4 with exponent 4.
      case 0: std::snprintf(buf, sizeof buf, "%.*f", width == 8 ? 3 : 9, v); break;
      case 1: std::snprintf(buf, sizeof buf, "%.*E", width == 8 ? 1 : 8, v); break;
      case 2: std::snprintf(buf, sizeof buf, "%.*f", int(g() % 5), v); break;
      case 3: std::snprintf(buf, sizeof buf, "%.7g", v); break;
      default: std::snprintf(buf, sizeof buf, "%.2f-%d", v / 100.0, int(g() % 9)); break;
    }
    std::string s = buf;
    // A value longer than its field is cut to the width, and a cut ending on 'E', '-' or '+' loses
    // that one character.
    if (s.size() > std::size_t(width)) s.resize(std::size_t(width));
    if (!s.empty() && (s.back() == 'E' || s.back() == '-' || s.back() == '+')) s.pop_back();
    return s;
  };
  auto right = [](const std::string& v, int width) { return std::string(std::size_t(width) - v.size(), ' ') + v; };
  // The file opens and closes with lines that are neither GRID nor CHEXA cards; the read is
  // expected to pass over them.
  std::string text = "BEGIN BULK\n";
  std::vector<float> want_xyz;
  const int nodes = 90000;
  for (int k = 1; k <= nodes; ++k) {
    std::string x[3];
    // k mod 3 picks small cards of width 8, large cards of width 16, or free cards whose reals are
    // made at width 16.
    const int form = k % 3, width = form == 1 ? 16 : 8;
    for (std::string& v : x) {
      v = real_text(form == 2 ? 16 : width);
      float f = 0;
      // The expected coordinate is the literal reading of the exact text written, not the double
      // it came from.
      ASSERT_TRUE(detail::literal_real(v, f)) << v;
      want_xyz.push_back(f);
    }
    const std::string id = std::to_string(k);
    if (form == 0)
      text += "GRID    " + right(id, 8) + std::string(8, ' ') + right(x[0], 8) + right(x[1], 8) + right(x[2], 8) + "\n";
    else if (form == 1)
      text += "GRID*   " + right(id, 16) + std::string(16, ' ') + right(x[0], 16) + right(x[1], 16) + "*\n*       " +
              right(x[2], 16) + "\n";
    else
      text += "GRID," + id + ",, " + x[0] + " ," + x[1] + "," + x[2] + "\n";
  }
  std::vector<std::int32_t> want_elements;
  // 40000 elements of random references, odd ones small cards and even ones free cards, each with
  // one continuation.
  for (int e = 1; e <= 40000; ++e) {
    std::string r[8];
    for (int q = 0; q < 8; ++q) {
      const int n = int(g() % nodes) + 1;
      want_elements.push_back(n);
      r[q] = std::to_string(n);
    }
    if (e % 2) {
      text += "CHEXA   " + right(std::to_string(e), 8) + right("1", 8);
      for (int q = 0; q < 6; ++q) text += right(r[q], 8);
      text += "+\n+       " + right(r[6], 8) + right(r[7], 8) + "\n";
    } else {
      text += "CHEXA," + std::to_string(e) + ",1";
      for (int q = 0; q < 6; ++q) text += "," + r[q];
      text += ",+\n+," + r[6] + "," + r[7] + "\n";
    }
  }
  text += "ENDDATA\n";
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bulk_data_values_" + std::to_string(::getpid()) + ".bdf");
  std::ofstream(file, std::ios::binary) << text;
  bd::HexMesh mesh;
  const formats::Outcome o = bd::read(file, mesh);
  std::filesystem::remove(file);
  ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
  ASSERT_EQ(mesh.coordinates.size(), want_xyz.size());
  for (std::size_t k = 0; k < want_xyz.size(); ++k)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(mesh.coordinates[k]), std::bit_cast<std::uint32_t>(want_xyz[k])) << k;
  EXPECT_EQ(mesh.elements, want_elements);
}

}  // namespace
