// The model view of step 5 and the reference picks: which objects and tools the active movement
// moves, the reference ball, and the reference point taken from a picked node or from the box of a
// picked or typed object.

#include "editor/movement_step.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/object_boxes.hpp"
#include "core/object_colours.hpp"
#include "editor/define_model.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "model_changes.hpp"
#include "view/camera.hpp"
#include "view/mesh_display.hpp"
#include "view/picking.hpp"
#include "view/primitives.hpp"
#include "view/wizard_scene.hpp"
#include "model_pane.hpp"

namespace editor {

namespace {

// Every function below selects movement_dialog before using this handle.
const kit::DialogRef d1666{movement_dialog};

// Coordinates 1, 2 and 3 of the reference point, in that order; put_reference_point writes them
// and movement_preview reads them back.
constexpr int reference_fields[3] = {6632, 6633, 6731};
constexpr std::uint32_t reference_ball_colour = kit::rgb(255, 0, 185);
constexpr int ball_segments = 8;
// The ball's vertices and facets are added to the scene counts in build_movement_preview_scene
// whether or not a ball is drawn.
constexpr int ball_vertices = 26;
constexpr int ball_facets = 32;
constexpr float pick_marker_radius = 1.0f;

const char* const no_node_found = "No node was found";
const char* const pick_node_title = "Pick node";
const char* const no_object_node_found = "No object node was found";
const char* const pick_object_title = "Pick object";
const char* const not_a_solid = "Picked object must be a workpiece or an electrode";

// Row `axis` of the node coordinates for nodes 1..nodes as a zero-based vector; the caller keeps
// nodes within both the node count and the array's count.
std::vector<float> coordinate_row(const core::ModelMesh& m, int axis, int nodes) {
  std::vector<float> r(static_cast<std::size_t>(nodes));
  for (int v = 1; v <= nodes; ++v) r[static_cast<std::size_t>(v - 1)] = m.NodeCoordinates(axis, v);
  return r;
}

// Slot `slot` of the movement assignment of (weld, movement) is 1; nothing outside the table is.
bool moves(const core::OneBased<std::int32_t, 3>& f, std::int32_t weld, std::int32_t movement, int slot) {
  return f.exists() && weld >= 1 && weld <= f.extent(1) && movement >= 1 && movement <= f.extent(2) && slot >= 1 &&
         slot <= f.extent(3) && f(weld, movement, slot) == 1;
}

// A picker's view of the mesh with no object filter; its face count comes from the boundary-face
// list, so that list must be current, which picked_node ensures first. The marker radius is
// pick_marker_radius.
view::PickMesh pick_mesh(const core::ModelMesh& m) {
  view::PickMesh p;
  p.object_filter = 0;
  p.face_count = m.boundary_faces.face_count;
  p.node_count = m.node_count;
  p.element_objects = m.ElementObjectIds.storage();
  p.boundary_faces = m.boundary_faces.faces.storage();
  p.face_elements = m.boundary_faces.owners.storage();
  p.marker_radius = pick_marker_radius;
  p.node_coords = m.NodeCoordinates.storage();
  return p;
}

// Returns 0 when the coordinates are not three rows; without preferences the pick radius is 1, and
// without a program the pick state is reference_node. Callers treat any result outside
// 1..node_count as no node.
int picked_node(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  ensure_boundary_faces(m);
  if (!m.NodeCoordinates.exists() || m.NodeCoordinates.extent(1) != 3) return 0;
  const float radius = cx.preferences ? cx.preferences->pick_radius : 1.0f;
  const core::PickState state = cx.program ? cx.program->pick_state : core::PickState::reference_node;
  return view::pick_node_at_cursor(pick_mesh(m), cx.camera, cx.display, radius, state);
}

// The centre of object `object`'s box; on a symmetry plane in force that the object starts on, 0.
std::array<float, 3> object_centre(const EditorContext& cx, std::int32_t object) {
  const core::ModelMesh& m = cx.state.mesh;
  const core::ObjectTable& o = cx.case_data.objects;
  std::array<float, 3> c{};
  core::compute_object_box_centre(object, m.element_count, o.symmetry_xy, o.symmetry_yz, o.symmetry_zx,
                                  m.ElementObjectIds, m.ElementConnectivity, c[0], c[1], c[2], m.NodeCoordinates);
  return c;
}

void put_reference_point(const std::array<float, 3>& p) {
  for (int i = 0; i < 3; ++i) d1666.put_real(reference_fields[i], p[static_cast<std::size_t>(i)]);
}

void show_scene(EditorContext& cx) {
  redraw_model_pane(cx);
  cx.view_mode = core::ViewMode::movement_preview;
}

}  // namespace

void build_movement_preview_scene(EditorContext& cx, std::int32_t weld, std::int32_t movement,
                                  const MovementReference& reference) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  // Both counts are clamped, so a negative object count draws no objects and at most tool_slots
  // tools are drawn.
  const std::int32_t n = std::max(c.objects.case_object_count, 0);
  const std::int32_t tools = std::clamp(c.tool_count, 0, core::tool_slots);
  const auto& flags = c.movements.moved_object_flags;
  // Boundary faces are made current before the scene mesh is taken from the model.
  ensure_boundary_faces(m);

