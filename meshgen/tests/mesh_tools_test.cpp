// The refinement and deletion tools on the headless kit: reading objects of each form, the first
// region, the change test of the region fields, the views, refinement and deletion with their refusals,
// and the saved bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "block_fixtures.hpp"
#include "core/boundary_faces.hpp"
#include "formats/generated_mesh_file.hpp"
#include "kit/dialog.hpp"
#include "kit/gfx_types.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/resources.hpp"
#include "kit/scene.hpp"
#include "meshgen/element_selection.hpp"
#include "meshgen/hex_refinement.hpp"
#include "meshgen/meshgen.hpp"
#include "meshgen/mesh_tools.hpp"
#include "tool_objects.hpp"
#include "sysio/test_paths.hpp"

namespace {

namespace gm = formats::generated_mesh;
namespace rd = meshgen::refine_dialog;
namespace dd = meshgen::delete_dialog;

// Reads the whole file in binary mode so the saved "\r\n" line ends stay as written and can be
// compared byte for byte with an expected string; a file that cannot be opened gives an empty
// string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds the tool's mesh straight from a generated mesh, with no object file, for the tests that
// call refine_tool_mesh and save_tool_mesh directly; the node and element counts are taken from
// the generated mesh itself.
meshgen::ToolMesh tool_mesh(const gm::GeneratedMesh& g) {
  meshgen::ToolMesh m;
  m.coordinates = g.coordinates;
  m.connectivity = g.connectivity;
  m.node_count = g.node_count();
  m.element_count = g.element_count();
  return m;
}

// Each test gets a headless kit with both tool dialogs loaded and shown, so that the tools can
// read and set field values and states. It also gets a fresh temporary folder for its object files
// and the program-wide state whose scene capacity the tools set. TearDown stops the kit, so no
// scene or dialog carries over to the next test.
class MeshTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kit must be running before resources and dialogs are loaded, and before the tools draw a
    // scene.
    kit::start_headless();
    auto set = kit::ResourceSet::from_folder(test_paths::resources());
    // A resource error would leave the dialogs undefined, so the test stops here rather than
    // failing later on missing fields.
    ASSERT_TRUE(set.errors.empty());
    kit::use_resources(set);
    kit::load_dialog(rd::id);
    kit::load_dialog(dd::id);
    // Both dialogs are shown, not only loaded, because the tests read the enabled or disabled
    // state of their fields.
    kit::DialogRef{rd::id}.show(15, 70);
    kit::DialogRef{dd::id}.show(15, 70);
  }
  void TearDown() override { kit::stop(); }

  static const kit::FieldModel& f(int dialog, int id) { return kit::headless::field(dialog, id); }
  // Dereferences the returned value directly, so the field must exist and hold a real number;
  // otherwise the test has undefined behaviour rather than a clean failure.
  static double real(int dialog, int id) { return *kit::DialogRef{dialog}.get_real(id); }
  // Same precondition as real: the field must exist in the shown dialog.
  static int state(int dialog, int id) { return *kit::DialogRef{dialog}.field_state(id); }
  // Needs a current scene, which the tools create on open; before that there is nothing to
  // dereference.
  static const kit::SceneData& scene() { return *kit::current_scene(); }
  // Counts the facets of the current scene that carry one material. In these tests material 3
  // holds the facets that draw the region, material 2 the faces that stand out, and material 1 the
  // remaining faces.
  static int material_facets(int material) {
    int n = 0;
    for (int m : scene().facet_material) n += m == material;
    return n;
  }
  // Types over a field and tells the tool, as the library does when a field is left.
  void type(int dialog, int field, const std::string& text) { kit::DialogRef{dialog}.put_string(field, text); }

  // A temporary folder per test, so the relative file names used by the tests never collide
  // between tests.
  fixtures::TempFolder folder;
  // Program-wide state handed to every tool call; the tests read its scene_capacity to see how
  // much room the tool reserved for the drawing.
  core::ProgramWide program;
};

