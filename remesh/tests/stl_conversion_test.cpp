// STL to triangle surface conversion: the converted file byte for byte, the merge rule (the grid
// against the pairwise reference), and the refusals with their message and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <cmath>
#include <filesystem>
#include <random>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "remesh/stl_conversion.hpp"
#include "sysio/atomic_file.hpp"
#include "temp_folder.hpp"
#include "sysio/test_paths.hpp"

namespace {

// A fixture of tests/data.
std::string data(const std::string& name) { return test_paths::source("remesh/tests/data/" + name).string(); }

std::string bytes_of(const std::string& path) {
  std::string s;
  if (!sysio::read_file(path, s, std::int64_t{1} << 30)) return "<missing>";
  return s;
}

// The surface a conversion holds is the written file as read back, array for array.
void expect_held_as_written(const remesh::ConvertedSurface& held, const std::string& out) {
  ASSERT_TRUE(held.held);
  formats::tri_surface::Surface read;
  ASSERT_TRUE(formats::tri_surface::read(out, 0, read));
  EXPECT_EQ(held.surface.vertices.storage(), read.vertices.storage());
  EXPECT_EQ(held.surface.vertices.extent(2), read.vertices.extent(2));
  EXPECT_EQ(held.surface.triangles.storage(), read.triangles.storage());
  EXPECT_EQ(held.surface.triangles.extent(2), read.triangles.extent(2));
  EXPECT_EQ(held.surface.objects.storage(), read.objects.storage());
}

class StlConversion : public ::testing::Test {
 protected:
  void SetUp() override { kit::start_headless(); }
  void TearDown() override { kit::stop(); }
  remesh_test::TempFolder folder;
};

// Facets 1 and 2 share an edge; facet 3 has a corner at x = 0.0009 (merged with x = 0) and 12.34567
// (written 0.1235E+02); facet 4 one at x = 0.001 (kept apart from x = 0).
TEST_F(StlConversion, WritesAllCornersAndMergedTrianglesByteForByte) {
  const std::string out = folder.file("fem3_srf.tri.msh");
  ASSERT_EQ(remesh::convert_stl_to_surface_mesh(data("shared_corners.stl") + std::string(40, ' '), out + "   "),
            0);
  EXPECT_EQ(bytes_of(out), bytes_of(data("shared_corners.tri.msh")));
  EXPECT_TRUE(kit::headless::boxes().empty());
}

TEST_F(StlConversion, BinaryFilesConvertLikeTheirAsciiForm) {
  formats::stl::Facets f;
  ASSERT_TRUE(formats::stl::read(data("shared_corners.stl"), f));
  const std::string bin = folder.file("shared.stl"), out = folder.file("out.tri.msh");
  ASSERT_TRUE(sysio::write_file_atomically(bin, formats::stl::encode_binary(f)));
  ASSERT_EQ(remesh::convert_stl_to_surface_mesh(bin, out), 0);
  EXPECT_EQ(bytes_of(out), bytes_of(data("shared_corners.tri.msh")));
}

// The surface a conversion holds is exactly what reading its file gives (coordinates of every size,
// rounded to E12.4 and cut to 0 below 0.001), and it is given only while that file is unchanged.
TEST_F(StlConversion, TheHeldSurfaceIsTheFileAsReadWhileTheFileStays) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-6, 6);
  formats::stl::Facets f;
  for (int t = 0; t < 3000; ++t)
    for (int k = 0; k < 9; ++k)
      f.corners.push_back(t > 0 && k < 3 && t % 3 == 0 ? f.corners[std::size_t(9 * (t - 1) + 3 + k)]
                                                       : unit(rng) * std::pow(10.0f, float(exponent(rng))));
  const std::string stl = folder.file("random.stl"), out = folder.file("random.tri.msh");
  ASSERT_TRUE(sysio::write_file_atomically(stl, formats::stl::encode_binary(f)));
  for (const std::string& source : {data("shared_corners.stl"), stl}) {
    remesh::ConvertedSurface held;
    ASSERT_EQ(remesh::convert_stl_to_surface_mesh(source, out, &held), 0);
    SCOPED_TRACE(source);
    expect_held_as_written(held, out);
    EXPECT_EQ(remesh::held_surface(&held, out + "  "), &held.surface);
    // The same bytes written anew are another file: it is read again.
    ASSERT_TRUE(sysio::write_file_atomically(out, bytes_of(out)));
    EXPECT_EQ(remesh::held_surface(&held, out), nullptr);
  }
  EXPECT_EQ(remesh::held_surface(nullptr, out), nullptr);
}

