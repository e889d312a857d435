// The bulk-data reader against meshio: a block written by meshio in the small, large and free field
// forms reads as meshio itself reads it. Skipped where Debian's python3-meshio is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures.hpp"
#include "formats/bulk_data_mesh.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;

TEST(BulkDataMeshio, ThreeFormsReadAsMeshioReadsThem) {
  const fs::path python = "/usr/bin/python3";
  if (!fs::exists(python)) GTEST_SKIP() << "no Debian python3";
  format_fixtures::ProgramFolder folder("bulk_data_meshio");
  const fs::path script = fs::path(KALVEN_FORMATS_TEST_DATA) / "bulk_data_meshio.py";
  // The script writes small.bdf, large.bdf and free.bdf into the folder, each with a .txt of what
  // meshio reads back.
  const sysio::ProcessResult r = sysio::run_and_wait({python, {script.string(), folder.path.string()}, {}, {}});
  ASSERT_EQ(r.kind, sysio::ProcessResult::Kind::Exited);
  // Exit 77 means the script found no meshio module.
  if (r.code == 77) GTEST_SKIP() << "python3-meshio is not installed";
  ASSERT_EQ(r.code, 0);
  for (const char* form : {"small", "large", "free"}) {
    SCOPED_TRACE(form);
    formats::bulk_data::HexMesh mesh;
    const formats::Outcome o = formats::bulk_data::read(folder.path / (std::string(form) + ".bdf"), mesh);
    ASSERT_TRUE(o.ok()) << o.detail << " line " << o.line;
    std::ifstream dump(folder.path / (std::string(form) + ".txt"));
    std::int64_t n = 0, m = 0;
    // The dump holds the node and element counts, then 3n coordinates and 8m references.
    dump >> n >> m;
    ASSERT_EQ(mesh.node_count(), n);
    ASSERT_EQ(mesh.element_count(), m);
    for (std::int64_t k = 0; k < 3 * n; ++k) {
      double v = 0;
      dump >> v;
      // meshio's values are narrowed to float and compared within four units in the last place.
      EXPECT_FLOAT_EQ(mesh.coordinates[std::size_t(k)], float(v)) << "value " << k;
    }
    for (std::int64_t k = 0; k < 8 * m; ++k) {
      std::int32_t v = 0;
      dump >> v;
      EXPECT_EQ(mesh.elements[std::size_t(k)], v) << "reference " << k;
    }
  }
}

}  // namespace