// Each case passes a mesh type in and checks the type, node count and element count that come out.
// In every case the type comes back unchanged, and each refused read leaves the fresh mesh at zero
// nodes and zero elements.
TEST_F(MeshTools, ReadsEachFormOfObject) {
  const std::string plain = folder.file("Plain.mob"), upper = folder.file("Upper.mob"), old = folder.file("Old.mob"),
                    fresh = folder.file("New.mob"), para = folder.file("Para.mob");
  // A 2 x 1 x 1 block: 3 x 2 x 2 = 12 nodes and 2 elements, as the first case expects.
  fixtures::write_mesh_object(plain, 3, fixtures::unit_block(2, 1, 1));
  fixtures::write_mesh_object(upper, 8, fixtures::unit_block(1, 1, 1));
  // Only the extension's case changes, so the read has to find the mesh file under ".GEN".
  std::filesystem::rename(folder.file("Upper.gen"), folder.file("Upper.GEN"));
  fixtures::write_old_block_object(old);
  fixtures::write_new_block_object(fresh);
  // Written with type 7, which the table expects to be refused as parametric building blocks.
  fixtures::write_mesh_object(para, 7, fixtures::unit_block(1, 1, 1));
  struct Case {
    const char* what;
    std::string path;
    std::int32_t type_in;
    bool ok;
    std::int32_t type_out, nodes, elements;
  };
  const Case cases[] = {
      {"mesh in the .gen", plain, 3, true, 3, 12, 2},
      {"the .gen only as .GEN", upper, 8, true, 8, 8, 1},
      {"old building blocks: placed and merged", old, 1, true, 1, 45, 16},
      {"building blocks with the mesh inside: as stored", fresh, 1, true, 1, 45 + 9, 16},
      {"read as blocks though it holds a .gen mesh", plain, 1, false, 1, 0, 0},
      {"parametric building blocks are refused", para, 7, false, 7, 0, 0},
      {"mesh type 0 is refused", plain, 0, false, 0, 0, 0},
      {"no object file", folder.file("None.mob"), 3, false, 3, 0, 0},
      {"an object path not ending in .mob has no mesh file", folder.file("Plain.gen"), 3, false, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy of the input type, because read_tool_mesh takes the type by reference and the case
    // then checks what is left in it.
    std::int32_t type = c.type_in;
    // A fresh mesh for each case, so counts from an earlier case cannot hide a refused read.
    meshgen::ToolMesh m;
    EXPECT_EQ(bool(meshgen::read_tool_mesh(c.path, type, m)), c.ok);
    EXPECT_EQ(type, c.type_out);
    EXPECT_EQ(m.node_count, c.nodes);
    EXPECT_EQ(m.element_count, c.elements);
  }
  // The old object's block 2 lies beside block 1: x from 0 to 4 after placing.
  std::int32_t type = 1;
  meshgen::ToolMesh m;
  ASSERT_TRUE(meshgen::read_tool_mesh(old, type, m));
  // Starts the search for the smallest and largest x from values far outside the object.
  float lo = 1e9f, hi = -1e9f;
  for (int k = 1; k <= m.node_count; ++k) {
    lo = std::min(lo, m.coordinates(1, k));
    hi = std::max(hi, m.coordinates(1, k));
  }
  EXPECT_NEAR(lo, 0.0f, 1e-5);
  EXPECT_NEAR(hi, 4.0f, 1e-5);
}

// The 4 x 3 x 2 block is shifted to run from x 10 to 14, so the expected ball centre can only be
// right if the lowest corner is taken from the coordinates, not assumed to be the origin.
TEST_F(MeshTools, OpeningPlacesABallAtTheLowestCornerAndFillsTheDialog) {
  const std::string path = folder.file("Block.mob");
  auto g = fixtures::unit_block(4, 3, 2);
  for (int k = 1; k <= g.node_count(); ++k) g.coordinates(1, k) += 10.0f;  // box from (10, 0, 0) to (14, 3, 2)
  fixtures::write_mesh_object(path, 3, g);
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", path, type, meshgen::RefineMeshAction::open));
  EXPECT_EQ(tool.stage, meshgen::MeshToolStage::opened);
  // Centre 1 is the lowest corner (10, 0, 0), and centre 2 lies above it at the box's top, z 2.
  // The radius is a fifth of the box diagonal: 0.2 x sqrt(4^2 + 3^2 + 2^2) = 0.2 x 5.385, about
  // 1.077.
  const double expect[7] = {10, 0, 0, 10, 0, 2, 0.2 * std::sqrt(16.0 + 9.0 + 4.0)};
  const int ids[7] = {6503, 6504, 6505, 6506, 6507, 6508, 6509};
  // Ids 6503 to 6509 are the three coordinates of centre 1, the three of centre 2, and the radius,
  // in that order.
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(real(rd::id, ids[i]), expect[i], 1e-3) << ids[i];
  EXPECT_EQ(*kit::DialogRef{rd::id}.get_radio(rd::ball), 1);
  // With the ball chosen, centre 2 plays no part, so its fields are disabled.
  for (int id : rd::centre2) EXPECT_EQ(state(rd::id, id), kit::fs_disabled);
  // Nothing has been refined yet, so there is nothing to save.
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_disabled);
  // A ball of radius 1.08 at a corner holds no whole unit cube: nothing selected, Refine disabled.
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_disabled);
  // The selection view: the nodes and the ball's 114 vertices, the faces and the ball's 128 facets.
  EXPECT_EQ(kit::vertex_count(scene()), g.node_count() + 114);
  // Boundary quads of a 4 x 3 x 2 block, two per element face on each side: 2 x (12 + 6 + 8) = 52.
  const int faces = 2 * (4 * 3 + 3 * 2 + 4 * 2);
  EXPECT_EQ(kit::facet_count(scene()), faces + 128);
  // Room for six faces per element of the 24 elements, plus the 128 ball facets: 144 + 128 = 272.
  EXPECT_EQ(program.scene_capacity, 6 * g.element_count() + 128);
  EXPECT_EQ(material_facets(3), 128);
  EXPECT_EQ(kit::material_colour(scene(), 2), kit::rgb(255, 238, 0));
  EXPECT_EQ(kit::material_colour(scene(), 3), kit::rgb(222, 222, 222));
  // The ball's poles lie on the axis through centre 1.
  const kit::Vec3 pole = kit::vertex_at(scene(), g.node_count() + 1);
  EXPECT_NEAR(pole[0], 10.0f, 1e-5);
  EXPECT_NEAR(pole[2], -expect[6], 1e-3);
}

