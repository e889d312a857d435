// Library objects read and checked with their companion mesh, and the two previews on the headless kit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "casefiles/library_object.hpp"
#include "core/boundary_faces.hpp"
#include "core/program_wide.hpp"
#include "core/view_state.hpp"
#include "library_object_fixture.hpp"

namespace {

using namespace fixture;
using casefiles::LibraryMesh;
using casefiles::MeshSource;

class LibraryRead : public Folder {};

// What a failed read or preview must leave alone.
struct Snapshot {
  std::shared_ptr<const kit::SceneData> scene = kit::current_scene();
  std::uint64_t revision = kit::current_scene()->revision;
  core::ProgramWide program;
  core::ViewCamera camera;
};

void expect_unchanged(const Snapshot& before, const core::ProgramWide& program, const core::ViewCamera& camera) {
  EXPECT_EQ(kit::current_scene(), before.scene);
  EXPECT_EQ(kit::current_scene()->revision, before.revision);
  EXPECT_EQ(program.scene_capacity, before.program.scene_capacity);
  EXPECT_EQ(program.fit_view_request, before.program.fit_view_request);
  EXPECT_EQ(camera.placed, before.camera.placed);
  EXPECT_EQ(camera.target, before.camera.target);
  EXPECT_EQ(camera.distance, before.camera.distance);
}

// The mesh of the building-block editor's file (no revision line) comes from the ".gen", each node
// moved with its block: block 2's (1, 0, 0) turns to (0, 1, 0), and its node 0.0005 from the z axis
// lands on the axis.
TEST_F(LibraryRead, BlockFramesOfTheGeneratedMesh) {
  const std::string mob = put_blocks("cap.mob", two_blocks({0, 0, 3}));
  put_mesh("cap.gen", two_block_mesh());
  formats::library_object::LibraryObject head;
  LibraryMesh m;
  ASSERT_TRUE(casefiles::read_library_mesh(mob, MeshSource::building_blocks, head, m));
  EXPECT_FALSE(head.has_revision);
  EXPECT_EQ(head.revision, 0.0f);
  EXPECT_TRUE(m.from_generated_mesh);
  EXPECT_EQ(m.node_count(), 16);
  EXPECT_EQ(m.cooling_count, 0);
  EXPECT_NEAR(m.coordinates(1, 10), 0.0f, 1e-7f);  // (1, 0, 0) of block 2
  EXPECT_NEAR(m.coordinates(2, 10), 1.0f, 1e-7f);
  EXPECT_EQ(m.coordinates(3, 10), 3.0f);
  EXPECT_EQ(m.coordinates(1, 9), 0.0f);  // 0.0005 from the axis: on it
  EXPECT_EQ(m.coordinates(2, 9), 0.0f);
  EXPECT_EQ(m.coordinates(1, 2), 1.0f);  // block 1 is not turned
  EXPECT_EQ(m.coordinates(3, 2), 3.0f);

  // A node both blocks use moves with the block of the first element holding it.
  gm::GeneratedMesh shared = two_block_mesh();
  shared.connectivity(1, 2) = 2;  // element 2 (block 2) takes block 1's node 2 as its corner 1
  put_mesh("cap.gen", shared);
  ASSERT_TRUE(casefiles::read_library_mesh(mob, MeshSource::building_blocks, head, m));
  EXPECT_EQ(m.coordinates(1, 2), 1.0f);
  EXPECT_EQ(m.coordinates(2, 2), 0.0f);
}

// 2.549 and below: mesh from the ".gen" (here also found as ".GEN"); above: from the ".mob" itself,
// with its cooling nodes, and the ".gen" is not read at all.
TEST_F(LibraryRead, RevisionDecidesWhereTheMeshIs) {
  struct Case {
    float revision;
    bool own_mesh;
  };
  for (const Case c : {Case{2.549f, false}, Case{2.55f, true}, Case{4.0f, true}}) {
    SCOPED_TRACE(c.revision);
    formats::library_object::LibraryObject o = two_blocks_with_mesh(c.revision);
    if (!c.own_mesh) o.has_mesh = false;
    const std::string mob = put("cap.mob", o);
    // The writers' F5.2 cannot hold 2.549; older files carry it with three decimals.
    if (c.revision == 2.549f) put_text("cap.mob", " 2.549" + text_of("cap.mob").substr(6));
    fs::remove(path("cap.gen"));
    if (c.own_mesh)
      put_text("cap.gen", "not a mesh\r\n");
    else
      put_mesh("cap.GEN", two_block_mesh());
    formats::library_object::LibraryObject head;
    LibraryMesh m;
    ASSERT_TRUE(casefiles::read_library_mesh(mob + "   ", MeshSource::building_blocks, head, m));
    EXPECT_EQ(head.revision, c.revision);
    EXPECT_EQ(m.from_generated_mesh, !c.own_mesh);
    EXPECT_EQ(m.node_count(), c.own_mesh ? 12 : 16);
    EXPECT_EQ(m.cooling_count, c.own_mesh ? 4 : 0);
    if (c.own_mesh) {
      EXPECT_EQ(m.cooling_marks(5) + m.cooling_marks(8) + m.cooling_marks(1), 2);
    }
    fs::remove(path("cap.GEN"));
  }
}

// The other mesh types: the type-2 surface records are passed over, and the cooling records mark
// the ".gen"'s nodes; CR LF and LF files read the same.
TEST_F(LibraryRead, OtherMeshTypesTakeTheGeneratedMeshAsStored) {
  put_mesh("part.gen", one_element_mesh(2.0f));
  for (int type : {2, 3, 8}) {
    SCOPED_TRACE(type);
    const std::string mob = put("part.mob", other_type(type, {5, 6, 7}));
    for (bool lf : {false, true}) {
      if (lf) {
        std::string t = text_of("part.mob"), u;
        for (char ch : t)
          if (ch != '\r') u += ch;
        put_text("part.mob", u);
      }
      formats::library_object::LibraryObject head;
      LibraryMesh m;
      ASSERT_TRUE(casefiles::read_library_mesh(mob, MeshSource::generated_mesh, head, m));
      EXPECT_EQ(head.mesh_type, type);
      EXPECT_EQ(m.node_count(), 8);
      EXPECT_EQ(m.coordinates(3, 5), 2.0f);
      EXPECT_EQ(m.cooling_count, 3);
      EXPECT_EQ(m.cooling_marks(7), 1);
      EXPECT_EQ(m.cooling_marks(8), 0);
    }
  }
  EXPECT_STREQ(casefiles::mesh_type_label(2), "Mesh type: Created from CAD surface (not editable)");
  EXPECT_STREQ(casefiles::mesh_type_label(7), "");
  // The three-line form of element deletion.
  put("part.mob", other_type(8, {}));
  EXPECT_EQ(text_of("part.mob"), "  4.00\r\n   8\r\n   0\r\n");
}

// Damage of either file: the read fails and leaves the caller's head and mesh as they were.
TEST_F(LibraryRead, DamageLeavesHeadAndMeshAlone) {
  const std::string mob = put_blocks("cap.mob", two_blocks());
  gm::GeneratedMesh block0 = two_block_mesh();
  block0.object_ids(2) = 0;
  gm::GeneratedMesh block3 = two_block_mesh();
  block3.object_ids(1) = 3;
  put_mesh("good.gen", two_block_mesh());
  const std::string good_gen = text_of("good.gen");
  const std::string cut_gen = good_gen.substr(0, good_gen.rfind("\r\n", good_gen.size() - 3));
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"missing companion", [&] {}},
      {"block 0", [&] { put_mesh("cap.gen", block0); }},
      {"block above the count", [&] { put_mesh("cap.gen", block3); }},
      {"companion cut short", [&] { put_text("cap.gen", cut_gen); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path("cap.gen"));
    c.make();
    formats::library_object::LibraryObject head;
    head.mesh_type = 42;
    LibraryMesh m;
    m.cooling_count = 7;
    EXPECT_FALSE(casefiles::read_library_mesh(mob, MeshSource::building_blocks, head, m));
    EXPECT_EQ(head.mesh_type, 42);
    EXPECT_EQ(m.cooling_count, 7);
    EXPECT_FALSE(m.coordinates.exists());
  }
  // A cooling node beyond the ".gen"'s nodes.
  put_mesh("part.gen", one_element_mesh());
  const std::string part = put("part.mob", other_type(3, {5, 9}));
  formats::library_object::LibraryObject head;
  LibraryMesh m;
  EXPECT_FALSE(casefiles::read_library_mesh(part, MeshSource::generated_mesh, head, m));
  // A path that is not a ".mob" has no companion.
  EXPECT_EQ(casefiles::read_library_mesh(path("cap.gen"), MeshSource::generated_mesh, head, m).status,
            formats::Status::damaged);
}

