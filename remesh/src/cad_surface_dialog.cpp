// Dialog 112, the CAD surface meshing page. Every field call names dialog 112.
#include "remesh/cad_surface_dialog.hpp"

#include <optional>

#include "formats/library_object_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "meshgen/block_editor.hpp"
#include "meshgen/meshgen.hpp"
#include "remesh/remesher_run.hpp"
#include "remesh/stl_conversion.hpp"
#include "control_read_back.hpp"
#include "page_setup.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace remesh {

namespace {

namespace rc = formats::remesh_control;
using Action = CadSurfaceDialogAction;

using namespace detail;

// The one handle that every put, take and field-state call in this file goes through.
const kit::DialogRef page{cad_dialog_id};
// Shown under the internal title when dorvax3.dat cannot be read whole, or when the mesh a run
// produced cannot be drawn.
constexpr const char* damaged_text = "File is damaged or contain inappropriate data";

// The box-centre fields are free for a cylinder or a tube; a rectangular box is centred on the surface.
void centre_field_states(const CadSurfaceDialogState& s) {
  // put_values, take_values and show_surface each call this after changing the box choice, so the
  // field states always follow the held choice. Choice 1 disables the three fields, and any other
  // choice enables them.
  set_states(page, {6637, 6638, 6639}, s.box_choice == 1 ? kit::fs_disabled : kit::fs_enabled);
}

// Writes the held state onto the page. Counts go in as integers, angles and box pose as reals, and
// flags as checks. The three radio groups follow, and the centre fields' states are set last to
// match the box choice.
void put_values(const CadSurfaceDialogState& s) {
  const rc::Control& c = s.control;
  page.put_integer(1376, c.cell_count);
  page.put_integer(1382, c.generated_node_count);
  page.put_integer(1383, c.generated_element_count);
  page.put_integer(1370, c.repair_rounds);
  page.put_real(1377, c.edge_angle);
  page.put_real(1541, c.symmetry_angle);
  page.put_real(1544, c.tuning_angle);
  page.put_real(1390, c.box_rotation_z);
  page.put_real(1391, c.box_rotation_y);
  page.put_real(6085, c.box_rotation_x);
  page.put_real(6637, c.box_centre_x);
  page.put_real(6638, c.box_centre_y);
  page.put_real(6639, c.box_centre_z);
  page.put_check(1366, s.surface_loaded);
  page.put_check(1365, s.meshing_completed);
  page.put_check(1367, s.automatic_increase);
  page.put_check(1503, c.symmetry_xy);
  page.put_check(1504, c.symmetry_yz);
  page.put_check(1505, c.symmetry_zx);
  page.put_check(1534, c.angular_symmetry);
  // Only kinds 1 and 2 have a radio of their own. A held kind of 0 or 5, for example, is shown as
  // index 0, and the held value is left unchanged.
  page.put_radio_index(1482, s.surface_kind == 1 || s.surface_kind == 2 ? s.surface_kind : 0);
  page.put_radio_index(1388, s.display_choice);
  page.put_radio_index(1545, s.box_choice);
  centre_field_states(s);
}

// The reverse of put_values. Every take_ helper leaves the held value alone when its field yields
// nothing, so an empty or unreadable field keeps the last value.
void take_values(CadSurfaceDialogState& s) {
  kit::select_dialog(cad_dialog_id);
  rc::Control& c = s.control;
  take_integer(page, 1376, c.cell_count);
  take_integer(page, 1382, c.generated_node_count);
  take_integer(page, 1383, c.generated_element_count);
  take_integer(page, 1370, c.repair_rounds);
  take_real(page, 1377, c.edge_angle);
  take_real(page, 1541, c.symmetry_angle);
  take_real(page, 1544, c.tuning_angle);
  take_real(page, 1390, c.box_rotation_z);
  take_real(page, 1391, c.box_rotation_y);
  take_real(page, 6085, c.box_rotation_x);
  take_real(page, 6637, c.box_centre_x);
  take_real(page, 6638, c.box_centre_y);
  take_real(page, 6639, c.box_centre_z);
  take_check(page, 1366, s.surface_loaded);
  take_check(page, 1365, s.meshing_completed);
  take_check(page, 1367, s.automatic_increase);
  take_check(page, 1503, c.symmetry_xy);
  take_check(page, 1504, c.symmetry_yz);
  take_check(page, 1505, c.symmetry_zx);
  take_check(page, 1534, c.angular_symmetry);
  // Unlike the other two groups, this one takes whatever the group reports, 0 included.
  // load_surface then sees a kind that is neither 1 nor 2 and skips the file step.
  if (const auto k = page.get_radio(1482)) s.surface_kind = *k;
  // A group with no radio set keeps the held choice.
  if (const auto d = page.get_radio(1388); d && *d != 0) s.display_choice = *d;
  if (const auto b = page.get_radio(1545); b && *b != 0) s.box_choice = *b;
  centre_field_states(s);
}

// Puts back the defaults from cad_reset_control but carries the target path across. It disables
// the meshing fields until a surface is loaded, and leaves the surface-kind group open.
void reset(CadSurfaceContext& ctx) {
  CadSurfaceDialogState& s = ctx.dialog;
  const std::string target = s.control.target_path;
  s.control = cad_reset_control();
  s.control.target_path = target;
  s.shared_reserved = 0;
  s.display_choice = 1;
  s.box_choice = 1;
  s.automatic_increase = 0;
  s.surface_loaded = 0;
  s.meshing_completed = 0;
  s.save_failed = false;
  // show_surface re-enables most of these once a surface loads. generate_mesh opens 1389 and 1368
  // after a mesh is made.
  set_states(page, {1367, 6511, 1376, 1370, 1377, 1541, 1390, 1391, 6085, 1372, 1388, 1389, 1368}, kit::fs_disabled);
  set_states(page, {1482, 1507}, kit::fs_enabled);
  put_values(s);
}

void draw(CadSurfaceContext& ctx) {
  // Also records cad_surface as the view mode, which is the mode that a later repaint redraws.
  draw_picture(ctx.display, ctx.camera, ctx.view_mode, core::ViewMode::cad_surface);
}

// The working surface with the dialog's settings (action 10, and action 9 after its file step).
void show_surface(CadSurfaceContext& ctx, int action) {
  CadSurfaceDialogState& s = ctx.dialog;
  rc::Control& c = s.control;
  take_check(page, 6511, c.refinement_on);
  if (const auto b = page.get_radio(1545); b && *b != 0) s.box_choice = *b;
  // The radio is read again just before it is used, so the loader gets the latest box choice even
  // without a take action in between.
  c.box_type = box_type_of_choice(s.box_choice);
  take_check(page, 1503, c.symmetry_xy);
  take_check(page, 1504, c.symmetry_yz);
  take_check(page, 1505, c.symmetry_zx);

  open_picture_pane(ctx.window_pair);
  // Stays 0 while loading, so a repaint during or after a failed load draws nothing. It becomes 1
  // only once the surface is drawn.
  s.picture = 0;

  int show_box = 0;
  take_check(page, 6084, show_box);
  take_real(page, 1390, c.box_rotation_z);
  take_real(page, 1391, c.box_rotation_y);
  take_real(page, 6085, c.box_rotation_x);
  take_real(page, 6637, c.box_centre_x);
  take_real(page, 6638, c.box_centre_y);
  take_real(page, 6639, c.box_centre_z);

  LoadSurfaceRequest r = surface_request(c, action);
  r.surface_path = s.working_surface_path;
  r.caller = 1;
  r.show_bounding_volume = show_box;
  // The loader gets the conversion result that make_working_surface filled, or the empty one it
  // left for an MSH file.
  r.converted = &s.converted;
  load_triangle_surface(r, ViewState{&ctx.fit_view_request, &ctx.camera, &ctx.scene_capacity});
  s.surface_loaded = r.loaded;
  // The settled box type, centre and refinement values are held even when the load fails, so the
  // next request starts from them.
  take_settled_volume(r, c);
  c.refinement_shape = r.refinement_shape;
  c.refinement_radius = r.refinement_radius;
  // A tube too thin for the surface became a cylinder, and the radio says so.
  if (c.box_type == box_cylinder) s.box_choice = 2;
  // On a failed load the page and the loaded check are left as they were, and picture stays 0.
  if (s.surface_loaded != 1) return;

  // Only for a rectangular box did the loader compute the centre, so only then is it written back.
  // A cylinder or tube keeps the centre typed on the page.
  if (s.box_choice == 1) {
    page.put_real(6637, c.box_centre_x);
    page.put_real(6638, c.box_centre_y);
    page.put_real(6639, c.box_centre_z);
  }
  centre_field_states(s);
  draw(ctx);
  s.picture = 1;
  page.put_check(1366, 1);
  set_states(page, {1376, 1370, 1377, 1544, 1390, 1391, 6085, 1372, 1388}, kit::fs_enabled);
  // A freshly loaded surface is always shown with display choice 1, and the radio and the held
  // value are set together.
  page.put_radio(1388);
  s.display_choice = 1;
  set_states(page, {1545, 1546, 1547, 1367}, kit::fs_enabled);
}

// The surface file step of action 9; false when the action ends here.
bool make_working_surface(CadSurfaceContext& ctx) {
  CadSurfaceDialogState& s = ctx.dialog;
  const bool stl = s.surface_kind == 1;
  const std::optional<std::string> chosen =
      kit::choose_open_file(stl ? "STL surface|*.stl;*.STL|" : "MSH surface|*.msh;*.MSH|", "Load CAD surface",
                            s.chosen_surface_path, 1, kit::FolderRule::make_current);
  if (!chosen) return false;
  s.chosen_surface_path = std::string(sysio::trim_right(*chosen));
  const std::string& name = s.chosen_surface_path;
  // The case-sensitive test looks at the last four characters. For example, "part.stl" gives
  // ".stl" and passes, while "part.Stl" fails. A name shorter than four characters is compared
  // whole and always fails.
  const std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  if (stl ? (tail != ".stl" && tail != ".STL") : (tail != ".msh" && tail != ".MSH")) {
    warn(stl ? "File type must be *.stl" : "File type must be *.msh", cad_load_title);
    return false;
  }
  // The working surface goes in the object file's folder, or in the current folder when the object
  // path has no folder part.
  const std::string folder = sysio::folder_of(std::string(sysio::trim_right(ctx.object_path)));
  s.working_surface_path =
      folder.empty() ? std::string(working_surface_name) : sysio::join(folder, working_surface_name);
  // Cleared before conversion, so that nothing from an earlier STL outlives a failed or MSH load.
  s.converted = ConvertedSurface{};
  // A conversion result of 0 counts as success. Any other result ends the action without a box
  // from this function.
  if (stl) return convert_stl_to_surface_mesh(name, s.working_surface_path, &s.converted) == 0;
  // A triangle mesh is taken as it is; the working surface chosen itself needs no copy.
  const sysio::CopyResult copied = sysio::copy_file(name, s.working_surface_path);
  if (copied == sysio::CopyResult::Ok || copied == sysio::CopyResult::SameFile) return true;
  warn("The file " + name + " could not be copied to " + s.working_surface_path + ".", cad_load_title);
  return false;
}

void load_surface(CadSurfaceContext& ctx) {
  CadSurfaceDialogState& s = ctx.dialog;
  take_check(page, 6511, s.control.refinement_on);
  // Kinds other than 1 or 2 skip the file step and reload the working surface path that is already
  // held.
  if ((s.surface_kind == 1 || s.surface_kind == 2) && !make_working_surface(ctx)) return;
  show_surface(ctx, static_cast<int>(Action::load_surface));
}

// Draws the generated mesh; true when this call read and drew it.
bool show_mesh(CadSurfaceContext& ctx) {
  CadSurfaceDialogState& s = ctx.dialog;
  open_picture_pane(ctx.window_pair);
  s.picture = 0;
  s.control.selected_object = 1;
  int shown = 0;
  meshgen::show_generated_mesh(sysio::trim_right(ctx.object_path), shown, s.control.selected_object,
                               s.control.object_count, s.control.input_kind, ctx.scene_capacity);
  if (shown == 1) s.meshing_completed = 1;
  draw(ctx);
  if (shown == 1) s.picture = 2;
  return shown == 1;
}

// Turns the status_remesh value that read_back took into the box text. Any status outside 0 to 6
// returns null, which generate_mesh treats as a failed run with no box.
const char* remesher_message(int status) {
  switch (status) {
    case 0:
      return "All-hexahedral meshing has completed. Evaluate the mesh before proceeding.";
    case 1:
      return "Control file dorvax3.dat was damaged.";
    case 2:
      return "Triangular surface mesh *.tri.msh is damaged or contain inappropriate data.";
    case 3:
      return "Due to previous errors: This window needs to be closed and remeshing has to start over.";
    case 4:
      return "All vertices were not captured by a node.";
    case 5:
      return "Number of nodes exceeds allocation (contact software developer).";
    case 6:
      return "Maximum number of allowable elements in bounding box reached without satisfying geometry. Simplify "
             "surface geometry and retry meshing.";
    default:
      return nullptr;
  }
}

// Reads dorvax3.dat back into the held values; false (after the box) when it could not be read whole.
bool read_back(CadSurfaceDialogState& s) {
  // The read goes into a copy, so the held values change only through take_control_records, one
  // record at a time.
  rc::Control back = s.control;
  const formats::Outcome o = rc::read(rc::file_name, back, rc::Precision::single);
  // How far the read came: every record before the failing one was taken.
  const std::int64_t last_read = o ? rc::record_count : (o.status == formats::Status::missing ? 0 : o.line - 1);
  rc::Control& c = s.control;
  const rc::Control before = c;
  // false keeps the refinement radius and centres that show_surface settled.
  detail::take_control_records(c, s.shared_reserved, back, last_read, false);
  // Record 2's first item, the refinement radius and the centres are read and dropped.
  c.reserved_2 = before.reserved_2;
  // The box comes only after the partial take, so what was read is held even on failure. In that
  // case the control file is left in place.
  if (!o) {
    warn(damaged_text, cad_internal_title);
    return false;
  }
  // After a whole read the control file is deleted. A failed delete only warns, and the read still
  // counts as a success.
  if (const sysio::IoStatus del = sysio::remove_file(rc::file_name); !del) {
    warn("The file " + sysio::join(sysio::current_folder().string(), rc::file_name) + " could not be deleted.",
         cad_internal_title);
  }
  return true;
}

// The order matters: the mesh path checks, an encode to test the values, the write, setting the
// old mesh aside, the run, the read-back, the status, and the display. Every failure after the
// set-aside goes through give_back.
void generate_mesh(CadSurfaceContext& ctx) {
  CadSurfaceDialogState& s = ctx.dialog;
  rc::Control& c = s.control;
  c.box_type = box_type_of_choice(s.box_choice);
  // Cleared so that no status from an earlier run is held while this one is prepared.
  c.status_remesh = 0;

  const std::string object_path(sysio::trim_right(ctx.object_path));
  const std::optional<std::string> mesh_path = meshgen::companion_mesh_path(object_path);
  if (!mesh_path) {
    warn("The object file name must end in .mob:\r\n" + object_path, cad_generate_title);
    return;
  }
  if (!sysio::check_field_path(*mesh_path)) {
    warn("The path of the mesh is longer than 256 characters or cannot be stored:\r\n" + *mesh_path,
         cad_generate_title);
    return;
  }
  const std::string control_path = sysio::join(sysio::current_folder().string(), rc::file_name);
  const rc::Control out = control_to_write(s, *mesh_path);
  std::string bytes;
  // Encodes into a throwaway buffer only to find out whether every value fits, before any file is
  // touched.
  if (const formats::Outcome fits = rc::encode(out, bytes); !fits) {
    warn("The control file " + control_path + " was not written:\r\n" + fits.detail, cad_generate_title);
    return;
  }
  if (const formats::Outcome written = rc::write(rc::file_name, out); !written) {
    warn("The file " + control_path + " could not be written.\r\n" + written.detail, cad_generate_title);
    return;
  }
  // Held only after the control file was written, so a refused write keeps the earlier target.
  c.target_path = *mesh_path;

  // The counts and flags that belong to the mesh on show, for a run that does not replace it.
  const rc::Control shown_values = c;
  MeshAside aside;
  // If the old mesh cannot be moved aside, the control file just written is removed, so no run can
  // later pick it up.
  if (!set_mesh_aside(aside, *mesh_path)) {
    sysio::remove_file(rc::file_name);
    warn("The file " + *mesh_path + " could not be replaced.", cad_generate_title);
    return;
  }
  // Restores the previous mesh file. The counts and flags of the mesh on show come back only if a
  // mesh existed and was completed; otherwise the values read back stay.
  const auto give_back = [&] {
    restore_mesh(aside);
    if (aside.had_mesh && s.meshing_completed == 1) {
      c.generated_node_count = shown_values.generated_node_count;
      c.generated_element_count = shown_values.generated_element_count;
      c.edges_reproduced = shown_values.edges_reproduced;
      c.element_test_passed = shown_values.element_test_passed;
    }
  };

  kit::begin_busy_wait();
  // The tick callback keeps the busy display alive for as long as the remesher runs.
  const ProgramRun run = run_remesh_program(remesher_name, [] { kit::busy_wait_tick(); });
  kit::end_busy_wait();
  if (!run.ok()) {
    give_back();
    warn(remesh_program_failure_text("remesher", remesher_name, run), cad_generate_title);
    return;
  }
  if (!read_back(s)) return give_back();

  const int status = c.status_remesh;
  const char* text = remesher_message(status);
  // An unknown status gives the old mesh back without any box.
  if (!text) return give_back();
  kit::message_box(kit::bb_ok, status == 0 ? kit::bi_none : kit::bi_exclamation, text, cad_generate_title);
  // A nonzero known status shows its box with an exclamation icon, then restores the old mesh.
  if (status != 0) return give_back();
  // These two warnings do not stop the new mesh from being kept.
  if (c.edges_reproduced == 0) warn("All edges were not reproduced by element sides.", cad_generate_title);
  if (c.element_test_passed == 0) warn("The mesh did not pass the element condition test.", cad_generate_title);

  // Only a mesh this run wrote may be shown as its result.
  bool shown = false;
  // The file at the mesh path is the one this run wrote, since any earlier mesh was moved aside.
  if (sysio::is_file(*mesh_path)) {
    shown = show_mesh(ctx);
  } else {
    warn(meshgen::damaged_file_text, meshgen::mesh_file_title);
  }
  if (!shown) {
    give_back();
    warn(damaged_text, cad_internal_title);
    return;
  }
  // The old mesh is discarded only after the new one was drawn.
  keep_new_mesh(aside);
  page.put_check(1365, 1);
  page.set_field_state(1389, kit::fs_enabled);
  page.put_radio(1389);
  s.display_choice = 2;
  // Once a mesh exists, the surface-kind group and its neighbours are closed until a reset.
  set_states(page, {1371, 1482, 1507}, kit::fs_disabled);
  page.put_integer(1382, c.generated_node_count);
  page.put_integer(1383, c.generated_element_count);
  page.set_field_state(1368, kit::fs_enabled);
}

void save_object(CadSurfaceContext& ctx) {
  CadSurfaceDialogState& s = ctx.dialog;
  // Set before the write, so any early return leaves it true. It is cleared only after a
  // successful write.
  s.save_failed = true;
  const std::string object_path(sysio::trim_right(ctx.object_path));
  const formats::Outcome written = formats::library_object::write(object_path, cad_object(s));
  if (!written) {
    warn("The file " + object_path + " could not be written.\r\n" + written.detail, cad_dialog_caption);
    return;
  }
  s.save_failed = false;
}

// A repaint or resize: the picture on show again, from the kit's retained scene.
void redraw_retained(CadSurfaceContext& ctx) {
  // There is nothing to redraw while no picture is held or before the main window was first split.
  if (ctx.dialog.picture == 0 || ctx.window_pair[0] == 0) return;
  select_picture_pane(ctx.window_pair);
  draw(ctx);
}

}  // namespace

