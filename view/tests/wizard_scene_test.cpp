// The wizard's model scene and the join preview as the kit's scene records them: materials and their
// colours, facet corners, vertex numbers and the sizes asked for, on a small hand-made model.
#include "view/wizard_scene.hpp"

#include <functional>
#include <string>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/case_data.hpp"
#include "core/connections.hpp"
#include "core/hexahedron.hpp"
#include "core/model_mesh.hpp"
#include "view_fixture.hpp"

namespace {

using Corners = std::vector<int>;

// The colours the expected facets and cylinders are checked against through kit::material_colour;
// the test looks materials up by these values, so a changed colour in the scene builder fails here
// first.
constexpr std::uint32_t yellow = kit::rgb(255, 238, 0), dark_red = kit::rgb(168, 0, 0), orange = kit::rgb(255, 140, 0),
                        cyan = kit::rgb(150, 255, 255), green = kit::rgb(120, 200, 120), dark = kit::rgb(68, 68, 68),
                        purple = kit::rgb(136, 0, 136), object_1 = kit::rgb(0, 187, 255),
                        object_2 = kit::rgb(0, 255, 187), grey_1 = kit::rgb(224, 224, 224),
                        grey_2 = kit::rgb(160, 160, 160);

// Ten elements (1..8 of object 1, 9 and 10 of object 2 unless there is one object), twelve nodes and
// four boundary faces:
//   face 1 (1, 2, 3, 4), element 1: node kinds 0, node codes 0
//   face 2 (5, 6, 7, 8), element 2: node kinds 1, node codes 2
//   face 3 (9, 10, 11, 12), element 9: node codes 3
//   face 4 (4, 8, 12, 1), element 10: mixed codes
// Tool 1 has 3 points and one triangle, tool 2 has 4 points and two triangles; room for 4 points and
// 5 triangles per tool. Three existing connections along z.
struct Model {
  // Object count handed to the mesh; one_object() lowers it to 1, which moves every material after
  // the objects down by one.
  int objects = 2;
  // Connections drawn, one cylinder each; tests set it below or above the three records to check
  // what is built.
  int connections = 3;
  int tools_used = 2;
  // Three coordinates per node, filled in the constructor so node k lies at (k, k/2, -k); node 12
  // is (12, 6, -12), as the vertex check asserts.
  core::OneBased<float, 2> xyz{3, 12};
  // Object number per element: elements 1..8 are object 1, 9 and 10 object 2, so face 4 (owned by
  // element 10) takes object 2's colour.
  core::OneBased<std::int32_t, 1> ids{10};
  core::BoundaryFaceList faces;
  // Two kind rows per node; row 1 is 1 only for nodes 5..8, which makes face 2 the cooled (cyan)
  // face.
  core::OneBased<std::int32_t, 2> kinds{2, 12};
  // Node codes: 0 for nodes 1..4, 2 for 5..8, 3 for 9..12; face 4 mixes all three and so is never
  // coloured by a code.
  core::OneBased<std::int32_t, 1> codes{12};
  // Nine tool slots; the "more tools than slots" case sets tools_used to 12 to go past them.
  core::OneBased<std::int32_t, 1> point_counts{9}, triangle_counts{9};
  // Tool, point, coordinate: room for 4 points per tool, the point capacity that tools() reports.
  core::OneBased<float, 3> points{9, 4, 3};
  // Tool, triangle, corner: room for 5 triangles per tool, the triangle capacity that tools()
  // reports.
  core::OneBased<std::int32_t, 3> triangles{9, 5, 3};
  // Nine values per connection record and three records; only the fourth value differs between
  // records.
  core::OneBased<float, 2> records{9, 3};

