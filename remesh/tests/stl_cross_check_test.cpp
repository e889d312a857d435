// An independent check of the STL reading and the merge: files written by gmsh (a sphere and a box,
// ASCII and binary) and by hand (CR LF, indented, blank lines before facets, no endsolid) are read
// by meshio too; both give the same facets and, for corners that repeat exactly, the same number of
// merged vertices. Skips when gmsh or Debian's meshio for Python is not installed.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <sstream>

#include "remesh/stl_conversion.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/process.hpp"
#include "temp_folder.hpp"

namespace {

const std::filesystem::path python = "/usr/bin/python3";

// Writes "<points> <cells>" and then the nine coordinates of every cell, one cell per line.
const char* meshio_dump = R"(import sys, meshio
m = meshio.read(sys.argv[1], file_format="stl")
tri = [c.data for c in m.cells if c.type == "triangle"][0]
with open(sys.argv[2], "w") as f:
    f.write("%d %d\n" % (len(m.points), len(tri)))
    for t in tri:
        f.write(" ".join(repr(float(v)) for k in t for v in m.points[k]) + "\n")
)";

bool runs(const std::filesystem::path& program, std::vector<std::string> args, const std::filesystem::path& cwd) {
  sysio::SpawnRequest req{program, std::move(args), cwd, std::nullopt};
  const sysio::ProcessResult r = sysio::run_and_wait(req, {}, std::chrono::minutes(2));
  return r.kind == sysio::ProcessResult::Kind::Exited && r.code == 0;
}

class StlCrossCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    gmsh = sysio::find_program("gmsh");
    if (!gmsh || !std::filesystem::exists(python) || !runs(python, {"-c", "import meshio"}, folder.path))
      GTEST_SKIP() << "gmsh or python3-meshio is not installed: the cross-check with meshio is skipped";
  }
  void mesh_with_gmsh(const std::string& shape, const std::string& name, bool binary) {
    const std::string geo = folder.file(name + ".geo");
    ASSERT_TRUE(
        sysio::write_file_atomically(geo, "SetFactory(\"OpenCASCADE\");\n" + shape + "\nMesh.MeshSizeMax = 0.35;\n"));
    std::vector<std::string> args = {"-2", geo, "-format", "stl", "-o", folder.file(name + ".stl")};
    if (binary) args.push_back("-bin");
    ASSERT_TRUE(runs(*gmsh, args, folder.path)) << "gmsh failed on " << name;
  }
  void check(const std::string& name) {
    SCOPED_TRACE(name);
    const std::string stl = folder.file(name + ".stl"), dump = folder.file(name + ".txt");
    ASSERT_TRUE(runs(python, {"-c", meshio_dump, stl, dump}, folder.path)) << "meshio could not read " << name;
    std::string text;
    ASSERT_TRUE(sysio::read_file(dump, text, std::int64_t{1} << 30));
    std::istringstream in(text);
    std::int64_t points = 0, cells = 0;
    in >> points >> cells;

    formats::stl::Facets f;
    ASSERT_TRUE(formats::stl::read(stl, f));
    ASSERT_EQ(f.facet_count(), cells);
    for (std::size_t i = 0; i < f.corners.size(); ++i) {
      double v = 0;
      in >> v;
      ASSERT_NEAR(f.corners[i], v, 1e-6 * std::max(1.0, std::fabs(v))) << "value " << i;
    }
    const std::vector<std::int32_t> target = remesh::merge_coincident_corners(f.corners);
    EXPECT_EQ(std::count(target.begin(), target.end(), 0), points);
  }
  std::optional<std::filesystem::path> gmsh;
  remesh_test::TempFolder folder;
};

TEST_F(StlCrossCheck, GmshAndHandWrittenFilesReadAsMeshioReadsThem) {
  mesh_with_gmsh("Sphere(1) = {0, 0, 0, 1};", "sphere", false);
  mesh_with_gmsh("Sphere(1) = {0, 0, 0, 1};", "sphere_bin", true);
  mesh_with_gmsh("Box(1) = {0, 0, 0, 1, 2, 3};", "box", false);
  mesh_with_gmsh("Box(1) = {0, 0, 0, 1, 2, 3};", "box_bin", true);
  for (const char* name : {"sphere", "sphere_bin", "box", "box_bin"}) check(name);

  // The box again by hand: CR LF, deeper indents, a blank line before every facet, no endsolid.
  formats::stl::Facets box;
  ASSERT_TRUE(formats::stl::read(folder.file("box.stl"), box));
  std::string s = "solid by hand\r\n";
  for (std::int64_t t = 0; t < box.facet_count(); ++t) {
    s += "\r\n      facet normal 0 0 0\r\n         outer loop\r\n";
    for (int j = 0; j < 3; ++j) {
      s += "\t\t vertex";
      for (int a = 0; a < 3; ++a) {
        std::ostringstream v;
        v.precision(9);
        v << box.corners[std::size_t(9 * t + 3 * j + a)];
        s += "  " + v.str();
      }
      s += "\r\n";
    }
    s += "         endloop\r\n      endfacet\r\n";
  }
  ASSERT_TRUE(sysio::write_file_atomically(folder.file("by_hand.stl"), s));
  check("by_hand");
}

}  // namespace