  const view::ModelSceneMesh mesh = view::model_scene_mesh(m, n, c.connections.node_codes);
  const view::ModelSceneTools plates = view::model_scene_tools(m, tools);
  const view::ModelSceneConnections connections = view::model_scene_connections(c.connections);
  // The camera is fitted only on request, for example after read_model, to the nodes up to the
  // smaller of node_count and the coordinate array's count, never below 0.
  if (cx.fit_view_request) {
    const int nodes = std::max(0, std::min(m.node_count, m.NodeCoordinates.exists() ? m.NodeCoordinates.count() : 0));
    view::fit_if_requested(cx.fit_view_request, cx.camera, coordinate_row(m, 1, nodes), coordinate_row(m, 2, nodes),
                           coordinate_row(m, 3, nodes));
  }
  const view::ModelSceneSize size = view::model_scene_size(mesh, plates, connections);
  cx.scene_capacity = view::scene_capacity_value(size.capacity);
  // The reference ball's vertices and facets are counted in.
  kit::open_scene(size.vertices + ball_vertices, size.facets + ball_facets, size.capacity);
  const view::ModelSceneVertices vertices = view::add_model_vertices(mesh, plates);

  std::vector<std::uint32_t> object_colours(static_cast<std::size_t>(n));
  // Object k is highlighted when slot k of the (weld, movement) assignment is 1. Example:
  // flags(1,2,3) = 1 highlights object 3 for weld 1, movement 2.
  for (int k = 1; k <= n; ++k)
    object_colours[static_cast<std::size_t>(k - 1)] =
        moves(flags, weld, movement, k) ? view::highlight_colour : view::object_display_colour(k);
  const std::int32_t connection =
      view::add_element_faces(mesh, vertices, object_colours, tools, c.include_strength_testing == 1);

  std::array<std::uint32_t, 9> colours{};
  // Every one of the tool_slots colours is filled even with fewer tools; tool t is looked up in
  // its slot after the n object slots, highlighted when moved and otherwise grey from tool_grey.
  for (int t = 1; t <= core::tool_slots; ++t) {
    const int g = view::tool_grey(t);
    colours[static_cast<std::size_t>(t - 1)] =
        moves(flags, weld, movement, core::movement_tool_slot(n, t)) ? view::highlight_colour : kit::rgb(g, g, g);
  }
  view::add_tool_facets(plates, vertices, n, colours);

  // Connection cylinders are drawn only when include_existing_connections is 1, starting from the
  // vertex count the model and plates reached.
  if (c.include_existing_connections == 1) {
    int count = vertices.count;
    view::add_connection_cylinders(connections, count, connection, connection, 0, m.nugget_transparency == 1);
  }
  // A reference number of 0 draws no ball; otherwise the ball gets a new material one past those
  // defined and is drawn at the point, and the translation is undone so nothing after it is
  // shifted.
  if (reference.number != 0) {
    const int ball = kit::material_count() + 1;
    kit::define_material(ball, reference_ball_colour);
    kit::use_material(ball);
    const auto& p = reference.point;
    kit::translate(p[0], p[1], p[2]);
    view::draw_sphere_marker(reference.radius, ball_segments);
    kit::translate(-p[0], -p[1], -p[2]);
  }
  kit::close_scene();
}