  Model() {
    for (int k = 1; k <= 12; ++k) {
      xyz(1, k) = float(k), xyz(2, k) = 0.5f * float(k), xyz(3, k) = -float(k);
      kinds(1, k) = k >= 5 && k <= 8 ? 1 : 0;
      kinds(2, k) = 1;
      codes(k) = k <= 4 ? 0 : k <= 8 ? 2 : 3;
    }
    for (int e = 1; e <= 10; ++e) ids(e) = e <= 8 ? 1 : 2;
    // Six face columns are allocated but only four are filled; columns 5 and 6 stay 0, so raising
    // face_count to 9 yields no extra facets because they name node 0.
    faces.faces.create({4, 6}, 0);
    faces.owners.create({6}, 0);
    // Each row holds a face's four corners, then its owning element.
    const int table[4][5] = {{1, 2, 3, 4, 1}, {5, 6, 7, 8, 2}, {9, 10, 11, 12, 9}, {4, 8, 12, 1, 10}};
    for (int f = 1; f <= 4; ++f) {
      for (int c = 1; c <= 4; ++c) faces.faces(c, f) = table[f - 1][c - 1];
      faces.owners(f) = table[f - 1][4];
    }
    faces.face_count = 4;
    // Tool 1 lists 3 of its 4 point places, tool 2 all 4.
    point_counts(1) = 3, point_counts(2) = 4;
    triangle_counts(1) = 1, triangle_counts(2) = 2;
    // Point value 100t + 10p + c, so tool 2's point 4 is (241, 242, 243), which vertex 19 must
    // hold.
    for (int t = 1; t <= 2; ++t)
      for (int p = 1; p <= 4; ++p)
        for (int c = 1; c <= 3; ++c) points(t, p, c) = 100.0f * float(t) + 10.0f * float(p) + float(c);
    // Corners are numbered within each tool; in the scene they follow the 12 nodes, so tool 2's
    // (1, 3, 4) becomes (16, 18, 19).
    const int tri[3][3] = {{1, 2, 3}, {1, 2, 3}, {1, 3, 4}};
    for (int c = 1; c <= 3; ++c) {
      triangles(1, 1, c) = tri[0][c - 1];
      triangles(2, 1, c) = tri[1][c - 1];
      triangles(2, 2, c) = tri[2][c - 1];
    }
    // Each record is the same except its fourth value, 2, 4 or 6.
    for (int i = 1; i <= 3; ++i) {
      const float r[9] = {0, 0, 1, 2.0f * float(i), 0, 0, 1, 2, 20};
      for (int j = 1; j <= 9; ++j) records(j, i) = r[j - 1];
    }
  }
  // Every element is put on object 1, so face 4 drops object 2's colour and the material count
  // falls by one.
  void one_object() {
    objects = 1;
    ids.fill(1);
  }
  // 12 nodes and 10 elements are the counts the builder is told; the arrays behind them can be
  // shorter or longer in the bad-number cases.
  view::ModelSceneMesh mesh() const { return {12, 10, objects, xyz, ids, faces, kinds, codes}; }
  // 4 point places and 5 triangle places per tool: the sizes the capacity and vertex requests are
  // worked out from.
  view::ModelSceneTools tools() const { return {tools_used, 4, 5, point_counts, triangle_counts, points, triangles}; }
  view::ModelSceneConnections links() const { return {connections, records}; }
};

// An expected facet: material number, that material's colour and the corner vertex numbers in
// drawing order.
struct Facet {
  int material;
  std::uint32_t colour;
  Corners corners;
};

// A connection cylinder: its material and colour, and whether it was turned inside out.
struct Cylinder {
  int material;
  std::uint32_t colour;
  // When set, the first cylinder facet is expected as (v+1, v+2, v+4, v+3) instead of (v+1, v+3,
  // v+4, v+2).
  bool reversed = false;
};

// Reuses the headless kit from ViewKit, so every test starts with a fresh kit and a 400 by 300
// client area.
class WizardScene : public ViewKit {
 protected:
  // Dereferences the kit's current scene; call it only after a build has made one.
  static const kit::SceneData& scene() { return *kit::current_scene(); }