// On any number of threads the converted file is the one the pairwise merge and the record writer
// give, byte for byte, and the held surface is that file as read: more corners than one piece of
// text holds, with exact repeats, corners within the tolerance of each other and corners just at it.
TEST_F(StlConversion, ThreadsChangeNeitherTheFileNorTheHeldSurface) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> lattice(0, 40);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_real_distribution<float> jitter(-0.0004f, 0.0004f);
  formats::stl::Facets f;
  const int T = 14000;
  for (int i = 0; i < 3 * T; ++i) {
    const int k = i >= 3 ? kind(rng) : 5;
    float p[3];
    if (k <= 3) {  // an earlier corner: again, moved within the tolerance, or moved by it on one axis
      const std::size_t from = std::uniform_int_distribution<std::size_t>(0, f.corners.size() / 3 - 1)(rng);
      for (int a = 0; a < 3; ++a) p[a] = f.corners[3 * from + std::size_t(a)];
      if (k == 2)
        for (float& c : p) c += jitter(rng);
      if (k == 3) p[i % 3] += 0.001f;
    } else {
      for (float& c : p) c = float(lattice(rng)) * 0.37f - 5.0f;
    }
    f.corners.insert(f.corners.end(), p, p + 3);
  }
  ASSERT_GT(f.corners.size() / 3, std::size_t(1) << 15);
  // The reference: the pairwise merge, and the file through the record writer.
  const std::vector<std::int32_t> target = remesh::merge_coincident_corners_pairwise(f.corners);
  // Over a third of the corners merged, and over a third kept.
  EXPECT_GT(std::count(target.begin(), target.end(), 0), T);
  EXPECT_LT(std::count(target.begin(), target.end(), 0), 2 * T);
  formats::tri_surface::Surface s;
  s.vertices.create({3, 3 * T}, 0.0);
  s.triangles.create({3, T}, 0);
  s.objects.create({T}, 1);
  for (int v = 1; v <= 3 * T; ++v) {
    for (int a = 1; a <= 3; ++a) s.vertices(a, v) = f.corners[std::size_t(3 * (v - 1) + a - 1)];
    s.triangles((v - 1) % 3 + 1, (v - 1) / 3 + 1) = target[std::size_t(v - 1)] > 0 ? target[std::size_t(v - 1)] : v;
  }
  std::string expected;
  ASSERT_TRUE(formats::tri_surface::encode(s, formats::tri_surface::Variant::converted, expected));
  const std::string stl = folder.file("lattice.stl"), out = folder.file("lattice.tri.msh");
  ASSERT_TRUE(sysio::write_file_atomically(stl, formats::stl::encode_binary(f)));
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    remesh::set_conversion_threads(threads);
    EXPECT_EQ(remesh::conversion_threads(), threads);
    remesh::ConvertedSurface held;
    ASSERT_EQ(remesh::convert_stl_to_surface_mesh(stl, out, &held), 0);
    EXPECT_TRUE(bytes_of(out) == expected);
    expect_held_as_written(held, out);
  }
  remesh::set_conversion_threads(0);
  EXPECT_GE(remesh::conversion_threads(), 1);
}