void movement_preview(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  kit::select_dialog(movement_dialog);
  MovementReference r;
  // An unreadable number field gives 0 and so no ball; unreadable coordinates give 0.
  r.number = d1666.get_integer(6734).value_or(0);
  for (int i = 0; i < 3; ++i)
    r.point[static_cast<std::size_t>(i)] = static_cast<float>(d1666.get_real(reference_fields[i]).value_or(0.0));
  // An unreadable radius keeps the case's previous radius; the value is copied into the words and
  // used as the ball's radius.
  c.movements.identifier_radius = static_cast<float>(d1666.get_real(6849).value_or(c.movements.identifier_radius));
  cx.words.identifier_radius = c.movements.identifier_radius;
  r.radius = c.movements.identifier_radius;
  // Unreadable weld or movement fields fall back to the active weld and movement.
  const std::int32_t weld = d1666.get_integer(6293).value_or(c.welds.active_weld);
  const std::int32_t movement = d1666.get_integer(6299).value_or(c.movements.active_movement);
  build_movement_preview_scene(cx, weld, movement, r);
  show_scene(cx);
}

// The boundary faces made current ahead of picks; picked_node would otherwise rebuild them at the
// first pick.
void prepare_picks(EditorContext& cx) { ensure_boundary_faces(cx.state.mesh); }

void pick_reference_node(EditorContext& cx) {
  const core::ModelMesh& m = cx.state.mesh;
  const int node = picked_node(cx);
  // 0 and any number past node_count are refused with a message, leaving the dialog unchanged.
  if (node < 1 || node > m.node_count) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, no_node_found, pick_node_title);
    return;
  }
  kit::select_dialog(movement_dialog);
  d1666.put_integer(6734, node);
  put_reference_point({m.NodeCoordinates(1, node), m.NodeCoordinates(2, node), m.NodeCoordinates(3, node)});
  // A node reference: the coordinates become read-only, check 6736 is cleared and disabled, and
  // field 6849 is disabled; an object reference below enables both instead.
  d1666.put_radio(6737);
  d1666.put_check(6736, 0);
  for (int f : reference_fields) d1666.set_field_state(f, kit::fs_read_only);
  d1666.set_field_state(6736, kit::fs_disabled);
  d1666.set_field_state(6849, kit::fs_disabled);
}

void pick_reference_object(EditorContext& cx) {
  const core::ModelMesh& m = cx.state.mesh;
  const core::ObjectTable& o = cx.case_data.objects;
  const int node = picked_node(cx);
  if (node < 1 || node > m.node_count) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, no_object_node_found, pick_object_title);
    return;
  }
  std::int32_t object = 0;
  core::find_object_of_node(object, m.element_count, node, o.object_kind, m.ElementObjectIds, m.ElementConnectivity);
  // object stays below 1 when the lookup finds no object of an accepted kind for the node; then
  // the dialog is left unchanged.
  if (object < 1) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, not_a_solid, pick_object_title);
    return;
  }
  kit::select_dialog(movement_dialog);
  d1666.put_integer(6734, object);
  put_reference_point(object_centre(cx, object));
  d1666.put_radio(6738);
  for (int f : reference_fields) d1666.set_field_state(f, kit::fs_read_only);
  d1666.set_field_state(6736, kit::fs_enabled);
  d1666.set_field_state(6849, kit::fs_enabled);
}

void reference_object_centre(EditorContext& cx) {
  kit::select_dialog(movement_dialog);
  // The sign of the typed number is dropped, so -3 and 3 both give object 3's centre; an
  // unreadable field gives 0.
  const std::int32_t object = std::abs(d1666.get_integer(6734).value_or(0));
  put_reference_point(object_centre(cx, object));
}

}  // namespace editor