// The fields not set here keep whatever Control's own initialisation gives them.
rc::Control cad_reset_control() {
  rc::Control c;
  c.input_kind = 0;
  c.object_count = 1;
  c.selected_object = 1;
  c.transfer_method = 1;
  c.symmetry_angle = 45.0f;
  c.cell_count = 1000;
  c.edge_angle = 45.0f;
  c.repair_rounds = 3;
  c.repair_rounds_2 = 3;
  c.tuning_angle = 60.0f;
  c.reprojection_tolerance = 0.1f;
  return c;
}

rc::Control control_to_write(const CadSurfaceDialogState& s, const std::string& target_path) {
  rc::Control c = s.control;
  c.target_path = target_path;
  // The sign carries the automatic increase. For example, a cell count of 1000 is written as 1000
  // with automatic increase on, and as -1000 otherwise.
  c.cell_count = s.automatic_increase == 1 ? s.control.cell_count : -s.control.cell_count;
  c.reserved_2 = 0;
  // The six reserved items of records 15 and 16 all get the single value that take_control_records
  // kept.
  c.reserved_15a = c.reserved_15b = s.shared_reserved;
  c.reserved_16a = c.reserved_16b = c.reserved_16c = c.reserved_16d = s.shared_reserved;
  return c;
}

formats::library_object::LibraryObject cad_object(const CadSurfaceDialogState& s) {
  const rc::Control& c = s.control;
  formats::library_object::LibraryObject o;
  o.has_revision = true;
  o.revision = formats::library_object::current_revision;
  // The surface block carries the page state, and the cooling data is left empty.
  o.mesh_type = 2;
  // The cell count as the user set it: only the control file carries the sign of automatic increase.
  o.surface.counts = {c.cell_count, c.generated_node_count, c.generated_element_count};
  o.surface.state = {s.surface_loaded, s.meshing_completed};
  o.surface.edge_repair = {c.repair_rounds, c.repair_rounds_2};
  o.surface.result = {c.edges_reproduced, c.element_test_passed, s.display_choice};
  o.surface.symmetry = {s.box_choice, c.symmetry_xy, c.symmetry_yz, c.symmetry_zx, c.angular_symmetry};
  o.surface.symmetry_angle = static_cast<float>(c.symmetry_angle);
  o.surface.edge_angles = {static_cast<float>(c.edge_angle), static_cast<float>(c.tuning_angle)};
  o.cooling_nodes.create(0, 0);
  o.cooling_size = 0;
  return o;
}

void run_cad_surface_mesh_dialog(CadSurfaceContext& ctx, int action, int system_request) {
  // Only the two show actions look at the repaint request. Every other action ignores
  // system_request, and an unknown action does nothing.
  const bool repaint = system_request == cad_repaint_request;
  switch (static_cast<Action>(action)) {
    case Action::put:
      return put_values(ctx.dialog);
    case Action::take:
      return take_values(ctx.dialog);
    case Action::save_object:
      return save_object(ctx);
    case Action::generate_mesh:
      return generate_mesh(ctx);
    case Action::reset:
      return reset(ctx);
    case Action::load_surface:
      return load_surface(ctx);
    case Action::show_surface:
      // A repaint redraws the retained scene instead of loading the surface again.
      if (repaint) return redraw_retained(ctx);
      return show_surface(ctx, action);
    case Action::show_mesh:
      if (repaint) return redraw_retained(ctx);
      show_mesh(ctx);
      return;
    default:
      return;
  }
}

}  // namespace remesh