TEST_F(StlConversion, RefusedFilesShowTheMessageAndWriteNothing) {
  std::string four = bytes_of(data("shared_corners.stl"));
  const std::string three = four.substr(0, four.rfind("  facet normal"));
  const std::string cut = four.substr(0, four.rfind("      vertex 0.001"));
  struct Case {
    const char* name;
    std::string bytes;
    const char* place;
  };
  const Case cases[] = {
      {"three facets", three, "fewer than 4 \"outer loop\" lines (3)"},
      {"last facet cut after its outer loop line", cut, "Line 25: facet 4: the file ends before its vertex line 1"},
      {"empty", "", "fewer than 4 \"outer loop\" lines (0), and too short for a binary STL"},
  };
  const std::string out = folder.file("fem3_srf.tri.msh");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::headless::clear_records();
    ASSERT_TRUE(sysio::write_file_atomically(out, std::string_view("kept")));
    const std::string in = folder.file("in.stl");
    ASSERT_TRUE(sysio::write_file_atomically(in, c.bytes));
    EXPECT_EQ(remesh::convert_stl_to_surface_mesh(in, out), 1);
    ASSERT_EQ(kit::headless::boxes().size(), 1u);
    const auto& box = kit::headless::boxes()[0];
    EXPECT_EQ(box.title, "Open CAD surface...");
    EXPECT_EQ(box.icon, kit::bi_exclamation);
    EXPECT_EQ(box.text.substr(0, box.text.find('\n')), "File is damaged or contain inappropriate data");
    EXPECT_NE(box.text.find(c.place), std::string::npos) << box.text;
    EXPECT_EQ(bytes_of(out), "kept");
  }
  kit::headless::clear_records();
  EXPECT_EQ(remesh::convert_stl_to_surface_mesh(folder.file("none.stl"), out), 1);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(bytes_of(out), "kept");
}

TEST_F(StlConversion, AFailedWriteIsReported) {
  const std::string out = folder.file("no/such/folder/fem3_srf.tri.msh");
  EXPECT_EQ(remesh::convert_stl_to_surface_mesh(data("shared_corners.stl"), out), 1);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Open CAD surface...");
  EXPECT_NE(kit::headless::boxes()[0].text.find(out), std::string::npos);
}

// A surface large enough that the vertex block is made durable while the merge still runs: on one
// thread (the merge after the vertex block) and on several, the same file and held surface; a write
// failing in the vertex block, in the triangles or at the very end, or a folder that is not there,
// keeps the old file, leaves no temporary file and says so.
TEST_F(StlConversion, ALargeSurfaceIsTheSameOnOneThreadAndAFailedWriteKeepsTheOldFile) {
  namespace fs = std::filesystem;
  formats::stl::Facets f;
  const int columns = 181, rows = 170;
  auto point = [](int i, int j) { return std::array<float, 3>{0.013f * float(i), 0.011f * float(j), 0.3f}; };
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const auto a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
      for (const auto& p : {a, b, c, a, c, d}) f.corners.insert(f.corners.end(), p.begin(), p.end());
    }
  // Over 8 MB of vertex lines.
  ASSERT_GT(f.corners.size() / 3 * 48, std::size_t(8) << 20);
  const std::string stl = folder.file("sheet.stl"), out = folder.file("sheet.tri.msh");
  ASSERT_TRUE(sysio::write_file_atomically(stl, formats::stl::encode_binary(f)));
  remesh::set_conversion_threads(3);
  ASSERT_EQ(remesh::convert_stl_to_surface_mesh(stl, out), 0);
  const std::string expected = bytes_of(out);
  remesh::set_conversion_threads(1);
  remesh::ConvertedSurface held;
  ASSERT_EQ(remesh::convert_stl_to_surface_mesh(stl, out, &held), 0);
  EXPECT_TRUE(bytes_of(out) == expected);
  expect_held_as_written(held, out);
  // Only the STL file and the surface file.
  auto files_in_folder = [&] { return std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()); };
  const std::int64_t size = std::int64_t(expected.size());
  for (int threads : {1, 3}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    remesh::set_conversion_threads(threads);
    for (std::int64_t after : {std::int64_t{100}, size / 2, size - 1}) {
      SCOPED_TRACE("failing after " + std::to_string(after));
      ASSERT_TRUE(sysio::write_file_atomically(out, std::string_view("kept")));
      kit::headless::clear_records();
      sysio::test_hooks::set_write_faults({after, false, 28});
      EXPECT_EQ(remesh::convert_stl_to_surface_mesh(stl, out, &held), 1);
      sysio::test_hooks::reset_write_faults();
      EXPECT_FALSE(held.held);
      EXPECT_EQ(bytes_of(out), "kept");
      EXPECT_EQ(files_in_folder(), 2);
      ASSERT_EQ(kit::headless::boxes().size(), 1u);
      EXPECT_EQ(kit::headless::boxes()[0].title, "Open CAD surface...");
      EXPECT_EQ(kit::headless::boxes()[0].text.rfind("The file " + out + " could not be written.", 0), 0u);
    }
    kit::headless::clear_records();
    const std::string nowhere = folder.file("no such folder/sheet.tri.msh");
    EXPECT_EQ(remesh::convert_stl_to_surface_mesh(stl, nowhere, &held), 1);
    EXPECT_FALSE(held.held);
    EXPECT_EQ(kit::headless::boxes().size(), 1u);
    EXPECT_EQ(files_in_folder(), 2);
  }
  remesh::set_conversion_threads(0);
}