// The radius field (6509) is changed by 0.0005 and then by 0.001. The first change must leave both
// the scene object and its revision alone, and the second must build a new scene, which brackets
// the tolerance between those two steps.
TEST_F(MeshTools, OnlyChangesAboveTheToleranceReselect) {
  const std::string path = folder.file("Block.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(3, 3, 3));
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", path, type, meshgen::RefineMeshAction::open));
  kit::DialogRef d{rd::id};
  d.put_string(6509, "10.0");
  // Sets a known radius of 10 first, so the small changes below are measured from it.
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed));
  EXPECT_FLOAT_EQ(tool.region.radius, 10.0f);
  const std::uint64_t before = scene().revision;
  // The scene's address is kept so the test can tell a rebuilt scene from an untouched one.
  const auto* current = kit::current_scene().get();
  d.put_string(6509, "10.0005");
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  EXPECT_EQ(kit::current_scene().get(), current);
  EXPECT_EQ(scene().revision, before) << "no new selection for a change of 0.0005";
  // The stored region keeps the old radius, not the typed 10.0005.
  EXPECT_FLOAT_EQ(tool.region.radius, 10.0f);
  d.put_string(6509, "10.001");
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  EXPECT_FLOAT_EQ(tool.region.radius, 10.001f);
  EXPECT_NE(kit::current_scene().get(), current);
  // Cylinder: centre 2 fields enabled, and the region drawn as 80 vertices and 42 facets.
  d.put_radio(rd::cylinder);
  // A vertical axis through the middle column, from (1.5, 1.5, 0) to (1.5, 1.5, 3), with radius
  // 0.8.
  d.put_string(6503, "1.5");
  d.put_string(6504, "1.5");
  d.put_string(6505, "0");
  d.put_string(6506, "1.5");
  d.put_string(6507, "1.5");
  d.put_string(6508, "3");
  d.put_string(6509, "0.8");
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  for (int id : rd::centre2) EXPECT_EQ(state(rd::id, id), kit::fs_enabled);
  // 4 x 4 x 4 = 64 nodes, then the cylinder's 80 vertices.
  EXPECT_EQ(kit::vertex_count(scene()), 64 + 80);
  EXPECT_EQ(material_facets(3), 42);
  // Six faces for each of the 27 elements, plus the 42 cylinder facets: 162 + 42 = 204.
  EXPECT_EQ(program.scene_capacity, 6 * 27 + 42);
  // The middle column's corners lie sqrt(0.5^2 + 0.5^2), about 0.707, from the axis, which is
  // inside 0.8, so its three elements are selected and Refine is enabled.
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_enabled);  // the middle column
  // The cylinder's first vertex lies at radius 0.8 from the axis, at height 0.
  const kit::Vec3 v = kit::vertex_at(scene(), 64 + 1);
  EXPECT_NEAR(std::hypot(v[0] - 1.5f, v[1] - 1.5f), 0.8, 1e-5);
  EXPECT_NEAR(v[2], 0.0f, 1e-5);
  // The second cylinder vertex is at the top, z 3, so the vertices alternate bottom and top.
  EXPECT_NEAR(kit::vertex_at(scene(), 64 + 2)[2], 3.0f, 1e-5);
}

