// Adding a building-block library object to the model: placement, append, and the model's scene.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "casefiles/library_object.hpp"
#include "core/model_mesh.hpp"
#include "core/object_colours.hpp"
#include "core/object_table.hpp"
#include "library_object_fixture.hpp"

namespace {

using namespace fixture;
using casefiles::AddObjectStatus;
using casefiles::PlacementMode;

// A case's model with the records adding reads and writes.
struct Model {
  core::ModelMesh mesh;
  core::ObjectTable objects;
  core::OneBased<std::int32_t, 1> connections;
  core::ProgramWide program;
  core::ViewCamera camera;
  std::int32_t tools = 0, simulation_type = 1;
  bool weld_strength_testing = false;
  std::int32_t block_count = -1;
  float revision = -1.0f;

  Model() {
    std::int32_t a = 0, b = 0;
    core::init_model_mesh(mesh, a, b);
    connections.create(1, 0);
    core::resize_object_name_arrays(objects, mesh);
  }
  // As the model editor does: one more object, its tables grown, the fit requested; then the add.
  AddObjectStatus add(const std::string& path, PlacementMode mode, int selected = 0, casefiles::Flips flips = {}) {
    objects.case_object_count += 1;
    core::resize_object_name_arrays(objects, mesh);
    program.fit_view_request = true;
    casefiles::AddObjectContext cx{mesh,   objects, connections,     program,
                                   camera, tools,   simulation_type, weld_strength_testing};
    casefiles::AddObjectRequest request{flips, objects.case_object_count, selected, mode};
    return casefiles::add_library_object(path, request, cx, block_count, revision);
  }
  // Lowest and highest value of coordinate c over the nodes of object j's elements.
  std::array<float, 2> range(int j, int c) const {
    std::array<float, 2> r{1e9f, -1e9f};
    for (int e = 1; e <= mesh.element_count; ++e)
      if (mesh.ElementObjectIds(e) == j)
        for (int k = 1; k <= 8; ++k) {
          const float v = mesh.NodeCoordinates(c, mesh.ElementConnectivity(k, e));
          r[0] = std::min(r[0], v);
          r[1] = std::max(r[1], v);
        }
    return r;
  }
};

class LibraryAdd : public Folder {
 protected:
  std::string box_file(const std::string& name, std::array<float, 3> lo, std::array<float, 3> hi) {
    return put(name, box(lo, hi));
  }
};

using Range = std::array<float, 2>;

// The first object in each mode, and a second one on top of or under a model.
TEST_F(LibraryAdd, PlacementModes) {
  const std::string b = box_file("b.mob", {2, 3, 4}, {3, 5, 8});
  struct Case {
    PlacementMode mode;
    Range x, y, z;
  };
  const Case first[] = {{PlacementMode::on_top_of_all, {0, 1}, {0, 2}, {0, 4}},
                        {PlacementMode::on_top_of_selected, {0, 1}, {0, 2}, {0, 4}},
                        {PlacementMode::under_bottom_of_all, {0, 1}, {0, 2}, {-4, 0}},
                        {PlacementMode::original_position, {2, 3}, {3, 5}, {4, 8}}};
  for (const Case& c : first) {
    SCOPED_TRACE(int(c.mode));
    Model m;
    ASSERT_EQ(m.add(b, c.mode), AddObjectStatus::added);
    EXPECT_EQ(m.range(1, 1), c.x);
    EXPECT_EQ(m.range(1, 2), c.y);
    EXPECT_EQ(m.range(1, 3), c.z);
    EXPECT_EQ(m.mesh.ObjectBoxes(3, 1, 1), c.z[0]);
    EXPECT_EQ(m.mesh.ObjectBoxes(3, 2, 1), c.z[1]);
    EXPECT_EQ(m.mesh.ObjectCentroids(3, 1), (c.z[0] + c.z[1]) / 2);
    EXPECT_EQ(m.mesh.ObjectCentroids(1, 1), (c.x[0] + c.x[1]) / 2);
  }

  // A model from z = -2 to 5: on top, the new bottom is at 6; under, the new top is at -3.
  const std::string base = box_file("base.mob", {0, 0, -2}, {1, 1, 5});
  for (const auto& [mode, z] : {std::pair{PlacementMode::on_top_of_all, Range{6, 10}},
                                std::pair{PlacementMode::under_bottom_of_all, Range{-7, -3}},
                                std::pair{PlacementMode::on_top_of_selected, Range{6, 10}}}) {
    SCOPED_TRACE(int(mode));
    Model m;
    ASSERT_EQ(m.add(base, PlacementMode::original_position), AddObjectStatus::added);
    ASSERT_EQ(m.add(b, mode, /*selected: none*/ 0), AddObjectStatus::added);
    EXPECT_EQ(m.range(2, 3), z);
    EXPECT_EQ(m.range(2, 1), (Range{0, 1}));
    EXPECT_EQ(m.range(1, 3), (Range{-2, 5}));  // the model stays
    EXPECT_EQ(m.mesh.node_count, 16);
    EXPECT_EQ(m.mesh.ElementConnectivity(1, 2), 9);  // node numbers move up by the model's count
  }
}

// On top of the selected object A (z 0..2): B (z 3..5) reaches above the level 3 and rises by 5 with
// its box and centroid, so that it starts 1.0 above the new object; D, low and unlinked, stays.
TEST_F(LibraryAdd, OnTopOfTheSelectedObjectRaisesWhatIsAbove) {
  const PlacementMode here = PlacementMode::original_position;
  const std::string a = box_file("a.mob", {0, 0, 0}, {1, 1, 2}), b = box_file("b.mob", {0, 0, 3}, {1, 1, 5}),
                    low = box_file("low.mob", {5, 0, -5}, {6, 1, -4}),
                    tall = box_file("new.mob", {0, 0, 10}, {1, 1, 14});
  Model m;
  for (const std::string& f : {a, b, low}) ASSERT_EQ(m.add(f, here), AddObjectStatus::added);
  const float b_centroid = m.mesh.ObjectCentroids(3, 2);
  ASSERT_EQ(m.add(tall, PlacementMode::on_top_of_selected, 1), AddObjectStatus::added);
  EXPECT_EQ(m.range(4, 3), (Range{3, 7}));
  EXPECT_EQ(m.range(1, 3), (Range{0, 2}));
  EXPECT_EQ(m.range(2, 3), (Range{8, 10}));
  EXPECT_EQ(m.range(3, 3), (Range{-5, -4}));
  EXPECT_EQ(m.mesh.ObjectBoxes(3, 1, 2), 8.0f);
  EXPECT_EQ(m.mesh.ObjectBoxes(3, 2, 2), 10.0f);
  EXPECT_EQ(m.mesh.ObjectCentroids(3, 2), b_centroid + 5);
  EXPECT_EQ(m.mesh.ObjectBoxes(3, 1, 3), -5.0f);

  // The low object linked to B as its layer (field 4), and back (field 5, a ring that ends): it rises
  // with B, and being the lowest one raised it starts 1.0 above the new object, B by as much.
  Model r;
  for (const std::string& f : {a, b, low}) ASSERT_EQ(r.add(f, here), AddObjectStatus::added);
  r.objects.layer_links(4, 2) = 3;
  r.objects.layer_links(5, 3) = 2;
  r.objects.layer_links(5, 2) = 3;
  ASSERT_EQ(r.add(tall, PlacementMode::on_top_of_selected, 1), AddObjectStatus::added);
  EXPECT_EQ(r.range(4, 3), (Range{3, 7}));
  EXPECT_EQ(r.range(3, 3), (Range{8, 9}));
  EXPECT_EQ(r.range(2, 3), (Range{16, 18}));
  EXPECT_EQ(r.range(1, 3), (Range{0, 2}));

  // Nothing reaches above the level: only the new object moves.
  Model q;
  ASSERT_EQ(q.add(box_file("a.mob", {0, 0, 0}, {1, 1, 2}), here), AddObjectStatus::added);
  ASSERT_EQ(q.add(box_file("low.mob", {3, 0, -3}, {4, 1, 1}), here), AddObjectStatus::added);
  ASSERT_EQ(q.add(box_file("new.mob", {0, 0, 10}, {1, 1, 14}), PlacementMode::on_top_of_selected, 1),
            AddObjectStatus::added);
  EXPECT_EQ(q.range(3, 3), (Range{3, 7}));
  EXPECT_EQ(q.range(2, 3), (Range{-3, 1}));
}

// The building-block editor's object: blocks turned and merged, the shared face's nodes once.
TEST_F(LibraryAdd, GeneratedMeshIsMergedOnce) {
  const std::string mob = put_blocks("cap.mob", two_blocks({0, 0, 3}));
  put_mesh("cap.gen", two_block_mesh());
  Model m;
  ASSERT_EQ(m.add(mob, PlacementMode::on_top_of_all), AddObjectStatus::added);
  EXPECT_EQ(m.mesh.node_count, 12);
  EXPECT_EQ(m.mesh.element_count, 2);
  EXPECT_EQ(m.block_count, 2);
  EXPECT_EQ(m.revision, 0.0f);
  EXPECT_EQ(m.range(1, 1), (Range{0, 2}));
  EXPECT_EQ(m.range(1, 3), (Range{0, 1}));
  // The two elements share four nodes.
  int shared = 0;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) shared += m.mesh.ElementConnectivity(i, 1) == m.mesh.ElementConnectivity(j, 2);
  EXPECT_EQ(shared, 4);
  EXPECT_EQ(m.mesh.boundary_faces.face_count, 10);
  EXPECT_EQ(m.mesh.boundary_faces_valid, 1);
  EXPECT_FALSE(m.program.fit_view_request);
  EXPECT_TRUE(m.camera.placed);
  // Flipped in x and z: still one object of the same extent.
  Model f;
  ASSERT_EQ(f.add(mob, PlacementMode::on_top_of_all, 0, {true, false, true}), AddObjectStatus::added);
  EXPECT_EQ(f.mesh.node_count, 12);
  EXPECT_EQ(f.range(1, 1), (Range{0, 2}));
}