std::vector<float> corners_at(std::initializer_list<std::array<float, 3>> pts) {
  std::vector<float> c;
  for (const auto& p : pts) c.insert(c.end(), p.begin(), p.end());
  return c;
}

TEST(MergeRule, TargetsByTheTable) {
  const std::array<float, 3> far1{50, 0, 0}, far2{0, 50, 0}, far3{0, 0, 50};
  struct Case {
    const char* name;
    std::vector<float> corners;
    std::vector<std::int32_t> target;
  };
  const Case cases[] = {
      // A = 1 and C = 9 lie together, so do B = 5 and C, but not A and B: C goes to B.
      {"the chain ends on the highest earlier root",
       corners_at({{0, 0, 0}, far1, far2, far3, {0.0015f, 0, 0}, far1, far2, far3, {0.0008f, 0, 0}}),
       {0, 0, 0, 0, 0, 2, 3, 4, 5}},
      {"0.001 apart stays, 0.0009 merges", corners_at({{0, 0, 0}, {0.001f, 0, 0}, {0, 0.0009f, 0}}), {0, 0, 1}},
      {"all three axes must be near", corners_at({{1, 1, 1}, {1, 1, 1.002f}, {1.0005f, 0.9995f, 1}}), {0, 0, 1}},
      {"a merged corner claims nothing", corners_at({{0, 0, 0}, {0.0009f, 0, 0}, {0.0017f, 0, 0}}), {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(remesh::merge_coincident_corners_pairwise(c.corners), c.target);
    EXPECT_EQ(remesh::merge_coincident_corners(c.corners), c.target);
  }
}

std::vector<std::int32_t> in_slabs(const std::vector<float>& c, int threads, int axis, std::vector<std::int32_t> cuts) {
  std::vector<std::int32_t> t(c.size() / 3, -1);
  remesh::merge_coincident_corners_in_slabs(c, t, threads, axis, cuts);
  return t;
}

// Corners along x at `from`, `from` + step, ... (count of them), at y = z = 0.5, numbered in that
// order or the reverse.
std::vector<float> row(float from, float step, int count, bool reversed) {
  std::vector<float> c;
  for (int i = 0; i < count; ++i) {
    const int k = reversed ? count - 1 - i : i;
    c.insert(c.end(), {from + float(k) * step, 0.5f, 0.5f});
  }
  return c;
}

// Cut into slabs at given cells (a cell is 0.01 wide), the merge gives the pairwise targets on one to
// eight threads where the cuts matter: corners on a cut and within the tolerance of it, chains of
// near corners running across one cut or several (either way numbered), corners all in one cell or
// all near a cut, corners that are not numbers or beyond any model, and too few corners to cut.
TEST(MergeRule, SlabsAgreeWithThePairwiseScan) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> in_cell(0.0001f, 0.0099f), near_cut(0.0295f, 0.0305f);
  std::vector<float> one_cell, by_cut;
  for (int i = 0; i < 600; ++i) {
    // Half the corners repeat an earlier one exactly, as the corners of neighbouring facets do.
    const bool again = i > 0 && i % 2 == 1;
    for (int a = 0; a < 3; ++a) one_cell.push_back(again ? one_cell[one_cell.size() - 3] : in_cell(rng));
    const float x = again ? by_cut[by_cut.size() - 3] : near_cut(rng);
    by_cut.insert(by_cut.end(), {x, 0.5f + in_cell(rng) * 0.1f, 0.5f});
  }
  std::vector<float> interleaved;  // two chains across a cut, numbered in turn
  for (int i = 0; i < 30; ++i)
    for (const float y : {0.5f, 0.5005f}) interleaved.insert(interleaved.end(), {0.02f + float(i) * 0.0009f, y, 0.5f});
  struct Case {
    const char* name;
    std::vector<float> corners;
    int axis;
    std::vector<std::int32_t> cuts;
  };
  const std::vector<Case> cases = {
      {"on the cut and within the tolerance of it",
       corners_at({{0.03f, 0, 0}, {0.0295f, 0, 0}, {0.0305f, 0, 0}, {0.03f, 0, 0}, {0.0291f, 0, 0}, {0.0309f, 0, 0},
                   {0.02999f, 0, 0}, {0.0300001f, 0, 0}, {0.0298f, 0, 0}, {0.0302f, 0, 0}}),
       0, {3}},
      {"a chain across a cut, numbered upwards", row(0.02f, 0.0009f, 25, false), 0, {3}},
      {"a chain across a cut, numbered downwards", row(0.02f, 0.0009f, 25, true), 0, {3}},
      {"a chain across three cuts, numbered upwards", row(0.005f, 0.0009f, 40, false), 0, {1, 2, 3}},
      {"a chain across three cuts, numbered downwards", row(0.005f, 0.0009f, 40, true), 0, {1, 2, 3}},
      {"two chains across a cut numbered in turn", interleaved, 0, {3}},
      {"a chain along y across cuts", [] {
         std::vector<float> c = row(0.005f, 0.0009f, 40, false);
         for (std::size_t i = 0; i < c.size(); i += 3) std::swap(c[i], c[i + 1]);
         return c;
       }(), 1, {1, 2, 3, 50}},
      {"all in one cell, cuts beside it", one_cell, 0, {-5, 1, 2}},
      {"all in one cell, cuts on its sides", one_cell, 2, {0, 1}},
      {"all near a cut", by_cut, 0, {3}},
      {"all near a cut, more slabs than threads", by_cut, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"not numbers and beyond any model",
       corners_at({{nan, 0, 0}, {nan, 0, 0}, {0, nan, 0}, {1e30f, 0, 0}, {1e30f, 0, 0}, {-1e30f, 0, 0},
                   {inf, 0, 0}, {inf, 0, 0}, {-inf, 0, 0}, {3e38f, 1, 1}, {3e38f, 1, 1}, {0, 0, 0}, {0.0005f, 0, 0},
                   {-1e30f, 0.0005f, 0}}),
       0, {-2000000000, -1, 1, 2000000000}},
      {"near corners chained across the whole model", [] {
         // 24,000 corners of a sheet of 200 x 20 squares of 0.0006 (cut in two), 0.12 long: every
         // edge under the tolerance.
         std::vector<float> c;
         for (int i = 0; i < 200; ++i)
           for (int j = 0; j < 20; ++j)
             for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
               c.insert(c.end(), {0.0003f + float(i + di) * 0.0006f, 0.5f + float(j + dj) * 0.0006f, 0.5f});
         return c;
       }(), 0, {2, 4, 6, 8, 10}},
      {"no corners", {}, 0, {3}},
      {"one corner", corners_at({{0.03f, 0, 0}}), 0, {3}},
      {"two corners across a cut", corners_at({{0.0299f, 0, 0}, {0.03f, 0, 0}}), 0, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int32_t> expected = remesh::merge_coincident_corners_pairwise(c.corners);
    for (const int threads : {1, 2, 3, 8}) EXPECT_EQ(in_slabs(c.corners, threads, c.axis, c.cuts), expected) << threads;
  }
}

// 40,000 corners in clusters (exact repeats and corners jittered within the tolerance) over 20 cells
// each way: the merge with the cuts it picks itself, and with cuts given along each axis, gives the
// pairwise targets on any number of threads.
TEST(MergeRule, SlabsAgreeOnAClusteredCloud) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> centre(0.0f, 0.2f), jitter(-0.0006f, 0.0006f);
  std::uniform_int_distribution<int> kind(0, 3);
  std::vector<float> c;
  while (c.size() < 3 * 40000) {
    const float x = centre(rng), y = centre(rng), z = centre(rng);
    for (int k = 0; k < 6; ++k) {
      const bool exact = kind(rng) != 0;
      c.insert(c.end(), {exact ? x : x + jitter(rng), exact ? y : y + jitter(rng), exact ? z : z + jitter(rng)});
    }
  }
  // Numbered in no spatial order.
  std::vector<std::array<float, 3>> points(c.size() / 3);
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = {c[3 * i], c[3 * i + 1], c[3 * i + 2]};
  std::shuffle(points.begin() + 20000, points.end(), rng);
  for (std::size_t i = 0; i < points.size(); ++i) std::copy(points[i].begin(), points[i].end(), &c[3 * i]);
  const std::vector<std::int32_t> expected = remesh::merge_coincident_corners_pairwise(c);
  for (const int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    remesh::set_conversion_threads(threads);
    EXPECT_EQ(remesh::merge_coincident_corners(c), expected);
    EXPECT_EQ(in_slabs(c, threads, threads % 3, {2, 5, 6, 7, 11, 19}), expected);
  }
  remesh::set_conversion_threads(0);
}

// Clusters of corners jittered by up to 0.0004 around lattice points spaced near the tolerance or the
// grid's cell, at cell boundaries and far from the origin: the grid gives exactly the pairwise targets,
// on one thread and with the cells worked out in pieces on eight.
TEST(MergeRule, GridAgreesWithThePairwiseScan) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    const int threads = round < 16 ? 1 : 8;
    remesh::set_conversion_threads(threads);
    const float spacing = round % 4 == 0 ? 0.0011f : round % 4 == 1 ? 0.004f : round % 4 == 2 ? 1.0f : 0.0025f;
    const float base = round < 8 ? 0.0f : 98765.4f;
    std::uniform_int_distribution<int> lattice(-4, 4);
    std::uniform_real_distribution<float> jitter(-0.0004f, 0.0004f);
    std::vector<float> c;
    for (int i = 0; i < (threads == 1 ? 3000 : 40000); ++i)
      for (int a = 0; a < 3; ++a) c.push_back(base + float(lattice(rng)) * spacing + ((round / 4) % 2 || round >= 18 ? jitter(rng) : 0.0f));
    EXPECT_EQ(remesh::merge_coincident_corners(c), remesh::merge_coincident_corners_pairwise(c)) << "round " << round;
  }
  remesh::set_conversion_threads(0);
}

}  // namespace