// Three axes are tried: straight down, along x, and along the diagonal of the 2 x 2 x 2 block. For
// each, every one of the 80 cylinder vertices must sit on a circle of radius 0.5 around its own
// end, in the plane normal to the axis.
TEST_F(MeshTools, CylinderDrawingFollowsItsAxisDownwardsToo) {
  const std::string path = folder.file("Block.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(2, 2, 2));
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", path, type, meshgen::RefineMeshAction::open));
  // The transform is saved before any drawing so the test can check that the tool restores it.
  const kit::Mat4 transform = kit::get_transform();
  kit::DialogRef d{rd::id};
  struct Axis {
    float c1[3], c2[3];
  };
  const Axis axes[] = {{{1, 1, 2}, {1, 1, 0}}, {{0, 1, 1}, {2, 1, 1}}, {{0, 0, 0}, {2, 2, 2}}};
  for (const Axis& a : axes) {
    for (int i = 0; i < 3; ++i) {
      d.put_real(rd::centre1[i], a.c1[i]);
      d.put_real(rd::centre2[i], a.c2[i]);
    }
    d.put_radio(rd::cylinder);
    d.put_real(rd::radius, 0.5);
    meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
    // 3 x 3 x 3 = 27 nodes plus the 80 cylinder vertices; any other count would make the indexing
    // below meaningless.
    ASSERT_EQ(kit::vertex_count(scene()), 27 + 80);
    // Every bottom vertex lies at radius 0.5 around centre 1 in the plane normal to the axis; every top
    // vertex likewise around centre 2.
    float ax = a.c2[0] - a.c1[0], ay = a.c2[1] - a.c1[1], az = a.c2[2] - a.c1[2];
    const float h = std::sqrt(ax * ax + ay * ay + az * az);
    ax /= h, ay /= h, az /= h;
    // 40 bottom and top pairs: vertex 27 + 2k + 1 is on the bottom circle around centre 1, and the
    // next one is on the top circle around centre 2.
    for (int k = 0; k < 40; ++k)
      for (int end = 0; end < 2; ++end) {
        const kit::Vec3 v = kit::vertex_at(scene(), 27 + 2 * k + 1 + end);
        const float* c = end == 0 ? a.c1 : a.c2;
        const float dx = v[0] - c[0], dy = v[1] - c[1], dz = v[2] - c[2];
        // A zero dot product with the axis puts the vertex in the plane normal to the axis through
        // its centre.
        EXPECT_NEAR(dx * ax + dy * ay + dz * az, 0.0f, 1e-4);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5f, 1e-4);
      }
  }
  EXPECT_EQ(kit::get_transform(), transform) << "the scene's transformation is given back";
}

