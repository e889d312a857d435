#pragma once
// The model scenes of the input wizard: the model view of its model steps (outer faces of the mesh
// per object, highlighted objects, faces marked by cooling or by tool connection, the tool plates in
// grey levels with their highlights, a cylinder for every existing weld or shunt) and the preview
// shown while two objects are being joined. Both rebuild the whole scene from the arrays they are
// given and hold nothing between calls; the caller selects the view and redraws. They leave the
// camera alone: a caller that shows a new model fits the view to its nodes (fit_if_requested).
//
// The steps they are made of (sizing, the vertex list, the faces, the tool triangles, the cylinders)
// are offered on their own for the model editor's scenes, which draw the same kind of scene with
// their own highlights.
//
// Highlights take effect only for a number that names an object, tool, connection or node code:
// a caller switches one off by passing it negated. Switches take effect only for the value 1 (the
// tool switch for 1 and 2).

#include <array>
#include <cstdint>
#include <span>

#include "core/boundary_face_list.hpp"
#include "core/one_based.hpp"
#include "kit/gfx_types.hpp"

namespace core {
struct CaseData;
struct ConnectionTables;
struct ModelMesh;
}  // namespace core

namespace view {

// ---- What the scenes are built from ----

// The model mesh. Counts beyond what an array holds are cut to the array; a face naming a node
// outside 1..node_count, or owned by no element, is passed over and never read.
struct ModelSceneMesh {
  std::int32_t node_count = 0;
  std::int32_t element_count = 0;
  std::int32_t object_count = 0;
  const core::OneBased<float, 2>& node_coordinates;           // 3 x nodes
  const core::OneBased<std::int32_t, 1>& element_object_ids;  // per element
  const core::BoundaryFaceList& boundary_faces;               // 4 nodes and the owner element per face
  const core::OneBased<std::int32_t, 2>& node_kind_pairs;     // 2 x nodes: kind code (1 cooled), object
  const core::OneBased<std::int32_t, 1>& node_codes;          // per node: its tool connection, 0 none
};

// The tool plates, indexed (tool, point, coordinate) and (tool, triangle, corner); each corner is a
// point number of its own tool. The two capacities size the scene; the arrays' extents say what
// can be read.
struct ModelSceneTools {
  std::int32_t tool_count = 0;
  std::int32_t point_capacity = 0;                         // points per tool
  std::int32_t triangle_capacity = 0;                      // triangles per tool
  const core::OneBased<std::int32_t, 1>& point_counts;     // per tool slot
  const core::OneBased<std::int32_t, 1>& triangle_counts;  // per tool slot
  const core::OneBased<float, 3>& points;
  const core::OneBased<std::int32_t, 3>& triangles;
};

// The existing welds and shunts: 9 reals each (axis, centre, diameter, height, temperature).
struct ModelSceneConnections {
  std::int32_t count = 0;
  const core::OneBased<float, 2>& records;  // 9 x connections
};

// The display switches the model editor takes from the case and its own state.
struct ModelSceneSwitches {
  std::int32_t connection_display = 0;  // 1: the existing connections are drawn
  std::int32_t face_reversal = 0;       // 1 (with connection_display 1): faces turned inside out
  std::int32_t cylinder_reversal = 0;   // 1: cylinders turned inside out
  std::int32_t tool_display = 1;        // the simulation type: tools drawn for 1 and 2
  std::int32_t node_code_switch = 0;    // 1: faces coloured by node codes
};

struct WizardSceneHighlights {
  std::int32_t active_object = 0;                  // highlighted only when there are two objects or more
  std::array<std::int32_t, 3> selected_objects{};  // base and opposing object, coating parent
  std::int32_t active_tool = 0;
  std::array<std::int32_t, 2> selected_tools{};  // the connected tools
  std::int32_t active_connection = 0;            // highlighted only when there are two connections or more
  std::int32_t marked_code = -1;                 // the node code (tool connection) being edited
  ModelSceneSwitches switches;
};

struct JoinPreviewHighlights {
  std::int32_t active_object = 0;  // highlighted whatever the object count
  std::int32_t second_object = 0;
  std::int32_t active_connection = 0;
  ModelSceneSwitches switches;
};

// ---- The two scenes ----

// Opens the kit's scene and builds the wizard's model view. `scene_capacity` receives the planned
// facet count of the mesh and the tool places, six per element and per triangle place, without the
// connection cylinders.
void build_wizard_model_scene(const ModelSceneMesh&, const ModelSceneConnections&, const ModelSceneTools&,
                              const WizardSceneHighlights&, int& scene_capacity);

// The same scene while two objects are being joined: the active object and the candidate second
// object highlighted, the tools always grey, no marked code, and a material table of exactly
// objects + tools + 4 entries.
void build_join_preview_scene(const ModelSceneMesh&, const ModelSceneConnections&, const ModelSceneTools&,
                              const JoinPreviewHighlights&, int& scene_capacity);

// ---- Colours (packed for the kit) ----

inline constexpr std::uint32_t highlight_colour = kit::rgb(255, 238, 0);          // active object, tool, marked code
inline constexpr std::uint32_t partner_colour = kit::rgb(168, 0, 0);              // selected or second object
inline constexpr std::uint32_t connected_tool_colour = kit::rgb(255, 140, 0);     // selected tools
inline constexpr std::uint32_t cooled_face_colour = kit::rgb(150, 255, 255);      // four nodes of kind 1
inline constexpr std::uint32_t tool_connection_colour = kit::rgb(120, 200, 120);  // one shared positive code
inline constexpr std::uint32_t connection_colour = kit::rgb(68, 68, 68);
inline constexpr std::uint32_t active_connection_colour = kit::rgb(136, 0, 136);

// The grey of tool t's plate is tool_grey (mesh_display.hpp), shared with the result mesh display.

// ---- Steps, for the scenes of the model editor ----

// The sizes a model scene opens with (64-bit; the scene grows past them): `capacity` is six facets
// per element and per triangle place of every tool; the facets add 42 and the vertices 80 per
// connection, the vertices also the nodes and every tool's point places.
struct ModelSceneSize {
  std::int64_t vertices = 0, facets = 0, capacity = 0;
};
ModelSceneSize model_scene_size(const ModelSceneMesh&, const ModelSceneTools&, const ModelSceneConnections&);

// The value a builder stores for the scene's capacity, saturated at the largest int.
int scene_capacity_value(std::int64_t capacity);

// Where the vertices of the model lie once added: vertex k is node k, then the points of tool 1, 2,
// ...; point j of tool t is vertex tool_first[t - 1] + j. tool_first[tool_count] is the total.
struct ModelSceneVertices {
  std::array<std::int32_t, 10> tool_first{};
  std::int32_t node_count = 0;  // nodes taken from the mesh
  std::int32_t tool_count = 0;  // tools taken
  std::int32_t count = 0;       // vertices added
};

// Adds the nodes and then every tool's points, whatever the tool display says, in one call.
ModelSceneVertices add_model_vertices(const ModelSceneMesh&, const ModelSceneTools&);

// The material rule of the boundary faces: the cooled material when the kind code of all four
// nodes is 1; else, with the node-code switch 1, the marked material when all four codes equal the
// marked code (0 is a code; a negative one marks nothing; marked_material 0 leaves the rule out),
// the shared-code material when all four are the same positive code; else the object's material
// object_material_base + o, o the object of the owner element.
struct FaceMaterialRule {
  std::int32_t object_material_base = 0;
  std::int32_t cooled_material = 0;
  std::int32_t shared_code_material = 0;
  std::int32_t marked_material = 0;
  std::int32_t marked_code = -1;
  bool by_node_codes = false;
  bool reversed = false;  // facets (a, d, c, b) instead of (a, b, c, d)
};

// Adds one facet per boundary face in order, each in its material.
void add_boundary_face_facets(const ModelSceneMesh&, const ModelSceneVertices&, const FaceMaterialRule&);

// The elements of the model editor's scenes: materials 1..n in `object_colours` (object k at k - 1),
// after the tools' materials n + 1 .. n + tools (tools held to 0..9) the cooled-face, shared-code and
// connection materials, and the boundary faces added in them (by node codes as `by_node_codes` says).
// Returns the connection material.
std::int32_t add_element_faces(const ModelSceneMesh&, const ModelSceneVertices&,
                               std::span<const std::uint32_t> object_colours, std::int32_t tools, bool by_node_codes);

// Defines material material_base + t in colours[t - 1] for every tool with triangles and adds its
// triangles in it, tool by tool and in stored order. A triangle with a corner outside its tool's
// points is passed over.
void add_tool_facets(const ModelSceneTools&, const ModelSceneVertices&, std::int32_t material_base,
                     const std::array<std::uint32_t, 9>& colours);

// Tool colours of the wizard's model view: the active tool, then the selected tools, else the grey.
std::array<std::uint32_t, 9> wizard_tool_colours(std::int32_t active_tool,
                                                 const std::array<std::int32_t, 2>& selected_tools);

// One cylinder per connection in order, in `active_material` for the active connection when there
// is more than one connection and in `material` otherwise; each takes the next 80 vertex numbers.
void add_connection_cylinders(const ModelSceneConnections&, int& vertex_count, std::int32_t material,
                              std::int32_t active_material, std::int32_t active_connection, bool reversed);

// ---- The editor's records as scene inputs ----

ModelSceneMesh model_scene_mesh(const core::ModelMesh&, std::int32_t object_count,
                                const core::OneBased<std::int32_t, 1>& node_codes);
// The capacities are the extents of the plate arrays.
ModelSceneTools model_scene_tools(const core::ModelMesh&, std::int32_t tool_count);
ModelSceneConnections model_scene_connections(const core::ConnectionTables&);
// Connections and strength testing from the case, the simulation type as the tool switch, the two
// transparencies of the editor as the reversal switches.
ModelSceneSwitches model_scene_switches(const core::CaseData&, const core::ModelMesh&);

}  // namespace view
