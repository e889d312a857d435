// A CAD object made in the running program with the real remesher: the electrode library's "Add
// object..." with "Create from triangulated surface (CAD)", a capped cylinder from an STL file, its
// cylindrical bounding box, the generated mesh and "Save"; a second object dropped with "Cancel"; a
// damaged STL file.
#include <gtest/gtest.h>

#include "cad_surface_fixture.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/library_object_file.hpp"
#include "mesh_checker.hpp"

namespace {

namespace fs = std::filesystem;
namespace fx = cad_fixture;
constexpr int D = remesh::cad_dialog_id;
constexpr const char* caps = "Libraries/Electrodes/Caps";

std::string in_caps(const std::string& name) { return std::string(caps) + "/" + name; }

void add_cad_object(scenario::Program& p, const std::string& name) {
  p.click(1658, 6018);
  p.click(1660, 6170);
  p.type(1660, 6165, name);
  p.click(1660, 6167);
}

TEST(CadSurfaceWithRemesher, MakeSaveAndCancelObjectsFromTheLibrary) {
  scenario::Program p;
  fs::create_directories(p.path(caps));
  fs::create_symlink(std::string(KALVEN_PROGRAM_DIR) + "/dorvax3", p.path("dorvax3"));
  fs::create_directories(p.path("cad"));
  const auto cylinder = fx::capped_cylinder(5.0f, 0.0f, 8.0f, 32);
  p.write_file("cad/tip.stl", fx::ascii_stl(cylinder));
  p.write_file("cad/second.stl", fx::binary_stl(cylinder));
  // The second corner of the first facet (line 5) has a z that is not a number.
  std::string damaged = fx::ascii_stl(fx::capped_cylinder(5.0f, 0.0f, 8.0f, 8));
  std::size_t at = 0;
  for (int l = 1; l < 5; ++l) at = damaged.find('\n', at) + 1;
  damaged.replace(at, damaged.find('\n', at) - at, "      vertex 1 2 z");
  p.write_file("cad/damaged.stl", damaged);
  p.start();
  p.menu(40060);

  add_cad_object(p, "Tip");
  ASSERT_TRUE(p.shown(D));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.app().paths.object_file, p.path(in_caps("Tip.mob")));
  EXPECT_EQ(p.field(D, 1371).state, kit::fs_enabled);

  fx::load_stl(p, "cad/tip.stl");
  ASSERT_TRUE(p.boxes().empty()) << p.boxes().front().text;
  EXPECT_EQ(p.field(D, 1366).value, 1);
  const std::size_t surface_only = p.scene().facet_material.size();
  p.click(D, 6084);  // "Show bounding box"
  EXPECT_GT(p.scene().facet_material.size(), surface_only);
  p.click(D, 1546);  // cylindrical
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(p.field(D, 6637).state, kit::fs_enabled);

  p.click(D, 1372);
  ASSERT_FALSE(p.boxes().empty());
  EXPECT_EQ(p.boxes()[0].title, "Generate mesh...");
  EXPECT_EQ(p.boxes()[0].text, "All-hexahedral meshing has completed. Evaluate the mesh before proceeding.");
  ASSERT_EQ(p.field(D, 1365).value, 1) << p.boxes().back().text;
  formats::generated_mesh::GeneratedMesh mesh;
  ASSERT_TRUE(formats::generated_mesh::read(p.path(in_caps("Tip.gen")), mesh));
  EXPECT_EQ(p.text(D, 1382), std::to_string(mesh.node_count()));
  EXPECT_EQ(p.text(D, 1383), std::to_string(mesh.element_count()));
  const meshcheck::Report report = meshcheck::check_mesh(mesh);
  EXPECT_GT(report.min_jacobian, 0.0);
  EXPECT_EQ(report.inner_boundary_faces, 0);
  EXPECT_EQ(report.overfull_faces, 0);
  EXPECT_NEAR(report.volume, std::acos(-1.0) * 25 * 8, 0.1 * std::acos(-1.0) * 25 * 8);
  EXPECT_FALSE(p.exists("cad/dorvax3.dat"));

