// The library's tools opened from dialog 1658: electrode cooling (1667), scaling (1668), refinement
// (1670) and element deletion (1678). Each event of a tool dialog is handed to the tool's routine with
// an action code; Save and Cancel bring the library back.
#include <string>

#include "casefiles/library_object.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "library/object_library.hpp"
#include "library/object_tools.hpp"
#include "library_detail.hpp"
#include "meshgen/mesh_tools.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace library {

using namespace detail;

namespace {

namespace rd = meshgen::refine_dialog;
namespace dd = meshgen::delete_dialog;

// Dialog ids of the cooling and scaling tools, then the ids of the scale dialog's fields: index a
// = 0, 1, 2 picks the x, y or z axis, as in the ScaleValues arrays.
constexpr int cooling_dialog = 1667, scale_dialog = 1668;
constexpr int size_fields[3] = {6409, 6410, 6411};
constexpr int percent_fields[3] = {6412, 6413, 6414};
constexpr int lock_box = 6408;
// Buttons of dialog 1667 that work on a loaded object.
constexpr int cooling_buttons[] = {6390, 6392, 6394};

// The tool states are made on first use and kept in the dialog state, so a tool's loaded object
// lives on between the events of its dialog.
LibraryTools& tools_of(LibraryContext& c) {
  if (!c.state.tools) c.state.tools = std::make_shared<LibraryTools>();
  return *c.state.tools;
}

// Redraws the 3D view with the current lights and records mode, so later repaints know which scene
// is on screen.
void redraw(LibraryContext& c, core::ViewMode mode) {
  select_3d_view(c);
  kit::set_area(0, 0, 1, 1);
  kit::set_lights(c.display.light_1, c.display.light_2);
  view::redraw_view(c.camera, c.display);
  c.view_mode = mode;
}

// Back to dialog 1658 from a tool dialog: the object buttons enabled (while an object is listed), the
// mesh type shown.
void back_to_library(LibraryContext& c, int leaving) {
  // The tool dialog is hidden before 1658 is selected, so the button and type updates that follow
  // address the library dialog.
  kit::DialogRef{leaving}.hide();
  kit::select_dialog(1658);
  set_object_button_states(c);
  show_library_mesh_type(c);
  library_dialog.show(dialog_x, dialog_y);
}

// ---- cooling ------------------------------------------------------------------------------------------

bool cooling(LibraryContext& c, CoolingToolAction a) {
  // Every cooling action shares the one cooling state from tools_of; the result is whatever the
  // cooling routine returns for that action.
  return run_electrode_cooling_tool(tools_of(c).cooling, c.program, c.object_path, c.state.mesh_type, a);
}

// A tool works on the selected object: with none listed (a button message queued before the list
// emptied) it does not open.
bool object_listed(const LibraryContext& c) { return !c.state.objects.empty(); }

void open_cooling(LibraryContext& c) {
  if (!object_listed(c)) return;
  library_dialog.hide();
  kit::select_dialog(cooling_dialog);
  const kit::DialogRef d{cooling_dialog};
  d.show(dialog_x, dialog_y);
  // The dialog is shown before the open action; its result decides which buttons work.
  const bool loaded = cooling(c, CoolingToolAction::open);
  // Without a loaded object only Cancel works.
  for (int id : cooling_buttons) d.set_field_state(id, loaded ? kit::fs_enabled : kit::fs_disabled);
}

void cooling_step(LibraryContext& c, CoolingToolAction a) {
  // The result is ignored: the view is redrawn after every step.
  cooling(c, a);
  redraw(c, core::ViewMode::object_library);
}

void save_cooling(LibraryContext& c) {
  if (!cooling(c, CoolingToolAction::save)) return;  // the box named the file; the dialog stays
  back_to_library(c, cooling_dialog);
}

void cancel_cooling(LibraryContext& c) {
  // The tool state is closed first; the preview is then re-read without fitting, so the camera
  // stays where it was.
  cooling(c, CoolingToolAction::close);
  back_to_library(c, cooling_dialog);
  show_library_preview(c, false);
}

// ---- scaling ------------------------------------------------------------------------------------------

ScaleValues values_of(const LibraryDialogState& s) {
  // The tool works on a ScaleValues copy of the six fields and the lock; keep_values writes back
  // whatever the tool left in it.
  ScaleValues v;
  v.lock = s.lock_aspect_ratio;
  v.sizes = s.scale_sizes;
  v.percents = s.scale_percents;
  return v;
}

void keep_values(LibraryDialogState& s, const ScaleValues& v) {
  s.lock_aspect_ratio = v.lock;
  s.scale_sizes = v.sizes;
  s.scale_percents = v.percents;
}

void put_scale_values(const LibraryDialogState& s) {
  const kit::DialogRef d{scale_dialog};
  for (int a = 0; a < 3; ++a) {
    d.put_real(size_fields[a], s.scale_sizes[std::size_t(a)]);
    d.put_real(percent_fields[a], s.scale_percents[std::size_t(a)]);
  }
  d.put_check(lock_box, s.lock_aspect_ratio);
}

// Action codes of the scaling tool: 1 loads, 2 resets its state, 3..5 a changed size, 6..8 a
// changed percentage, 9 saves. The values are written back even on failure, because a refusal
// resets them to the held extents.
ScaleResult scale(LibraryContext& c, int action) {
  ScaleValues v = values_of(c.state);
  const ScaleResult r = scale_library_object(tools_of(c).scale, c.object_path, c.state.mesh_type, action, v);
  keep_values(c.state, v);
  return r;
}

void open_scaling(LibraryContext& c) {
  if (!object_listed(c)) return;
  library_dialog.hide();
  kit::select_dialog(scale_dialog);
  // Loading sets each size to the object's extent, each percentage to 100 and clears the lock; the
  // fields are filled before the dialog is shown.
  const ScaleResult r = scale(c, 1);
  put_scale_values(c.state);
  const kit::DialogRef d{scale_dialog};
  d.show(dialog_x, dialog_y);
  if (!r.ok()) {
    // Only a damaged file gets a box; a type the tool does not take (nothing_loaded) just leaves
    // 6407 disabled.
    if (r.status == ScaleStatus::damaged)
      kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_object_file_text, scale_tool_title);
    d.set_field_state(6407, kit::fs_disabled);  // nothing loaded: only Cancel works
  } else {
    d.set_field_state(6407, kit::fs_enabled);
  }
}