// The model's scene: nodes then tool points as vertices, one facet per boundary face in the face
// list's order, the new object highlighted among others, tools grey, cooling faces in their colour
// even where a tool connection marks them too; tool triangles only for simulation types 1 and 2.
TEST_F(LibraryAdd, ModelSceneAfterAdding) {
  formats::library_object::LibraryObject cooled = box({0, 0, 0}, {1, 1, 1});
  cooled.cooling_nodes.create(4, 0);
  for (int i = 1; i <= 4; ++i) cooled.cooling_nodes(i) = 4 + i;  // the top face
  const std::string top = put("cooled.mob", cooled);
  const std::string plain = box_file("plain.mob", {0, 0, 0}, {2, 2, 2});
  for (int simulation : {1, 3}) {
    SCOPED_TRACE(simulation);
    Model m;
    m.tools = 2;
    m.simulation_type = simulation;
    m.weld_strength_testing = true;
    m.mesh.tool_surface_node_counts(1) = 4;
    m.mesh.tool_surface_node_counts(2) = 3;
    m.mesh.tool_surface_facet_counts(1) = 2;
    m.mesh.tool_surface_facet_counts(2) = 1;
    for (int p = 1; p <= 4; ++p) {
      m.mesh.tool_surface_nodes(1, p, 1) = float(p);
      m.mesh.tool_surface_nodes(2, p, 2) = float(10 * p);
    }
    const int tri[3][3] = {{1, 2, 3}, {1, 3, 4}, {3, 2, 1}};
    for (int c = 1; c <= 3; ++c) {
      m.mesh.tool_surface_facets(1, 1, c) = tri[0][c - 1];
      m.mesh.tool_surface_facets(1, 2, c) = tri[1][c - 1];
      m.mesh.tool_surface_facets(2, 1, c) = tri[2][c - 1];
    }
    ASSERT_EQ(m.add(plain, PlacementMode::on_top_of_all), AddObjectStatus::added);
    // Only object: its own colour.
    EXPECT_EQ(colour_of(1), (std::array<int, 3>{0, 187, 255}));
    m.connections.fill(2);  // every node of the first object on tool connection 2
    ASSERT_EQ(m.add(top, PlacementMode::on_top_of_all), AddObjectStatus::added);
    for (int k = 13; k <= 16; ++k) m.connections(k) = 1;  // and the new one's top on connection 1
    // Repaint with the marks in place, as the next add would.
    casefiles::AddObjectContext cx{m.mesh,   m.objects, m.connections,     m.program,
                                   m.camera, m.tools,   m.simulation_type, m.weld_strength_testing};
    casefiles::show_model_after_add(2, cx);

    const kit::SceneData& s = scene();
    ASSERT_EQ(kit::vertex_count(s), 16 + 4 + 3);
    EXPECT_EQ(kit::vertex_at(s, 17)[0], 1.0f);   // tool 1's first point
    EXPECT_EQ(kit::vertex_at(s, 21)[1], 10.0f);  // tool 2's first point
    EXPECT_EQ(m.program.scene_capacity, 6 * (2 + 2 * 2));
    EXPECT_EQ(colour_of(1), (std::array<int, 3>{0, 187, 255}));
    EXPECT_EQ(colour_of(2), (std::array<int, 3>{255, 238, 0}));
    EXPECT_EQ(colour_of(5), (std::array<int, 3>{150, 255, 255}));  // tools + objects + 1
    EXPECT_EQ(colour_of(6), (std::array<int, 3>{120, 200, 120}));
    const core::BoundaryFaceList& faces = m.mesh.boundary_faces;
    ASSERT_EQ(faces.face_count, 12);
    for (int f = 1; f <= 12; ++f) {
      const auto c = kit::facet_corners(s, f);
      for (int j = 0; j < 4; ++j) EXPECT_EQ(c[std::size_t(j)], faces.faces(j + 1, f));
      const bool on_top = c[0] >= 13;  // the new object's top face: nodes 13..16
      const int object = m.mesh.ElementObjectIds(faces.owners(f));
      const int want = on_top ? 5 : object == 1 ? 6 : 2;  // cooling over connection
      EXPECT_EQ(s.facet_material[std::size_t(f - 1)], want) << f;
    }
    if (simulation == 1) {
      ASSERT_EQ(kit::facet_count(s), 12 + 3);
      const auto t2 = kit::facet_corners(s, 15);
      EXPECT_EQ(std::vector<int>(t2.begin(), t2.end()), (std::vector<int>{23, 22, 21}));
      const auto t1 = kit::facet_corners(s, 14);
      EXPECT_EQ(std::vector<int>(t1.begin(), t1.end()), (std::vector<int>{17, 19, 20}));
      EXPECT_EQ(colour_of(3), (std::array<int, 3>{224, 224, 224}));
      EXPECT_EQ(colour_of(4), (std::array<int, 3>{160, 160, 160}));
      EXPECT_EQ(s.facet_material[14], 4);
    } else {
      EXPECT_EQ(kit::facet_count(s), 12);
    }
  }
}

