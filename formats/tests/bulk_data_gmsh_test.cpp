// The bulk-data reader against gmsh: a block of 4 x 3 x 2 hexahedra that gmsh writes as bulk data in
// its free, small and large field formats reads as the same mesh gmsh writes in its own text format.
// Skipped where gmsh is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "formats/bulk_data_mesh.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;

// Stretched in z so that no coordinate is a whole number in all three directions.
const char* block_geo =
    "Point(1) = {0, 0, 0};\n"
    "Extrude {4, 0, 0} { Point{1}; Layers{4}; Recombine; }\n"
    "Extrude {0, 3, 0} { Line{1}; Layers{3}; Recombine; }\n"
    "Extrude {0, 0, 2.5} { Surface{5}; Layers{2}; Recombine; }\n"
    "Physical Volume(1) = {1};\n";

struct GmshMesh {
  std::vector<std::int64_t> node_ids;
  std::vector<double> xyz;
  std::vector<std::int64_t> hexahedra;  // eight node ids per element
};

// The nodes and the 8-node hexahedra (type 5) of a mesh in gmsh's text format 2.2.
GmshMesh read_msh(const fs::path& file) {
  GmshMesh m;
  std::ifstream in(file);
  std::string word;
  while (in >> word) {
    if (word == "$Nodes") {
      std::int64_t n = 0;
      in >> n;
      for (std::int64_t k = 0; k < n; ++k) {
        std::int64_t id = 0;
        double x = 0, y = 0, z = 0;
        in >> id >> x >> y >> z;
        m.node_ids.push_back(id);
        m.xyz.insert(m.xyz.end(), {x, y, z});
      }
    } else if (word == "$Elements") {
      std::int64_t n = 0;
      in >> n;
      std::string line;
      std::getline(in, line);
      for (std::int64_t k = 0; k < n; ++k) {
        std::getline(in, line);
        std::istringstream items(line);
        std::int64_t id = 0, type = 0, tags = 0, v = 0;
        items >> id >> type >> tags;
        for (std::int64_t t = 0; t < tags; ++t) items >> v;
        if (type != 5) continue;
        for (int q = 0; q < 8; ++q) {
          items >> v;
          m.hexahedra.push_back(v);
        }
      }
    }
  }
  return m;
}

bool run_gmsh(const fs::path& gmsh, const fs::path& folder, const std::string& geo, const std::string& format,
              const std::string& out) {
  const sysio::ProcessResult r = sysio::run_and_wait(
      {gmsh, {geo, "-3", "-nopopup", "-format", format, "-o", out}, folder, {}}, {}, std::chrono::milliseconds(60000));
  return r.kind == sysio::ProcessResult::Kind::Exited && r.code == 0;
}

TEST(BulkDataGmsh, ThreeFieldFormatsReadAsGmshWritesTheMesh) {
  const fs::path gmsh = "/usr/bin/gmsh";
  if (!fs::exists(gmsh)) GTEST_SKIP() << "gmsh is not installed";
  format_fixtures::ProgramFolder folder("bulk_data_gmsh");
  std::ofstream(folder.path / "block.geo") << block_geo << "Mesh.MshFileVersion = 2.2;\n";
  ASSERT_TRUE(run_gmsh(gmsh, folder.path, "block.geo", "msh2", "block.msh"));
  const GmshMesh reference = read_msh(folder.path / "block.msh");
  ASSERT_EQ(reference.node_ids.size(), 60u);
  ASSERT_EQ(reference.hexahedra.size(), 8u * 24);
  std::map<std::int64_t, std::int32_t> position;
  for (std::size_t k = 0; k < reference.node_ids.size(); ++k) position[reference.node_ids[k]] = std::int32_t(k + 1);

  for (int format : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "field format " << format);
    const std::string stem = "block" + std::to_string(format);
    std::ofstream(folder.path / (stem + ".geo")) << block_geo << "Mesh.BdfFieldFormat = " << format << ";\n";
    ASSERT_TRUE(run_gmsh(gmsh, folder.path, stem + ".geo", "bdf", stem + ".bdf"));
    formats::bulk_data::HexMesh mesh;
    const formats::Outcome o = formats::bulk_data::read(folder.path / (stem + ".bdf"), mesh);
    ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
    ASSERT_EQ(mesh.node_count(), 60);
    ASSERT_EQ(mesh.element_count(), 24);
    // Nodes in the order gmsh lists them in both files; the small field keeps 7 digits.
    for (std::size_t k = 0; k < 60; ++k) {
      EXPECT_EQ(mesh.node_ids[k], reference.node_ids[k]);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(mesh.coordinates[3 * k + std::size_t(c)], reference.xyz[3 * k + std::size_t(c)], 1e-5) << k;
    }
    for (std::size_t v = 0; v < reference.hexahedra.size(); ++v)
      EXPECT_EQ(mesh.elements[v], position[reference.hexahedra[v]]) << "reference " << v;
  }
}

}  // namespace