void scale_field_changed(LibraryContext& c, int k) {
  const kit::DialogRef d{scale_dialog};
  kit::select_dialog(scale_dialog);
  LibraryDialogState& s = c.state;
  // The lock is read first so the coupling uses the box as it is now.
  s.lock_aspect_ratio = d.get_check(lock_box).value_or(0);
  // k 0..2 is a size field, 3..5 a percentage field; action 3 + k maps them to 3..5 and 6..8.
  // Example: operation 40 gives k = 4, field 6413, action 7, the y percentage.
  const int id = k < 3 ? size_fields[k] : percent_fields[k - 3];
  float& field = k < 3 ? s.scale_sizes[std::size_t(k)] : s.scale_percents[std::size_t(k - 3)];
  // An unreadable field keeps its held value, which equals the tool's last one, so the coupling
  // works with a factor of 1.
  if (const auto value = d.get_real(id)) field = float(*value);
  scale(c, 3 + k);
  put_scale_values(s);
}

void cancel_scaling(LibraryContext& c) {
  // Action 2 replaces the whole scale state, dropping the loaded object; a successful save ends
  // the same way.
  scale(c, 2);
  back_to_library(c, scale_dialog);
  show_library_preview(c, false);
}

void save_scaling(LibraryContext& c) {
  // Every refusal below leaves the dialog open.
  const ScaleResult r = scale(c, 9);
  if (!r.ok()) {
    switch (r.status) {
      case ScaleStatus::turned_blocks:
        // turned_blocks and outside_model_space have reset the values to the held extents at 100
        // %, so the fields are put again; too_large keeps the typed values.
        put_scale_values(c.state);  // the sizes the object keeps, not the refused ones
        kit::message_box(kit::bb_ok, kit::bi_exclamation, turned_blocks_text, scale_tool_title);
        return;
      case ScaleStatus::too_large:
        kit::message_box(kit::bb_ok, kit::bi_exclamation, too_many_nodes_text, scale_tool_title);
        return;
      case ScaleStatus::outside_model_space:
        put_scale_values(c.state);
        kit::message_box(kit::bb_ok, kit::bi_exclamation, scaled_outside_model_space_text, scale_tool_title);
        return;
      case ScaleStatus::write_failed:
        file_failure("The file could not be written:", r.file, scale_tool_title);
        return;
      default:
        return;  // nothing loaded: Save is disabled then
    }
  }
  // After a save the tool state is dropped and the preview is re-read from the rewritten file.
  cancel_scaling(c);
}

// ---- refinement and element deletion ---------------------------------------------------------------

struct MeshTool {
  // The tool's dialog id, the view mode after each of its steps and the mesh type the library
  // shows after a save.
  int dialog;
  core::ViewMode mode;
  int saved_type;
};
// A refined object is listed as type 5, one with deleted elements as type 8.
constexpr MeshTool refine_tool{rd::id, core::ViewMode::mesh_refinement, 5};
constexpr MeshTool delete_tool{dd::id, core::ViewMode::element_deletion, 8};

// The action is passed as the tool's own action enum: here 1 opens, 2 and 3 are steps, 4 saves and
// 5 closes. The mesh type is written back only when the tool reports success.
bool run_mesh_tool(LibraryContext& c, const MeshTool& t, int action, std::string_view new_path) {
  LibraryTools& tools = tools_of(c);
  std::int32_t type = c.state.mesh_type;
  bool ok = false;
  if (t.dialog == rd::id)
    ok = meshgen::refine_object_mesh(tools.refine, c.program, new_path, c.object_path, type,
                                     meshgen::RefineMeshAction(action));
  else
    ok = meshgen::run_delete_elements_dialog(tools.remove, c.program, new_path, c.object_path, type,
                                             meshgen::DeleteElementsAction(action));
  if (ok) c.state.mesh_type = type;
  return ok;
}