// The preview scene: vertex numbers are node numbers, one facet per boundary face in list order,
// material 1 in object 1's colour and material 2 (150, 255, 255) only where all four nodes cool.
TEST_F(LibraryRead, PreviewSceneOfABuildingBlockObject) {
  formats::library_object::LibraryObject o = two_blocks_with_mesh(4.0f);
  // The top faces of both blocks cool; block 2's face at y = 0 (nodes 1, 9, 11, 5) has three cooling
  // nodes and one other, so it keeps the object colour.
  const int cooling[7] = {1, 5, 6, 7, 8, 11, 12};
  o.cooling_nodes.create(7, 0);
  for (int i = 1; i <= 7; ++i) o.cooling_nodes(i) = cooling[i - 1];
  const std::string mob = put("cap.mob", o);
  core::ProgramWide program;
  core::ViewCamera camera;
  program.fit_view_request = true;
  int failure = -1;
  casefiles::read_library_object_file(mob, failure, {}, program, camera);
  ASSERT_EQ(failure, 0);
  EXPECT_FALSE(program.fit_view_request);
  EXPECT_TRUE(camera.placed);
  EXPECT_EQ(program.scene_capacity, 12);
  const kit::SceneData& s = scene();
  ASSERT_EQ(kit::vertex_count(s), 12);
  for (int k = 1; k <= 12; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(kit::vertex_at(s, k)[std::size_t(c)], o.coordinates(c + 1, k));

  core::BoundaryFaceList faces;
  core::extract_boundary_faces(o.connectivity, faces, 2);
  ASSERT_EQ(kit::facet_count(s), faces.face_count);
  int cooled = 0;
  for (int f = 1; f <= faces.face_count; ++f) {
    const auto c = kit::facet_corners(s, f);
    ASSERT_EQ(c.size(), 4u);
    bool all = true;
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(c[std::size_t(j)], faces.faces(j + 1, f));
      const int node = c[std::size_t(j)];
      all = all && (node == 5 || node == 6 || node == 7 || node == 8 || node == 11 || node == 12 || node == 1);
    }
    EXPECT_EQ(s.facet_material[std::size_t(f - 1)], all ? 2 : 1) << f;
    cooled += all ? 1 : 0;
  }
  EXPECT_EQ(cooled, 2);
  EXPECT_EQ(colour_of(1), (std::array<int, 3>{0, 187, 255}));
  EXPECT_EQ(colour_of(2), (std::array<int, 3>{150, 255, 255}));
}

