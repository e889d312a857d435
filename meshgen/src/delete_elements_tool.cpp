// The element deletion tool behind dialog 1678 "Delete elements...".
#include "core/boundary_faces.hpp"
#include "kit/dialog.hpp"
#include "mesh_tool_scene.hpp"
#include "meshgen/element_selection.hpp"
#include "meshgen/meshgen.hpp"
#include "meshgen/mesh_tools.hpp"

namespace meshgen {

namespace {

namespace dd = delete_dialog;
using tool_detail::RegionFields;

// The dialog's region field ids, passed to the shared tool_detail helpers.
constexpr RegionFields fields{dd::id, dd::ball, dd::centre1, dd::centre2, dd::radius};

// Code 2 marks an element wholly inside the region. In the deletion variant, code 3 marks elements
// that joined or only touch the region, and these go only while the expand box is checked.
bool deleted(const DeleteToolState& t, std::int32_t e) { return t.codes(e) == 2 || (t.codes(e) == 3 && t.expand == 1); }

void select_and_draw(DeleteToolState& t, core::ProgramWide& program) {
  select_elements_for_deletion(t.region.kind, t.any_selected, t.opened.element_count, t.opened.node_count, t.codes,
                               t.opened.connectivity, t.region.radius, t.region.centres, t.opened.coordinates);
  // Run is enabled only while the selection holds at least one element.
  kit::DialogRef{dd::id}.set_field_state(dd::run, t.any_selected == 1 ? kit::fs_enabled : kit::fs_disabled);
  // The faces on the surface of the elements a deletion would remove.
  tool_detail::draw_selection_view(program, t.opened, t.opened_faces, t.region,
                                   [&](std::int32_t e) { return deleted(t, e); });
}

void draw_result(DeleteToolState& t, core::ProgramWide& program) {
  // The result is drawn with no element highlighted.
  tool_detail::draw_result_view(program, t.result, t.result_faces, false, [](std::int32_t) { return false; });
}

// Everything is reset except the region and the expand choice, which survive a close.
void clear(DeleteToolState& t) {
  const ToolRegion region = t.region;
  const std::int32_t expand = t.expand;
  t = DeleteToolState{};
  t.region = region;
  t.expand = expand;
}

// On a read failure the state stays cleared, and Run and Save stay disabled. The boundary faces
// must be extracted before initial_region, which is given them.
bool open(DeleteToolState& t, core::ProgramWide& program, std::string_view object_path, std::int32_t& mesh_type) {
  const kit::DialogRef d{dd::id};
  clear(t);
  d.set_field_state(dd::run, kit::fs_disabled);
  d.set_field_state(dd::save, kit::fs_disabled);
  ToolMesh mesh;
  if (!read_tool_mesh(object_path, mesh_type, mesh)) {
    tool_detail::warn(damaged_file_text, delete_tool_title);
    return false;
  }
  t.opened = std::move(mesh);
  core::extract_boundary_faces(t.opened.connectivity, t.opened_faces, t.opened.element_count);
  t.region = initial_region(t.opened, t.opened_faces);
  t.expand = 1;
  tool_detail::put_region(fields, t.region);
  d.put_check(dd::expand, 1);
  t.stage = MeshToolStage::opened;
  select_and_draw(t, program);
  return true;
}

bool region_changed(DeleteToolState& t, core::ProgramWide& program) {
  // Returns false only when the tool is closed; otherwise it returns true, even when the radius is
  // refused or nothing changed.
  if (t.stage == MeshToolStage::closed) return false;
  // A ball or cylinder of no size selects nothing, and a negative radius was drawn as a positive one.
  if (tool_detail::refuse_radius(fields, t.region)) return true;
  const kit::DialogRef d{dd::id};
  bool changed = tool_detail::take_region(fields, t.region);
  const std::optional<int> expand = d.get_check(dd::expand);
  if (expand && *expand != t.expand) {
    t.expand = *expand;
    changed = true;
  }
  // With nothing changed, the stage and selection stay as they are, so a finished result can still
  // be saved.
  if (!changed) return true;
  tool_detail::set_centre2_state(fields, t.region.kind);
  // Any change discards the finished result: Save is disabled and the stage goes back to opened.
  d.set_field_state(dd::save, kit::fs_disabled);
  t.stage = MeshToolStage::opened;
  select_and_draw(t, program);
  return true;
}

bool remove(DeleteToolState& t, core::ProgramWide& program) {
  // Enter presses the button without the leave message of the field being typed in: the region the
  // dialog shows is taken (or refused) first, as leaving the field would, so the button acts on it.
  if (t.stage == MeshToolStage::opened) {
    if (tool_detail::refuse_radius(fields, t.region)) return false;
    region_changed(t, program);
  }
  // Removal needs the opened stage and a non-empty selection, so a second press after removal does
  // nothing and returns false.
  if (t.stage != MeshToolStage::opened || t.any_selected != 1) return false;
  delete_selected_elements(t.opened, t.codes, t.expand, t.result);
  core::extract_boundary_faces(t.result.connectivity, t.result_faces, t.result.element_count);
  const kit::DialogRef d{dd::id};
  d.set_field_state(dd::save, kit::fs_enabled);
  d.set_field_state(dd::run, kit::fs_disabled);
  t.stage = MeshToolStage::done;
  draw_result(t, program);
  return true;
}

bool save(DeleteToolState& t, core::ProgramWide& program, std::string_view new_object_path, std::int32_t& mesh_type) {
  if (t.stage != MeshToolStage::done) return false;
  // The result is saved as mesh type 8, and the caller's mesh_type is set only when the write
  // succeeded.
  const formats::Outcome o = save_tool_mesh(new_object_path, 8, t.result);
  if (!o) {
    // A write failure names the file; any other failure shows the outcome's detail followed by the
    // path.
    std::string text = o.status == formats::Status::write_failed
                           ? "The file " + std::string(new_object_path) + " could not be written."
                           : o.detail + "\r\n" + std::string(new_object_path);
    tool_detail::warn(text, delete_tool_title);
    return false;
  }
  mesh_type = 8;
  draw_result(t, program);
  return true;
}

}  // namespace

// Sends each dialog action to its handler; close resets the state and always succeeds.
bool run_delete_elements_dialog(DeleteToolState& tool, core::ProgramWide& program, std::string_view new_object_path,
                                std::string_view object_path, std::int32_t& mesh_type, DeleteElementsAction action) {
  switch (action) {
    case DeleteElementsAction::open:
      return open(tool, program, object_path, mesh_type);
    case DeleteElementsAction::region_changed:
      return region_changed(tool, program);
    case DeleteElementsAction::remove:
      return remove(tool, program);
    case DeleteElementsAction::save:
      return save(tool, program, new_object_path, mesh_type);
    case DeleteElementsAction::close:
      clear(tool);
      return true;
  }
  // Reached only for an action value outside the listed cases.
  return false;
}

}  // namespace meshgen