// A ball of radius 1 around (1.5, 1.5, 1.5) holds only the centre cube, whose corners lie sqrt(3)
// x 0.5, about 0.866, away. The refined mesh is then saved, read back, and the tool is closed.
TEST_F(MeshTools, RefinesTheCentreOfAThreeByThreeBlockAndSavesIt) {
  const std::string path = folder.file("Block.mob"), out = folder.file("Block_1.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(3, 3, 3));
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", path, type, meshgen::RefineMeshAction::open));
  kit::DialogRef d{rd::id};
  for (int i = 0; i < 3; ++i) d.put_real(rd::centre1[i], 1.5);
  d.put_real(rd::radius, 1.0);
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_enabled);
  // Only the centre element is selected, the other 26 touch it: every boundary face stands out.
  EXPECT_EQ(material_facets(2), 54);
  EXPECT_EQ(material_facets(1), 0);
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::refine));
  // The tool keeps the refined mesh apart from the opened one; these are its counts.
  EXPECT_EQ(tool.refined.element_count, 323);
  EXPECT_EQ(tool.refined.node_count, 368);
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_enabled);
  // Refine is disabled after a refinement until the region changes.
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_disabled);
  EXPECT_EQ(kit::vertex_count(scene()), 368);
  // After refining, only the refined mesh's faces are drawn, with no region facets: six for each
  // of its 323 elements.
  EXPECT_EQ(program.scene_capacity, 6 * 323);
  EXPECT_EQ(material_facets(1), 0) << "every surface element was replaced";
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, out, "", type, meshgen::RefineMeshAction::save));
  // Saving sets the object's type to 5, which is also the second value in the saved .mob.
  EXPECT_EQ(type, 5);
  EXPECT_EQ(slurp(out), "  4.00\r\n   5\r\n   0\r\n");
  gm::GeneratedMesh back;
  ASSERT_TRUE(gm::read(folder.file("Block_1.gen"), back));
  // The saved .gen carries the .mob path as its title.
  EXPECT_EQ(back.title, out);
  EXPECT_EQ(back.node_count(), 368);
  EXPECT_EQ(back.element_count(), 323);
  for (int e = 1; e <= 323; ++e) ASSERT_EQ(back.object_ids(e), 1);
  // After the save the whole object is drawn in its colour.
  EXPECT_EQ(kit::material_colour(scene(), 2), kit::material_colour(scene(), 1));
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::close));
  EXPECT_EQ(tool.stage, meshgen::MeshToolStage::closed);
  // Once closed, the tool refuses to save even though it had a refined mesh.
  EXPECT_FALSE(meshgen::refine_object_mesh(tool, program, out, "", type, meshgen::RefineMeshAction::save));
}

// The second region, a ball of radius 0.5 around the same centre, misses the centre cube because
// its corners lie about 0.866 away. That brings back the opened 64-node mesh with the 114 ball
// vertices, drops the refinement, and refuses Refine.
TEST_F(MeshTools, ANewRegionAfterARefinementStartsFromTheOpenedMesh) {
  const std::string path = folder.file("Block.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(3, 3, 3));
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", path, type, meshgen::RefineMeshAction::open));
  kit::DialogRef d{rd::id};
  for (int i = 0; i < 3; ++i) d.put_real(rd::centre1[i], 1.5);
  d.put_real(rd::radius, 1.0);
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::refine));
  d.put_real(rd::radius, 0.5);
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_disabled);
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_disabled);
  EXPECT_EQ(kit::vertex_count(scene()), 64 + 114) << "the opened mesh again, with the new region";
  EXPECT_FALSE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::refine));
  d.put_real(rd::radius, 1.0);
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::refine));
  // The same 323 as a single refinement shows the first refinement was discarded rather than
  // refined again.
  EXPECT_EQ(tool.refined.element_count, 323) << "refined from the opened mesh, not the last result";
}

// Codes and marks of a selection given by its refined cells (in a lex block), as the selection gives them.
void select_cells(const meshgen::ToolMesh& m, const std::set<int>& refined, core::OneBased<std::int32_t, 1>& codes,
                  core::OneBased<std::int32_t, 1>& marks) {
  // Every element starts at code 1, which means untouched.
  codes.create({m.element_count}, 1);
  // Every node starts at mark 1; the nodes of refined cells become 2 below.
  marks.create({m.node_count}, 1);
  for (int e : refined) {
    codes(e) = 2;
    for (int i = 1; i <= 8; ++i) marks(m.connectivity(i, e)) = 2;
  }
  // Second pass: an untouched element that shares any node with a refined cell becomes code 3. The
  // inner loop stops as soon as the code changes.
  for (int e = 1; e <= m.element_count; ++e)
    for (int i = 1; i <= 8 && codes(e) == 1; ++i)
      if (marks(m.connectivity(i, e)) == 2) codes(e) = 3;
}