void open_mesh_tool(LibraryContext& c, const MeshTool& t) {
  if (!object_listed(c)) return;
  library_dialog.hide();
  kit::select_dialog(t.dialog);
  // The dialog is shown before the open action; its result is ignored and the view is redrawn in
  // the tool's mode.
  kit::DialogRef{t.dialog}.show(dialog_x, dialog_y);
  run_mesh_tool(c, t, 1, c.state.new_name);
  redraw(c, t.mode);
}

void mesh_tool_step(LibraryContext& c, const MeshTool& t, int action) {
  run_mesh_tool(c, t, action, {});
  redraw(c, t.mode);
}

void cancel_mesh_tool(LibraryContext& c, const MeshTool& t) {
  // Action 5 closes the tool; the preview is then re-read without fitting.
  run_mesh_tool(c, t, 5, {});
  back_to_library(c, t.dialog);
  show_library_preview(c, false);
}

// The base name of an object file: its name without the four-character extension.
std::string base_name(std::string_view object_path) {
  // Example: "Tool.mob" gives "Tool"; a name shorter than four characters is kept whole.
  std::string name = sysio::name_of(sysio::trim(object_path));
  return name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
}

void save_mesh_tool(LibraryContext& c, const MeshTool& t) {
  LibraryDialogState& s = c.state;
  // The first free numbered name, e.g. "Tool_1" when neither the list nor the folder holds it,
  // otherwise "Tool_2" and so on.
  const std::string name = generated_name(base_name(c.object_path), s.objects, s.category_folder);
  const std::string new_path = sysio::join(sysio::folder_of(c.object_path), name + ".mob");
  // A save that failed has said so; list and selection stay as they are.
  if (!run_mesh_tool(c, t, 4, new_path)) return;
  s.new_name = name;
  redraw(c, core::ViewMode::object_library);
  // Once saved, the tool is closed with action 5 and the new file becomes the current object,
  // listed in sorted order; p is its 1-based place in the list.
  run_mesh_tool(c, t, 5, {});
  kit::DialogRef{t.dialog}.hide();
  kit::select_dialog(1658);
  c.object_path = new_path;
  const int p = insert_library_name_sorted(s.objects, LibraryEntry{name, name + ".mob"});
  set_library_object_buttons(c, p);
  s.mesh_type = t.saved_type;
  show_library_mesh_type(c);
  library_dialog.show(dialog_x, dialog_y);
}

}  // namespace

// Only while the cooling dialog is shown and its object is complete is the cooling scene drawn;
// true tells that it was.
bool detail::repaint_tool_scene(LibraryContext& c) {
  if (!kit::DialogRef{cooling_dialog}.shown()) return false;
  const EditedLibraryObject& o = tools_of(c).cooling.object;
  if (!o.complete) return false;
  select_3d_view(c);
  show_cooling_scene(o, c.program);
  redraw(c, core::ViewMode::object_library);
  return true;
}

// Operations 28..57 left over from the object operations; any other code is ignored.
void detail::run_tool_operation(LibraryContext& c, int operation) {
  switch (operation) {
    case 28:
      open_cooling(c);
      return;
    case 29:
      cooling_step(c, CoolingToolAction::automatic);
      return;
    case 30:
      cooling_step(c, CoolingToolAction::manual);
      return;
    case 31:
      cooling_step(c, CoolingToolAction::remove);
      return;
    case 32:
      save_cooling(c);
      return;
    case 33:
      cancel_cooling(c);
      return;
    case 34:
      open_scaling(c);
      return;
    case 35:
      cancel_scaling(c);
      return;
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 41:
      // Operations 36..41 become field index k = 0..5.
      scale_field_changed(c, operation - 36);
      return;
    case 42:
      save_scaling(c);
      return;
    case 43:
      open_mesh_tool(c, refine_tool);
      return;
    case 44:
      mesh_tool_step(c, refine_tool, 3);
      return;
    case 45:
      cancel_mesh_tool(c, refine_tool);
      return;
    case 46:
      save_mesh_tool(c, refine_tool);
      return;
    case 47:
      // In refinement, operation 44 passes action 3 and 47 action 2.
      mesh_tool_step(c, refine_tool, 2);
      return;
    case 52:
      open_mesh_tool(c, delete_tool);
      return;
    case 53:
      mesh_tool_step(c, delete_tool, 3);
      return;
    case 54:
      cancel_mesh_tool(c, delete_tool);
      return;
    case 55:
      save_mesh_tool(c, delete_tool);
      return;
    // Operations 56 and 57 both pass action 2.
    case 56:
    case 57:
      mesh_tool_step(c, delete_tool, 2);
      return;
    default:
      return;
  }
}

}  // namespace library
