// The mesh refinement tool behind dialog 1670 "Refine mesh...".
#include "core/boundary_faces.hpp"
#include "kit/dialog.hpp"
#include "mesh_tool_scene.hpp"
#include "meshgen/element_selection.hpp"
#include "meshgen/hex_refinement.hpp"
#include "meshgen/meshgen.hpp"
#include "meshgen/mesh_tools.hpp"

namespace meshgen {

namespace {

namespace rd = refine_dialog;
using tool_detail::RegionFields;

// The refine dialog's ids, in the form the shared region helpers take.
constexpr RegionFields fields{rd::id, rd::ball, rd::centre1, rd::centre2, rd::radius};

// Reselects with the current region, which refills codes, marks and any_selected; Run is then
// enabled only when any_selected is 1, and the view is redrawn with the region.
void select_and_draw(RefineToolState& t, core::ProgramWide& program) {
  select_elements_in_ball_or_cylinder(t.region.kind, t.any_selected, t.opened.element_count, t.opened.node_count,
                                      t.codes, t.marks, t.opened.connectivity, t.region.radius, t.region.centres,
                                      t.opened.coordinates);
  kit::DialogRef{rd::id}.set_field_state(rd::run, t.any_selected == 1 ? kit::fs_enabled : kit::fs_disabled);
  // Every element the refinement replaces stands out, the transition elements included.
  tool_detail::draw_selection_view(program, t.opened, t.opened_faces, t.region,
                                   [&](std::int32_t e) { return t.codes(e) != 1; });
}

// Draws the refined mesh; faces whose owner has a refined code other than 1 are shown in yellow
// when highlight is set.
void draw_result(RefineToolState& t, core::ProgramWide& program, bool highlight) {
  tool_detail::draw_result_view(program, t.refined, t.refined_faces, highlight,
                                [&](std::int32_t e) { return t.refined_codes(e) != 1; });
}

// Resets the meshes, codes and stage to their defaults while keeping the region.
void clear(RefineToolState& t) {
  const ToolRegion region = t.region;
  t = RefineToolState{};
  t.region = region;
}

// The tool is cleared and Run and Save are disabled before the file is read, so a damaged file
// leaves a cleared tool and a warning. On success the boundary faces are extracted, a starting
// region is derived from them and shown in the dialog, and the selection is made at once so that
// Run reflects it.
bool open(RefineToolState& t, core::ProgramWide& program, std::string_view object_path, std::int32_t& mesh_type) {
  const kit::DialogRef d{rd::id};
  clear(t);
  d.set_field_state(rd::run, kit::fs_disabled);
  d.set_field_state(rd::save, kit::fs_disabled);
  ToolMesh mesh;
  if (!read_tool_mesh(object_path, mesh_type, mesh)) {
    tool_detail::warn(damaged_file_text, refine_tool_title);
    return false;
  }
  t.opened = std::move(mesh);
  core::extract_boundary_faces(t.opened.connectivity, t.opened_faces, t.opened.element_count);
  t.region = initial_region(t.opened, t.opened_faces);
  tool_detail::put_region(fields, t.region);
  t.stage = MeshToolStage::opened;
  select_and_draw(t, program);
  return true;
}

// Returns true unless the tool is closed. A refused radius, or fields that did not change, return
// without reselecting. A real change disables Save, since the refined mesh no longer matches, and
// puts the tool back in the opened stage.
bool region_changed(RefineToolState& t, core::ProgramWide& program) {
  if (t.stage == MeshToolStage::closed) return false;
  // A ball or cylinder of no size selects nothing, and a negative radius was drawn as a positive one.
  if (tool_detail::refuse_radius(fields, t.region)) return true;
  if (!tool_detail::take_region(fields, t.region)) return true;
  tool_detail::set_centre2_state(fields, t.region.kind);
  kit::DialogRef{rd::id}.set_field_state(rd::save, kit::fs_disabled);
  t.stage = MeshToolStage::opened;
  select_and_draw(t, program);
  return true;
}

bool refine(RefineToolState& t, core::ProgramWide& program) {
  // Enter presses the button without the leave message of the field being typed in: the region the
  // dialog shows is taken (or refused) first, as leaving the field would, so the button acts on it.
  if (t.stage == MeshToolStage::opened) {
    if (tool_detail::refuse_radius(fields, t.region)) return false;
    region_changed(t, program);
  }
  // Refinement runs only from the opened stage with a selection. After a failure the refined mesh
  // is emptied and the stage stays opened, so the region can be changed and Run tried again.
  if (t.stage != MeshToolStage::opened || t.any_selected != 1) return false;
  const RefineOutcome outcome =
      refine_tool_mesh(t.opened, t.opened_faces, t.codes, t.marks, t.refined, t.refined_codes, t.refined_faces);
  if (outcome != RefineOutcome::refined) {
    t.refined = ToolMesh{};
    t.refined_faces = core::BoundaryFaceList{};
    tool_detail::warn(outcome == RefineOutcome::too_large ? refine_too_large_text : refine_region_refused_text,
                      refine_tool_title);
    return false;
  }
  const kit::DialogRef d{rd::id};
  // Save stays enabled and Run disabled until a region change returns the tool to the opened
  // stage.
  d.set_field_state(rd::save, kit::fs_enabled);
  d.set_field_state(rd::run, kit::fs_disabled);
  t.stage = MeshToolStage::done;
  draw_result(t, program, true);
  return true;
}

bool save(RefineToolState& t, core::ProgramWide& program, std::string_view new_object_path, std::int32_t& mesh_type) {
  if (t.stage != MeshToolStage::done) return false;
  // The refined mesh is written with mesh type 5, and that type is handed back to the caller only
  // on success; the stage stays done, so Save can be repeated.
  const formats::Outcome o = save_tool_mesh(new_object_path, 5, t.refined);
  if (!o) {
    std::string text = o.status == formats::Status::write_failed
                           ? "The file " + std::string(new_object_path) + " could not be written."
                           : o.detail + "\r\n" + std::string(new_object_path);
    tool_detail::warn(text, refine_tool_title);
    return false;
  }
  mesh_type = 5;
  draw_result(t, program, false);
  return true;
}

}  // namespace

// Dispatches one dialog action; any action outside the listed ones returns false.
bool refine_object_mesh(RefineToolState& tool, core::ProgramWide& program, std::string_view new_object_path,
                        std::string_view object_path, std::int32_t& mesh_type, RefineMeshAction action) {
  switch (action) {
    case RefineMeshAction::open:
      return open(tool, program, object_path, mesh_type);
    case RefineMeshAction::region_changed:
      return region_changed(tool, program);
    case RefineMeshAction::refine:
      return refine(tool, program);
    case RefineMeshAction::save:
      return save(tool, program, new_object_path, mesh_type);
    case RefineMeshAction::close:
      clear(tool);
      return true;
  }
  return false;
}

}  // namespace meshgen