// Refinement is called directly with hand-made selections on a 3 x 3 x 3 block. Each case names
// the outcome that refine_tool_mesh must give, telling regions that no template covers apart from
// those the boundary check rejects.
TEST_F(MeshTools, RegionsTheTemplatesCannotJoinAreRefused) {
  const meshgen::ToolMesh m = tool_mesh(fixtures::unit_block(3, 3, 3));
  core::BoundaryFaceList faces;
  // The boundary faces are taken once from the unrefined mesh and shared by every case.
  core::extract_boundary_faces(m.connectivity, faces, m.element_count);
  // Cell numbers with i fastest, counted from 1: cell(1, 1, 1) = 1 + 1 + 3 x (1 + 3) = 14, the
  // centre cube.
  auto cell = [](int i, int j, int k) { return 1 + i + 3 * (j + 3 * k); };
  struct Case {
    const char* what;
    std::set<int> refined;
    meshgen::RefineOutcome outcome;
  };
  const Case cases[] = {
      {"refined corners opposite", {cell(0, 0, 0), cell(2, 2, 2)}, meshgen::RefineOutcome::no_template},
      {"refined corners 2, 3 and 4",
       {cell(2, 0, 0), cell(2, 2, 0), cell(0, 2, 0)},
       meshgen::RefineOutcome::no_template},
      // Three refined corners on one face: a neighbour of it has refined corners off the face it gets.
      {"three refined corners of one face",
       {cell(0, 0, 0), cell(2, 0, 0), cell(2, 2, 0)},
       meshgen::RefineOutcome::no_template},
      // The element between two refined ones has all eight corners refined; its first four give a face
      // the rule accepts, but its other side is divided too: only the boundary comparison sees it.
      {"an element between two refined ones", {cell(0, 0, 0), cell(2, 0, 0)}, meshgen::RefineOutcome::not_joined},
      {"a box joins", {cell(1, 1, 1), cell(1, 1, 2)}, meshgen::RefineOutcome::refined},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh arrays for each case, so a case cannot inherit codes from the one before it.
    core::OneBased<std::int32_t, 1> codes, marks, refined_codes;
    select_cells(m, c.refined, codes, marks);
    meshgen::ToolMesh refined;
    core::BoundaryFaceList refined_faces;
    EXPECT_EQ(meshgen::refine_tool_mesh(m, faces, codes, marks, refined, refined_codes, refined_faces), c.outcome);
  }
}

// A 20 x 20 x 20 block has 8000 elements; a ball of radius 100 selects them all, and the expected
// size of 216000 is 27 times that.
TEST_F(MeshTools, ARefusedRefinementSaysSoAndKeepsSaveDisabled) {
  const std::string path = folder.file("Big.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(20, 20, 20));
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", path, type, meshgen::RefineMeshAction::open));
  kit::DialogRef d{rd::id};
  d.put_real(rd::radius, 100.0);  // every element: 216000 elements
  meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed);
  // Earlier message records are cleared so the one box counted below must come from this
  // refinement.
  kit::headless::clear_records();
  EXPECT_FALSE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::refine));
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, meshgen::refine_too_large_text);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Refine mesh...");
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_disabled);
  // A refused refinement leaves the tool opened, not refined.
  EXPECT_EQ(tool.stage, meshgen::MeshToolStage::opened);
  EXPECT_FALSE(
      meshgen::refine_object_mesh(tool, program, folder.file("Big_1.mob"), "", type, meshgen::RefineMeshAction::save));
  // The refused save writes no file at all.
  EXPECT_FALSE(std::filesystem::exists(folder.file("Big_1.mob")));
}

// A good object is opened first, so the failed open must also clear what was already there. Then
// the delete tool is shown refusing a type-7 object with its own title.
TEST_F(MeshTools, AFailedOpenClearsTheToolAndSaysSo) {
  const std::string good = folder.file("Good.mob"), bad = folder.file("Bad.mob");
  fixtures::write_mesh_object(good, 3, fixtures::unit_block(3, 3, 3));
  {
    // The scope closes both streams, flushing the files before the tool reads them.
    std::ofstream(bad, std::ios::binary) << "  4.00\r\n   3\r\n   0\r\n";
    // The .gen says 2 nodes and 1 element but gives only one node line, so it cannot be read.
    std::ofstream(folder.file("Bad.gen"), std::ios::binary) << "title\r\n 2 1\r\n 1 0 0 0\r\n";
  }
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", good, type, meshgen::RefineMeshAction::open));
  kit::headless::clear_records();
  // The type is reset because the earlier open may have changed it.
  type = 3;
  EXPECT_FALSE(meshgen::refine_object_mesh(tool, program, "", bad, type, meshgen::RefineMeshAction::open));
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(kit::headless::boxes()[0].title, "Refine mesh...");
  EXPECT_EQ(tool.stage, meshgen::MeshToolStage::closed);
  EXPECT_EQ(tool.opened.element_count, 0);
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_disabled);
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_disabled);
  EXPECT_FALSE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::refine));

  meshgen::DeleteToolState del;
  kit::headless::clear_records();
  // Type 7 is the parametric form that reading refuses, so opening the good file this way must
  // fail.
  type = 7;
  EXPECT_FALSE(meshgen::run_delete_elements_dialog(del, program, "", good, type, meshgen::DeleteElementsAction::open));
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Delete elements...");
  EXPECT_EQ(state(dd::id, dd::run), kit::fs_disabled);
}