namespace {

// The extremes of a surface's vertices measured in one pass, as the bounding volume takes them.
remesh::PointExtremes extremes_of(const formats::tri_surface::Surface& s) {
  remesh::PointExtremes e;
  for (int k = 1; k <= s.vertex_count(); ++k)
    e.add(float(s.vertices(1, k)), float(s.vertices(2, k)), float(s.vertices(3, k)));
  return e;
}

}  // namespace

// What the conversion measures and makes beside the writing is what the file read back gives: the
// extremes to the bit (coordinates as their E12.4 texts read: negative zeros and values below 0.001
// read as 0, values rounded up a decade), and the preview's arrays (the vertices in single precision,
// each triangle in both windings), on any number of threads and over many ranges of lines.
TEST_F(StlConversion, ExtremesAndSceneArraysMadeBesideTheWritingAreThoseOfTheFileAsRead) {
  struct Case {
    const char* name;
    std::vector<float> corners;
  };
  std::vector<Case> cases;
  {
    std::vector<float> c;
    for (int t = 0; t < 4; ++t)
      for (int k = 0; k < 3; ++k) c.insert(c.end(), {-0.0f, 3.0f, -0.0004f});
    cases.push_back({"one point: negative zeros, a tiny negative", c});
  }
  {
    std::vector<float> c;
    const float ends[] = {9.99996f, -99999.6f, 0.000999996f, -0.00099999f, 9.99996e30f, 1.23456e-30f};
    for (int t = 0; t < 4; ++t)
      for (int k = 0; k < 3; ++k) {
        const float v = ends[std::size_t(3 * t + k) % 6];
        c.insert(c.end(), {v, -v, t % 2 ? 0.0f : -0.0f});
      }
    cases.push_back({"rounded up a decade, near 0.001, huge and tiny", c});
  }
  {
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<float> c;
    for (int i = 0; i < 3 * 3 * 15000; ++i) c.push_back(unit(rng) * std::pow(10.0f, float(int(rng() % 9) - 4)));
    for (std::size_t i = 300; i < c.size(); i += 977) c[i] = -0.0f;
    cases.push_back({"many ranges, every size", c});
  }
  const std::string stl = folder.file("case.stl"), out = folder.file("case.tri.msh");
  for (const Case& c : cases)
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      remesh::set_conversion_threads(threads);
      formats::stl::Facets f;
      f.corners = c.corners;
      ASSERT_TRUE(sysio::write_file_atomically(stl, formats::stl::encode_binary(f)));
      remesh::ConvertedSurface held;
      ASSERT_EQ(remesh::convert_stl_to_surface_mesh(stl, out, &held), 0);
      ASSERT_TRUE(held.held);
      formats::tri_surface::Surface read;
      ASSERT_TRUE(formats::tri_surface::read(out, 0, read));
      const remesh::PointExtremes expected = extremes_of(read);
      EXPECT_EQ(std::memcmp(&held.extremes, &expected, sizeof expected), 0);
      const std::size_t N = std::size_t(read.vertex_count()), T = std::size_t(read.triangle_count());
      ASSERT_EQ(held.scene.x.size(), N);
      ASSERT_EQ(held.scene.corners.size(), 6 * T);
      bool same = true;
      for (std::size_t k = 0; k < N; ++k)
        for (int a = 0; a < 3; ++a) {
          const float v = (a == 0 ? held.scene.x : a == 1 ? held.scene.y : held.scene.z)[k];
          same = same && std::bit_cast<std::uint32_t>(v) ==
                             std::bit_cast<std::uint32_t>(float(read.vertices(a + 1, int(k) + 1)));
        }
      for (std::size_t t = 0; t < T; ++t) {
        const int a = read.triangles(1, int(t) + 1), b = read.triangles(2, int(t) + 1), d = read.triangles(3, int(t) + 1);
        same = same && std::equal(held.scene.corners.begin() + std::ptrdiff_t(6 * t),
                                  held.scene.corners.begin() + std::ptrdiff_t(6 * t + 6),
                                  std::vector<int>{a, b, d, a, d, b}.begin());
      }
      EXPECT_TRUE(same);
    }
  remesh::set_conversion_threads(0);
  // A coordinate that is not a number is refused: nothing is held.
  formats::stl::Facets f;
  f.corners = cases[0].corners;
  f.corners[4] = std::numeric_limits<float>::quiet_NaN();
  ASSERT_TRUE(sysio::write_file_atomically(stl, formats::stl::encode_binary(f)));
  remesh::ConvertedSurface held;
  EXPECT_EQ(remesh::convert_stl_to_surface_mesh(stl, out, &held), 1);
  EXPECT_FALSE(held.held);
  EXPECT_TRUE(held.scene.x.empty() && held.scene.corners.empty());
}