// Flips mirror within the object's own extent before the fit; without a fit request the camera stays.
TEST_F(LibraryRead, FlipsAndTheFitRequest) {
  put_mesh("part.gen", one_element_mesh(2.0f));
  const std::string mob = put("part.mob", other_type(3, {}));
  core::ProgramWide program;
  core::ViewCamera camera;
  int failure = -1;
  casefiles::preview_library_object(mob, failure, {false, false, true}, program, camera);
  ASSERT_EQ(failure, 0);
  EXPECT_FALSE(camera.placed);                     // no fit asked for
  EXPECT_EQ(kit::vertex_at(scene(), 1)[2], 2.0f);  // bottom node now on top, within 0..2
  EXPECT_EQ(kit::vertex_at(scene(), 5)[2], 0.0f);
  for (int f = 1; f <= kit::facet_count(scene()); ++f) EXPECT_EQ(scene().facet_material[std::size_t(f - 1)], 1);

  program.fit_view_request = true;
  casefiles::preview_library_object(mob, failure, {true, true, true}, program, camera);
  EXPECT_TRUE(camera.placed);
  EXPECT_FLOAT_EQ(camera.target[2], 1.0f);
}

// A failed preview changes nothing that was on show.
TEST_F(LibraryRead, FailedPreviewsShowNothing) {
  put_mesh("part.gen", one_element_mesh());
  const std::string good = put("part.mob", other_type(3, {}));
  core::ProgramWide program;
  core::ViewCamera camera;
  int failure = -1;
  casefiles::preview_library_object(good, failure, {}, program, camera);
  ASSERT_EQ(failure, 0);
  program.fit_view_request = true;
  camera.distance = 3.25f;
  const Snapshot before{kit::current_scene(), kit::current_scene()->revision, program, camera};

  put_blocks("cap.mob", two_blocks());  // its companion is missing
  put("cooled.mob", other_type(3, {9}));
  fs::copy_file(path("part.gen"), path("cooled.gen"));
  put_text("empty.mob", "");
  for (const std::string name : {"cap.mob", "cooled.mob", "empty.mob", "none.mob"}) {
    SCOPED_TRACE(name);
    failure = 0;
    if (name == "cap.mob")
      casefiles::read_library_object_file(path(name), failure, {}, program, camera);
    else
      casefiles::preview_library_object(path(name), failure, {}, program, camera);
    EXPECT_EQ(failure, 1);
    expect_unchanged(before, program, camera);
  }
  EXPECT_TRUE(kit::headless::boxes().empty());
}

}  // namespace