// A damaged object is refused whole: the message, and model, scene and camera as they were.
TEST_F(LibraryAdd, DamagedObjectsChangeNothing) {
  const std::string first = box_file("first.mob", {0, 0, 0}, {1, 1, 1});
  put_blocks("blocks.mob", two_blocks());  // companion missing at first
  gm::GeneratedMesh block0 = two_block_mesh();
  block0.object_ids(2) = 0;
  formats::library_object::LibraryObject cut = two_blocks_with_mesh(4.0f);
  put("cut.mob", cut);
  const std::string cut_text = text_of("cut.mob");
  put_text("cut.mob", cut_text.substr(0, cut_text.size() - 12));
  formats::library_object::LibraryObject huge = two_blocks_with_mesh(4.0f);
  put("huge.mob", huge);
  std::string huge_text = text_of("huge.mob");
  huge_text.replace(huge_text.find("      12       2       4"), 24, " 9999999 9999999       4");
  put_text("huge.mob", huge_text);

  Model m;
  ASSERT_EQ(m.add(first, PlacementMode::on_top_of_all), AddObjectStatus::added);
  const core::ModelMesh before = m.mesh;
  const auto scene_before = kit::current_scene();
  const int capacity = m.program.scene_capacity;
  kit::headless::clear_records();
  int n = 0;
  for (const std::string name : {"blocks.mob", "block0", "cut.mob", "huge.mob", "none.mob"}) {
    SCOPED_TRACE(name);
    std::string file = path(name);
    if (name == "block0") {
      put_mesh("blocks.gen", block0);
      file = path("blocks.mob");
    }
    m.camera.distance = 2.5f;
    EXPECT_EQ(m.add(file, PlacementMode::on_top_of_all), AddObjectStatus::damaged);
    ++n;
    ASSERT_EQ(kit::headless::boxes().size(), std::size_t(n));
    EXPECT_EQ(kit::headless::boxes().back().text, "File is damaged or contain inappropriate data");
    EXPECT_EQ(kit::headless::boxes().back().title, "Add object...");
    EXPECT_EQ(m.mesh.node_count, before.node_count);
    EXPECT_EQ(m.mesh.element_count, before.element_count);
    EXPECT_EQ(m.mesh.NodeCoordinates, before.NodeCoordinates);
    EXPECT_EQ(m.mesh.ElementConnectivity, before.ElementConnectivity);
    EXPECT_EQ(m.mesh.NodeKindPairs, before.NodeKindPairs);
    EXPECT_EQ(m.mesh.boundary_faces.face_count, before.boundary_faces.face_count);
    EXPECT_EQ(kit::current_scene(), scene_before);
    EXPECT_EQ(m.program.scene_capacity, capacity);
    EXPECT_TRUE(m.program.fit_view_request);  // kept for the next builder
    EXPECT_EQ(m.camera.distance, 2.5f);
    m.objects.case_object_count -= 1;  // the editor takes its object entry back
  }
  // Tables not grown for the new object: nothing is read or shown.
  casefiles::AddObjectContext cx{m.mesh, m.objects, m.connections, m.program, m.camera};
  casefiles::AddObjectRequest request{{}, 7, 1, PlacementMode::on_top_of_all};
  EXPECT_EQ(casefiles::add_library_object(first, request, cx, m.block_count, m.revision), AddObjectStatus::refused);
  EXPECT_EQ(kit::headless::boxes().size(), std::size_t(n));
}

}  // namespace