  const std::size_t boxes_before_save = p.boxes().size();
  p.click(D, 1368);  // Save
  EXPECT_EQ(p.boxes().size(), boxes_before_save);
  EXPECT_FALSE(p.shown(D));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_FALSE(p.exists(in_caps("fem3_srf.tri.msh")));
  EXPECT_TRUE(p.exists(in_caps("Tip.gen")));
  EXPECT_FALSE(p.exists("cad/dorvax3.dat"));
  const auto& c = p.app().cad_surface_state.control;
  char counts[64];
  std::snprintf(counts, sizeof counts, " %7d %7d %7d\r\n", 1000, mesh.node_count(), mesh.element_count());
  char flags[64];
  std::snprintf(flags, sizeof flags, " %3d %3d %3d\r\n", c.edges_reproduced, c.element_test_passed, 2);
  EXPECT_EQ(p.read_file(in_caps("Tip.mob")), std::string("  4.00\r\n   2\r\n") + counts + "   1   1\r\n   3   3\r\n" +
                                                 flags + "   2   0   0   0   0\r\n      0.4500000E+02\r\n" +
                                                 "  45.0  60.0\r\n       0\r\n");
  const auto& objects = p.field(1658, 6068).items;
  EXPECT_NE(std::find(objects.begin(), objects.end(), "Tip"), objects.end());
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);

  // A second object from a binary STL, meshed and then dropped: none of its files stay.
  add_cad_object(p, "Second");
  ASSERT_TRUE(p.shown(D));
  fx::load_stl(p, "cad/second.stl");
  p.click(D, 1372);
  EXPECT_TRUE(p.exists(in_caps("Second.gen")));
  p.click(D, 1369);  // Cancel
  EXPECT_FALSE(p.shown(D));
  EXPECT_TRUE(p.shown(1658));
  for (const char* f : {"Second.mob", "Second.gen", "fem3_srf.tri.msh"}) EXPECT_FALSE(p.exists(in_caps(f))) << f;
  EXPECT_TRUE(p.exists(in_caps("Tip.mob")));

  // A damaged STL file: its line is named, and nothing is made of it.
  add_cad_object(p, "Third");
  const std::size_t before = p.boxes().size();
  fx::load_stl(p, "cad/damaged.stl");
  ASSERT_EQ(p.boxes().size(), before + 1);
  EXPECT_EQ(p.boxes().back().title, "Open CAD surface...");
  EXPECT_NE(p.boxes().back().text.find("Line 5"), std::string::npos) << p.boxes().back().text;
  EXPECT_EQ(p.field(D, 1366).value, 0);
  EXPECT_FALSE(p.exists(in_caps("fem3_srf.tri.msh")));
}

// A save that cannot write the object file: the box names it, and the page stays open for another try.
TEST(CadSurfaceWithRemesher, AFailedSaveKeepsThePage) {
  scenario::Program p;
  fs::create_directories(p.path(caps));
  fs::create_symlink(std::string(KALVEN_PROGRAM_DIR) + "/dorvax3", p.path("dorvax3"));
  fs::create_directories(p.path("cad"));
  p.write_file("cad/tip.stl", fx::ascii_stl(fx::capped_cylinder(5.0f, 0.0f, 8.0f, 16)));
  p.start();
  p.menu(40060);
  add_cad_object(p, "Tip");
  fx::load_stl(p, "cad/tip.stl");
  p.click(D, 1372);
  ASSERT_EQ(p.field(D, 1365).value, 1);
  fs::create_directory(p.path(in_caps("Tip.mob")));  // the object file cannot be written
  const std::size_t before = p.boxes().size();
  p.click(D, 1368);
  ASSERT_EQ(p.boxes().size(), before + 1);
  EXPECT_EQ(p.boxes().back().title, "Object and Mesh - by Triangulated (CAD) Surface");
  EXPECT_NE(p.boxes().back().text.find(p.path(in_caps("Tip.mob"))), std::string::npos);
  EXPECT_TRUE(p.shown(D));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_TRUE(p.exists(in_caps("Tip.gen")));
}

}  // namespace