// Two elements side by side (nodes x fastest) and one node no element uses.
gm::GeneratedMesh two_elements_and_a_loose_node() {
  // The 2 x 1 x 1 block has 12 nodes; the coordinates are widened to 13, and the last node is set
  // to (9, 9, 9) with no element using it.
  gm::GeneratedMesh g = fixtures::unit_block(2, 1, 1);
  g.coordinates.resize({3, 13});
  for (int c = 1; c <= 3; ++c) g.coordinates(c, 13) = 9.0f;
  return g;
}

// Gives the printed form only for 0, 1 and 2, and any other value prints as 9, so it fits only the
// coordinates of this fixture.
std::string e18(float v) {  // the values the fixture uses, as (2X,E18.7) writes them
  if (v == 0.0f) return "       0.0000000E+00";
  if (v == 1.0f) return "       0.1000000E+01";
  if (v == 2.0f) return "       0.2000000E+01";
  return "       0.9000000E+01";
}

// Right-aligns a number in five columns.
std::string i5(int v) {
  std::string s = std::to_string(v);
  return std::string(5 - s.size(), ' ') + s;
}

// A ball of radius 0.9 around (0.5, 0.5, 0.5) holds element 1, whose corners lie about 0.866 away.
// Element 2's nearest far corner, (2, 0, 0), is about 1.66 away, so element 2 only touches the
// region (code 3). With the expand box set, touching elements are deleted too.
TEST_F(MeshTools, DeletesInsideOrExpandedAndSavesTheRest) {
  const std::string path = folder.file("Pair.mob"), out = folder.file("Pair_1.mob");
  fixtures::write_mesh_object(path, 3, two_elements_and_a_loose_node());
  meshgen::DeleteToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::run_delete_elements_dialog(tool, program, "", path, type, meshgen::DeleteElementsAction::open));
  // The expand box starts checked.
  EXPECT_EQ(*kit::DialogRef{dd::id}.get_check(dd::expand), 1);
  kit::DialogRef d{dd::id};
  for (int i = 0; i < 3; ++i) d.put_real(dd::centre1[i], 0.5);
  d.put_real(dd::radius, 0.9);
  d.put_check(dd::expand, 0);
  meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::region_changed);
  EXPECT_EQ(tool.codes(1), 2);
  EXPECT_EQ(tool.codes(2), 3);
  // Element 1 has six faces, and one of them is shared with element 2, leaving five on the
  // surface.
  EXPECT_EQ(material_facets(2), 5) << "the surface faces of element 1 only";
  // Toggling the box alone reselects and redraws.
  const auto* current = kit::current_scene().get();
  d.put_check(dd::expand, 1);
  meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::region_changed);
  EXPECT_NE(kit::current_scene().get(), current);
  // All the boundary faces of both elements, 2 x (2 + 1 + 2) = 10, once touching elements are
  // taken too.
  EXPECT_EQ(material_facets(2), 10);
  d.put_check(dd::expand, 0);
  // The box is unchecked again so that only element 1 is removed next.
  meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::region_changed);

  ASSERT_TRUE(meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::remove));
  EXPECT_EQ(state(dd::id, dd::save), kit::fs_enabled);
  EXPECT_EQ(state(dd::id, dd::run), kit::fs_disabled);
  // What remains is element 2's 8 nodes plus the loose node, drawn with element 2's 6 faces.
  EXPECT_EQ(kit::vertex_count(scene()), 9);
  EXPECT_EQ(kit::facet_count(scene()), 6);
  ASSERT_TRUE(meshgen::run_delete_elements_dialog(tool, program, out, "", type, meshgen::DeleteElementsAction::save));
  EXPECT_EQ(type, 8);
  EXPECT_EQ(slurp(out), "  4.00\r\n   8\r\n   0\r\n");
  // Nodes 1, 4, 7 and 10 were used by element 1 only; the loose node stays and is renumbered.
  const float kept[9][3] = {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0}, {1, 0, 1},
                            {2, 0, 1}, {1, 1, 1}, {2, 1, 1}, {9, 9, 9}};
  // The title is the .mob path padded to 256 characters, then the node count 9 and the element
  // count 1.
  std::string expected = out + std::string(256 - out.size(), ' ') + "\r\n      9      1\r\n";
  for (int k = 0; k < 9; ++k)
    expected += "  " + i5(k + 1) + e18(kept[k][0]).substr(0) + e18(kept[k][1]) + e18(kept[k][2]) + "\r\n";
  expected += "  ";
  // Two leading 1s, then element 2's corners renumbered after nodes 1, 4, 7 and 10 are dropped:
  // 2→1, 3→2, 6→4, 5→3 below and 8→5, 9→6, 12→8, 11→7 above.
  for (int v : {1, 1, 1, 2, 4, 3, 5, 6, 8, 7}) expected += "     " + i5(v);
  expected += "\r\n";
  EXPECT_EQ(slurp(folder.file("Pair_1.gen")), expected);

  // Expanded, both elements go; the .gen keeps the loose node and no element.
  d.put_check(dd::expand, 1);
  meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::region_changed);
  // A new selection disables Save until the next removal.
  EXPECT_EQ(state(dd::id, dd::save), kit::fs_disabled);
  ASSERT_TRUE(meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::remove));
  ASSERT_TRUE(meshgen::run_delete_elements_dialog(tool, program, out, "", type, meshgen::DeleteElementsAction::save));
  EXPECT_EQ(slurp(folder.file("Pair_1.gen")), out + std::string(256 - out.size(), ' ') + "\r\n      1      0\r\n  " +
                                                  i5(1) + e18(9) + e18(9) + e18(9) + "\r\n");
}