  // The recorded scene: the first facets as listed, then one cylinder of 42 facets per entry, each
  // on the next 80 vertices after `vertices` (the nodes and tool points).
  static void expect_scene(const std::vector<Facet>& facets, int vertices, const std::vector<Cylinder>& cylinders) {
    const kit::SceneData& s = scene();
    // ASSERT rather than EXPECT, so a wrong facet count stops the check before facets past the end
    // are read.
    ASSERT_EQ(kit::facet_count(s), int(facets.size()) + 42 * int(cylinders.size()));
    EXPECT_EQ(kit::vertex_count(s), vertices + 80 * int(cylinders.size()));
    EXPECT_EQ(s.dropped_facets, 0);
    // Facets and vertices are numbered from 1, and the facet_material vector is indexed with f -
    // 1.
    int f = 1;
    for (const Facet& want : facets) {
      SCOPED_TRACE("facet " + std::to_string(f));
      const auto c = kit::facet_corners(s, f);
      EXPECT_EQ(Corners(c.begin(), c.end()), want.corners);
      EXPECT_EQ(s.facet_material[std::size_t(f - 1)], want.material);
      EXPECT_EQ(kit::material_colour(s, want.material), want.colour)
          << std::hex << kit::material_colour(s, want.material);
      ++f;
    }
    // Cylinder vertices start right after the model's; with 19 model vertices the first cylinder's
    // first facet is (20, 22, 23, 21), or (20, 21, 23, 22) reversed.
    int v = vertices;
    for (const Cylinder& want : cylinders) {
      SCOPED_TRACE("cylinder from vertex " + std::to_string(v + 1));
      const auto c = kit::facet_corners(s, f);
      const Corners first = want.reversed ? Corners{v + 1, v + 2, v + 4, v + 3} : Corners{v + 1, v + 3, v + 4, v + 2};
      EXPECT_EQ(Corners(c.begin(), c.end()), first);
      // All 42 facets of a cylinder must carry the same material, not only the first.
      for (int k = 0; k < 42; ++k) EXPECT_EQ(s.facet_material[std::size_t(f - 1 + k)], want.material);
      EXPECT_EQ(kit::material_colour(s, want.material), want.colour);
      f += 42;
      v += 80;
    }
  }
};

// Vertex numbers: nodes 1..12, tool 1's points 13..15, tool 2's 16..19, cylinders from 20.
constexpr int model_vertices = 19;

struct Case {
  const char* name;
  std::function<void(Model&, view::WizardSceneHighlights&)> setup;
  std::vector<Facet> facets;
  std::vector<Cylinder> cylinders;
  // The materials the kit holds after the build, which can be below the number requested.
  int material_count;
};

// Connections, tools and node codes are all shown; the remaining switches keep their defaults, and
// the cases change them from here.
view::WizardSceneHighlights drawing_everything() {
  view::WizardSceneHighlights h;
  h.switches.connection_display = 1;
  h.switches.tool_display = 1;
  h.switches.node_code_switch = 1;
  return h;
}

// Two objects and two tools: objects are materials 1, 2, tools 3, 4, then cooled 5, shared code 6,
// marked code 7, cylinder 8 and active cylinder 9. With one object everything after it moves down one.
TEST_F(WizardScene, MaterialsFacetsAndVerticesOfTheWizardScene) {
  const std::vector<Case> cases{
      {"two objects: the active one yellow, a selected one dark red; the active tool and a connected tool; the "
       "active connection of three",
       [](Model&, view::WizardSceneHighlights& h) {
         // Object 1 is active (face 1 yellow); selected_objects names object 2, so face 4 turns
         // dark red.
         h.active_object = 1, h.selected_objects = {0, 2, 0};
         // Tool 2 active (yellow) and tool 1 connected (orange); the active connection 2 makes the
         // middle cylinder purple, material 9.
         h.active_tool = 2, h.selected_tools = {1, 0};
         h.active_connection = 2;
       },
       {{1, yellow, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, dark_red, {4, 8, 12, 1}},
        {3, orange, {13, 14, 15}},
        {4, yellow, {16, 17, 18}},
        {4, yellow, {16, 18, 19}}},
       {{8, dark}, {9, purple}, {8, dark}},
       9},
      {"one object: the active object keeps its display colour",
       [](Model& m, view::WizardSceneHighlights& h) {
         // Materials run: object 1, tools 2 and 3, cooled 4, shared code 5, marked code 6,
         // cylinder 7, active cylinder 8; 8 in total.
         m.one_object();
         h.active_object = 1;
       },
       {{1, object_1, {1, 2, 3, 4}},
        {4, cyan, {5, 6, 7, 8}},
        {5, green, {9, 10, 11, 12}},
        {1, object_1, {4, 8, 12, 1}},
        {2, grey_1, {13, 14, 15}},
        {3, grey_2, {16, 17, 18}},
        {3, grey_2, {16, 18, 19}}},
       {{7, dark}, {7, dark}, {7, dark}},
       8},
      {"a tool with no triangles keeps its vertex numbers and gets no colour",
       [](Model& m, view::WizardSceneHighlights&) { m.triangle_counts(1) = 0; },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}},
        {4, grey_2, {16, 17, 18}},
        {4, grey_2, {16, 18, 19}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"tool switch 0: no triangles, the points still listed",
       [](Model&, view::WizardSceneHighlights& h) { h.switches.tool_display = 0; },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"tool switch 3, as 0",
       [](Model&, view::WizardSceneHighlights& h) { h.switches.tool_display = 3; },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"tool switch 2 draws the tools",
       [](Model&, view::WizardSceneHighlights& h) { h.switches.tool_display = 2; },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}},
        {3, grey_1, {13, 14, 15}},
        {4, grey_2, {16, 17, 18}},
        {4, grey_2, {16, 18, 19}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"face reversal without the connection switch keeps the stored order and draws no cylinder",
       [](Model&, view::WizardSceneHighlights& h) {
         // Without the connection switch the face reversal is ignored and no cylinder is drawn at
         // all.
         h.switches.connection_display = 0, h.switches.face_reversal = 1, h.switches.cylinder_reversal = 1;
         h.switches.tool_display = 0;
       },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}}},
       {},
       9},
      {"face reversal with the connection switch turns the faces (a, d, c, b); the cylinder switch turns the "
       "cylinders",
       [](Model&, view::WizardSceneHighlights& h) {
         // Face 4 (4, 8, 12, 1) becomes (4, 1, 12, 8): the first corner stays and the other three
         // run backwards.
         h.switches.face_reversal = 1, h.switches.cylinder_reversal = 1;
         h.switches.tool_display = 0;
       },
       {{1, object_1, {1, 4, 3, 2}},
        {5, cyan, {5, 8, 7, 6}},
        {6, green, {9, 12, 11, 10}},
        {2, object_2, {4, 1, 12, 8}}},
       {{8, dark, true}, {8, dark, true}, {8, dark, true}},
       9},
      {"a single connection that is also the active one stays dark grey",
       [](Model& m, view::WizardSceneHighlights& h) {
         // With one connection, the active one keeps the plain cylinder material 8 and no purple
         // is used.
         m.connections = 1;
         h.active_connection = 1;
         h.switches.tool_display = 0;
       },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}}},
       {{8, dark}},
       9},
      {"marked code 0: the faces of four nodes with code 0 are yellow; node kind 1 comes before the codes",
       [](Model&, view::WizardSceneHighlights& h) {
         // Face 1 has all four nodes on code 0 and becomes material 7; face 2's nodes carry code 2
         // but kind 1 gives it cyan anyway.
         h.marked_code = 0;
         h.switches.tool_display = 0;
       },
       {{7, yellow, {1, 2, 3, 4}}, {5, cyan, {5, 6, 7, 8}}, {6, green, {9, 10, 11, 12}}, {2, object_2, {4, 8, 12, 1}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"marked code 3 takes its faces from the shared-code colour",
       [](Model&, view::WizardSceneHighlights& h) {
         // Face 3's nodes all carry code 3, so it takes the marked material instead of the
         // shared-code green.
         h.marked_code = 3;
         h.switches.tool_display = 0;
       },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {7, yellow, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"a negated marked code marks nothing, even codes equal to it",
       [](Model& m, view::WizardSceneHighlights& h) {
         // With codes -3, face 3 also loses the shared-code green and shows its object's colour.
         for (int k = 9; k <= 12; ++k) m.codes(k) = -3;
         h.marked_code = -3;
         h.switches.tool_display = 0;
       },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {2, object_2, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"node-code switch 0: only the kind colours faces",
       [](Model&, view::WizardSceneHighlights& h) {
         // Face 3 falls back to object 2's colour and face 1 is not marked, while face 2 stays
         // cyan from its kind.
         h.marked_code = 0;
         h.switches.node_code_switch = 0;
         h.switches.tool_display = 0;
       },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {2, object_2, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
      {"numbers that name nothing, and negated numbers, highlight nothing",
       [](Model&, view::WizardSceneHighlights& h) {
         // Negative, zero and too-large numbers: every face and tool keeps its plain colour and
         // every cylinder stays dark.
         h.active_object = -1, h.selected_objects = {-2, 3, 0};
         h.active_tool = 3, h.selected_tools = {-1, -2};
         h.active_connection = -2;
       },
       {{1, object_1, {1, 2, 3, 4}},
        {5, cyan, {5, 6, 7, 8}},
        {6, green, {9, 10, 11, 12}},
        {2, object_2, {4, 8, 12, 1}},
        {3, grey_1, {13, 14, 15}},
        {4, grey_2, {16, 17, 18}},
        {4, grey_2, {16, 18, 19}}},
       {{8, dark}, {8, dark}, {8, dark}},
       9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Model m;
    view::WizardSceneHighlights h = drawing_everything();
    k.setup(m, h);
    // Starts at -1 so the check proves the build writes the capacity.
    int capacity = -1;
    view::build_wizard_model_scene(m.mesh(), m.links(), m.tools(), h, capacity);
    // 10 elements and 2 tools of 5 triangle places: 6 x (10 + 10); facets 120 + 42 per connection.
    EXPECT_EQ(capacity, 120);
    const kit::SceneData& s = scene();
    EXPECT_EQ(s.requested_facets, 120 + 42 * m.connections);
    // 12 nodes, 4 point places for each of 2 tools, 80 per connection: 20 + 240 with three
    // connections.
    EXPECT_EQ(s.requested_vertices, 12 + 4 * 2 + 80 * m.connections);
    EXPECT_EQ(s.requested_materials, 120);
    EXPECT_EQ(kit::material_count(), k.material_count);
    // The scene must be closed after the build, whatever the case.
    EXPECT_TRUE(s.closed);
    expect_scene(k.facets, model_vertices, k.cylinders);
    // The tool plates are open: their materials (and only theirs) are seen from both sides.
    for (int f = 1; f <= kit::facet_count(s); ++f) {
      const std::span<const int> c = kit::facet_corners(s, f);
      // Facets whose corners all lie in 13..20 are tool triangles; cylinder facets also use
      // vertices above 20 and fail this test.
      const bool tool = std::all_of(c.begin(), c.end(), [](int v) { return v >= 13 && v <= 20; });  // tool points
      EXPECT_EQ(kit::material_shows_both_sides(s, s.facet_material[std::size_t(f - 1)]), tool) << f;
    }
    // One call lists the nodes and the tool points in order.
    expect_near3(kit::vertex_at(s, 12), {12, 6, -12});
    expect_near3(kit::vertex_at(s, 13), {111, 112, 113});
    expect_near3(kit::vertex_at(s, 16), {211, 212, 213});
    expect_near3(kit::vertex_at(s, 19), {241, 242, 243});
  }
}

struct JoinCase {
  const char* name;
  std::function<void(Model&, view::JoinPreviewHighlights&)> setup;
  std::uint32_t colour_1, colour_2;
  // 8 is the active cylinder material (purple); 7 is the plain one, used when only one connection
  // exists.
  int cylinder_material;
};

// The join preview: objects 1, 2, tools 3, 4, cooled 5, shared code 6, cylinder 7, active cylinder 8:
// exactly the materials asked for. No tool is highlighted and no code is marked.
TEST_F(WizardScene, JoinPreviewHighlightsTheActiveAndTheSecondObject) {
  // Face 1 belongs to object 1 and face 4 to object 2, so colour_1 and colour_2 are those two
  // faces' colours.
  const std::vector<JoinCase> cases{
      {"active and second object", [](Model&, view::JoinPreviewHighlights&) {}, yellow, dark_red, 8},
      {"second equals active: the active colour wins",
       [](Model&, view::JoinPreviewHighlights& h) { h.second_object = 1; }, yellow, object_2, 8},
      {"second object 0", [](Model&, view::JoinPreviewHighlights& h) { h.second_object = 0; }, yellow, object_2, 8},
      {"second object beyond the count", [](Model&, view::JoinPreviewHighlights& h) { h.second_object = 3; }, yellow,
       object_2, 8},
      {"the active object given as the second",
       [](Model&, view::JoinPreviewHighlights& h) { h.active_object = 2, h.second_object = 1; }, dark_red, yellow, 8},
      {"a single connection that is the active one", [](Model& m, view::JoinPreviewHighlights&) { m.connections = 1; },
       yellow, dark_red, 7},
  };
  for (const JoinCase& k : cases) {
    SCOPED_TRACE(k.name);
    Model m;
    view::JoinPreviewHighlights h;
    // Each case starts with object 1 active, object 2 second and connection 1 active, then changes
    // these.
    h.active_object = 1, h.second_object = 2, h.active_connection = 1;
    h.switches.connection_display = 1, h.switches.tool_display = 1, h.switches.node_code_switch = 1;
    k.setup(m, h);
    int capacity = -1;
    view::build_join_preview_scene(m.mesh(), m.links(), m.tools(), h, capacity);
    EXPECT_EQ(capacity, 120);
    const kit::SceneData& s = scene();
    EXPECT_EQ(s.requested_facets, 120 + 42 * m.connections);
    // 12 nodes plus 2 tools of 4 point places is 20, then 80 per connection.
    EXPECT_EQ(s.requested_vertices, 20 + 80 * m.connections);
    // Two objects and two tools, then cooled, shared code, cylinder and active cylinder: eight
    // materials.
    EXPECT_EQ(s.requested_materials, 2 + 2 + 4);
    EXPECT_EQ(kit::material_count(), 8);
    std::vector<Cylinder> cylinders(std::size_t(m.connections), Cylinder{7, dark});
    // Only the first cylinder (connection 1) can be the active one; all the others stay material
    // 7.
    cylinders[0] = Cylinder{k.cylinder_material, k.cylinder_material == 8 ? purple : dark};
    // Face 1 has four nodes of code 0: no marking in the preview.
    expect_scene({{1, k.colour_1, {1, 2, 3, 4}},
                  {5, cyan, {5, 6, 7, 8}},
                  {6, green, {9, 10, 11, 12}},
                  {2, k.colour_2, {4, 8, 12, 1}},
                  {3, grey_1, {13, 14, 15}},
                  {4, grey_2, {16, 17, 18}},
                  {4, grey_2, {16, 18, 19}}},
                 model_vertices, cylinders);
  }
}

// With one object the preview still shows the active object in yellow, and the material count asked
// for follows the object and tool counts.
TEST_F(WizardScene, JoinPreviewOfOneObject) {
  Model m;
  m.one_object();
  // No connections, so no cylinder materials are used and no cylinder facets are drawn.
  m.connections = 0;
  view::JoinPreviewHighlights h;
  h.active_object = 1, h.second_object = 2;
  int capacity = 0;
  view::build_join_preview_scene(m.mesh(), m.links(), m.tools(), h, capacity);
  const kit::SceneData& s = scene();
  // 1 object and 2 tools, then the four fixed materials, gives 7.
  EXPECT_EQ(s.requested_materials, 1 + 2 + 4);
  EXPECT_EQ(kit::material_count(), 1 + 2 + 4);
  EXPECT_EQ(kit::material_colour(s, 1), yellow);
  // The four boundary faces plus tool 1's one triangle and tool 2's two.
  EXPECT_EQ(kit::facet_count(s), 4 + 3);
}

// Counts beyond the arrays and numbers outside them: the scene is built from what can be read, and a
// face or triangle that names something outside its mesh or tool is passed over.
TEST_F(WizardScene, BadNumbersArePassedOver) {
  struct BadCase {
    const char* name;
    std::function<void(Model&)> setup;
    // Expected mesh and tool facets, vertices before the cylinders, and the number of cylinders.
    int mesh_facets, vertices, cylinders;
  };
  const std::vector<BadCase> cases{
      {"face with node 0", [](Model& m) { m.faces.faces(2, 1) = 0; }, 3 + 3, 19, 3},
      {"face with a node beyond the count", [](Model& m) { m.faces.faces(4, 4) = 13; }, 3 + 3, 19, 3},
      {"face owned by element 0", [](Model& m) { m.faces.owners(2) = 0; }, 3 + 3, 19, 3},
      {"face owned by an element beyond the count", [](Model& m) { m.faces.owners(3) = 11; }, 3 + 3, 19, 3},
      {"face count beyond the list", [](Model& m) { m.faces.face_count = 9; }, 4 + 3, 19, 3},
      {"more points than the tool can hold", [](Model& m) { m.point_counts(1) = 7; }, 4 + 3, 20, 3},
      {"negative point count", [](Model& m) { m.point_counts(1) = -2; }, 4 + 2, 16, 3},
      {"triangle corner beyond its tool's points", [](Model& m) { m.triangles(1, 1, 2) = 4; }, 4 + 2, 19, 3},
      {"more triangles than places, unset ones pointing at point 0", [](Model& m) { m.triangle_counts(2) = 8; }, 4 + 3,
       19, 3},
      {"more tools than slots", [](Model& m) { m.tools_used = 12; }, 4 + 3, 19, 3},
      {"more connections than records", [](Model& m) { m.connections = 5; }, 4 + 3, 19, 3},
      {"node kinds and codes shorter than the nodes",
       [](Model& m) {
         m.kinds.create({2, 3}, 0);
         m.codes.create({3}, 0);
       },
       4 + 3, 19, 3},
  };
  for (const BadCase& k : cases) {
    SCOPED_TRACE(k.name);
    Model m;
    k.setup(m);
    view::WizardSceneHighlights h = drawing_everything();
    // Capacity is not checked here; only the facets and vertices that survive are.
    int capacity = 0;
    view::build_wizard_model_scene(m.mesh(), m.links(), m.tools(), h, capacity);
    const kit::SceneData& s = scene();
    EXPECT_EQ(kit::facet_count(s), k.mesh_facets + 42 * k.cylinders);
    EXPECT_EQ(kit::vertex_count(s), k.vertices + 80 * k.cylinders);
    EXPECT_EQ(s.dropped_facets, 0);
  }
}

// The model editor's records give the scene: the mesh with its boundary faces and node kinds, the
// case's node connections, the plates of the mesh sized by their arrays, the case's existing
// connections, and the switches from the case (connections, strength testing, simulation type) and
// the editor (the two transparencies).
TEST_F(WizardScene, TheEditorsRecordsAsInputs) {
  core::ModelMesh mesh;
  core::CaseData c;
  // Passed to init_model_mesh by reference and not read afterwards.
  std::int32_t h22 = 0, h62 = 0;
  core::init_model_mesh(mesh, h22, h62);
  mesh.node_count = 8, mesh.element_count = 1;
  mesh.NodeCoordinates.create({3, 8}, 0.0f);
  mesh.NodeKindPairs.create({2, 8}, 0);
  // The eight corners of one hexahedron, with each local coordinate raised by 1; element 1 uses
  // nodes 1..8 in order.
  for (int k = 1; k <= 8; ++k) {
    const auto& l = core::hex_node_local[std::size_t(k - 1)];
    for (int a = 1; a <= 3; ++a) mesh.NodeCoordinates(a, k) = float(l[std::size_t(a - 1)] + 1);
    mesh.ElementConnectivity(k, 1) = k;
  }
  mesh.ElementObjectIds(1) = 1;
  // Boundary faces taken from the single element; a lone hexahedron has six.
  core::extract_boundary_faces(mesh.ElementConnectivity, mesh.boundary_faces, 1);
  ASSERT_EQ(mesh.boundary_faces.face_count, 6);
  // One tool with 3 nodes and one facet (1, 2, 3), sized by the mesh's default plate arrays.
  mesh.tool_surface_node_counts(1) = 3, mesh.tool_surface_facet_counts(1) = 1;
  for (int p = 1; p <= 3; ++p) mesh.tool_surface_facets(1, 1, p) = p;
  mesh.object_transparency = 1, mesh.nugget_transparency = 0;
  c.objects.case_object_count = 1;
  c.tool_count = 1;
  c.connections.node_codes.create({8}, 0);
  // Code 1 on nodes 5..8, so only the face with stored corners 5, 6, 7, 8 has all its nodes coded.
  for (int k = 5; k <= 8; ++k) c.connections.node_codes(k) = 1;  // the face zeta = +1
  // One existing connection record, so requested vertices always include 80 for one cylinder.
  core::resize_existing_connections(1, 0, c.connections);
  c.connections.existing_connection_count = 1;

  struct Switches {
    int simulation_type, connections, strength_testing;
    int tool_facets, cylinders;
    bool reversed, green_top;
  };
  // Two settings: type 3 with connections and strength testing expects reversed faces, one
  // cylinder, a green top and no tool facet; type 1 with neither expects stored order, no
  // cylinder, one grey tool facet and the object colour on top.
  for (const Switches& k : std::vector<Switches>{{3, 1, 1, 0, 1, true, true}, {1, 0, 0, 1, 0, false, false}}) {
    SCOPED_TRACE(k.simulation_type);
    c.simulation_type = k.simulation_type;
    c.include_existing_connections = k.connections;
    c.include_strength_testing = k.strength_testing;
    view::WizardSceneHighlights h;
    h.switches = view::model_scene_switches(c, mesh);
    int capacity = 0;
    view::build_wizard_model_scene(view::model_scene_mesh(mesh, c.objects.case_object_count, c.connections.node_codes),
                                   view::model_scene_connections(c.connections),
                                   view::model_scene_tools(mesh, c.tool_count), h, capacity);
    const kit::SceneData& s = scene();
    // The default plate arrays hold 4 points and 2 triangles per tool.
    EXPECT_EQ(capacity, 6 * (1 + 2));
    EXPECT_EQ(s.requested_vertices, 8 + 4 + 80 * 1);
    ASSERT_EQ(kit::facet_count(s), 6 + k.tool_facets + 42 * k.cylinders);
    // 8 nodes plus the tool's 3 points; unused point places add no vertices.
    EXPECT_EQ(kit::vertex_count(s), 8 + 3 + 80 * k.cylinders);
    for (int f = 1; f <= 6; ++f) {
      const auto got = kit::facet_corners(s, f);
      const Corners stored{mesh.boundary_faces.faces(1, f), mesh.boundary_faces.faces(2, f),
                           mesh.boundary_faces.faces(3, f), mesh.boundary_faces.faces(4, f)};
      // The reversed order keeps the first corner and runs the rest backwards, as in the hand-made
      // model's case.
      const Corners want = k.reversed ? Corners{stored[0], stored[3], stored[2], stored[1]} : stored;
      EXPECT_EQ(Corners(got.begin(), got.end()), want) << f;
      // The top face is found by its stored corners, so it is recognised whatever order the build
      // draws it in.
      const bool top = stored == Corners{5, 6, 7, 8};
      EXPECT_EQ(kit::material_colour(s, s.facet_material[std::size_t(f - 1)]), top && k.green_top ? green : object_1)
          << f;
    }
    if (k.tool_facets) {
      // Index 6 is the seventh facet, the first one after the six mesh faces.
      EXPECT_EQ(kit::material_colour(s, s.facet_material[6]), grey_1);
    }
  }
}

// The sizes are worked out in 64 bits: a count whose six facets per element pass the largest int does
// not wrap, and the stored capacity stops at the largest int.
TEST(WizardSceneSize, SixtyFourBitSizes) {
  Model m;
  view::ModelSceneMesh mesh = m.mesh();
  // Six facets per element alone would be 2.4 billion, past the largest int.
  mesh.element_count = 400'000'000;
  mesh.node_count = 2'000'000'000;
  view::ModelSceneTools tools = m.tools();
  tools.point_capacity = 300'000'000;
  tools.triangle_capacity = 1'000'000'000;
  const view::ModelSceneSize s = view::model_scene_size(mesh, tools, m.links());
  // 6 times (400 million plus 2 billion) is 14.4 billion, held in 64 bits without wrapping.
  EXPECT_EQ(s.capacity, 6 * (400'000'000LL + 2 * 1'000'000'000LL));
  EXPECT_EQ(s.facets, s.capacity + 3 * 42);
  // 2 billion nodes plus 600 million tool points plus 240 cylinder vertices.
  EXPECT_EQ(s.vertices, 2'000'000'000LL + 2 * 300'000'000LL + 3 * 80);
  // A capacity past the largest int is stored as 2147483647; smaller values such as 120 pass
  // through unchanged.
  EXPECT_EQ(view::scene_capacity_value(s.capacity), 2147483647);
  EXPECT_EQ(view::scene_capacity_value(120), 120);
}

}  // namespace