// Around (1, 1, 1) with radius 0.8, every element has corners, such as (0, 0, 0) at about 1.73,
// outside the ball. So no element is wholly inside, Delete stays disabled, and remove is refused.
TEST_F(MeshTools, ARegionHoldingNoWholeElementLeavesDeleteDisabled) {
  const std::string path = folder.file("Pair.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(2, 1, 1));
  meshgen::DeleteToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::run_delete_elements_dialog(tool, program, "", path, type, meshgen::DeleteElementsAction::open));
  kit::DialogRef d{dd::id};
  for (int i = 0; i < 3; ++i) d.put_real(dd::centre1[i], 1.0);
  d.put_real(dd::radius, 0.8);
  meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::region_changed);
  EXPECT_EQ(state(dd::id, dd::run), kit::fs_disabled);
  EXPECT_FALSE(meshgen::run_delete_elements_dialog(tool, program, "", "", type, meshgen::DeleteElementsAction::remove));
}

// Every refused save must leave the folder empty, so no check may run after something has already
// been written.
TEST_F(MeshTools, SavesAreCheckedBeforeAnythingIsWritten) {
  meshgen::ToolMesh m = tool_mesh(fixtures::unit_block(1, 1, 1));
  struct Case {
    const char* what;
    std::string path;
    formats::Status status;
  };
  const Case cases[] = {
      {"an object path must end in .mob", folder.file("Mesh.gen"), formats::Status::unsupported},
      {"a path longer than the title field", folder.file(std::string(260, 'x') + ".mob"), formats::Status::too_large},
      {"a folder that does not exist", folder.file("none/Mesh.mob"), formats::Status::write_failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(meshgen::save_tool_mesh(c.path, 5, m).status, c.status);
  }
  // None of the three refused saves left a file behind, not even a partial one.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path));
  // The .mob cannot be written (a folder of its name): the new .gen goes again.
  std::filesystem::create_directory(folder.file("Held.mob"));
  // A folder with the .mob's name makes the .mob unwritable, and the .gen written for it must be
  // removed again.
  EXPECT_FALSE(meshgen::save_tool_mesh(folder.file("Held.mob"), 5, m));
  EXPECT_FALSE(std::filesystem::exists(folder.file("Held.gen")));
  // A ".gen" that was there before the save is not taken away with it.
  std::filesystem::create_directory(folder.file("Kept.mob"));
  // A .gen that already existed must survive the failed save, unlike one the save created itself.
  std::ofstream(folder.file("Kept.gen"), std::ios::binary) << "title\r\n";
  EXPECT_FALSE(meshgen::save_tool_mesh(folder.file("Kept.mob"), 5, m));
  EXPECT_TRUE(std::filesystem::exists(folder.file("Kept.gen")));
}

}  // namespace
