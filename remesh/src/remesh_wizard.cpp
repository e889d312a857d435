// The remesh wizard's two pages. Every field call names dialog 113 or 116.
#include "remesh/remesh_wizard.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "meshgen/block_editor.hpp"
#include "remesh/remesher_run.hpp"
#include "remesh/surface_loading.hpp"
#include "remesh_steps/frame.hpp"
#include "control_read_back.hpp"
#include "page_setup.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace remesh {

namespace {

namespace rc = formats::remesh_control;
using Action = RemeshWizardAction;

using namespace detail;

const kit::DialogRef model_page{remesh_model_page};
const kit::DialogRef object_page{remesh_object_page};

void damaged() { warn(wizard_damaged_text, wizard_open_title); }

// The object spin takes 0 to the object count: the kit refuses a number typed beyond it (one box naming
// the field and the range, the field keeps its last accepted value) and stops the arrows there. Set
// whenever the count may have changed: the reset and every read of the control file.
void follow_object_count(const rc::Control& c) {
  model_page.set_edit_range(1531, 0.0, static_cast<double>(std::max(c.object_count, 0)));
}

remesh_steps::Program program_of(RemeshStep step) {
  using P = remesh_steps::Program;
  switch (step) {
    case RemeshStep::extract:
      return P::pelimo3;
    case RemeshStep::remesh:
      return P::dorvax3;
    case RemeshStep::assemble:
      return P::fendor3;
    case RemeshStep::renumber:
      return P::kestrun3;
    case RemeshStep::transfer:
      return P::wobrin3;
    case RemeshStep::contact:
      return P::sarnix3;
    case RemeshStep::boundary:
      return P::ulmeta3;
  }
  return P::pelimo3;
}

int& slot_of(RemeshStep step, rc::Control& c) { return remesh_steps::own_slot(c, program_of(step)); }

// --- the pages -------------------------------------------------------------------------------------

void put_model_page(const RemeshWizardState& s) {
  const rc::Control& c = s.control;
  const kit::DialogRef& p = model_page;
  p.put_integer(1476, c.cell_count);
  p.put_integer(1477, c.generated_node_count);
  p.put_integer(1478, c.generated_element_count);
  p.put_integer(1531, c.selected_object);
  p.put_integer(1471, c.repair_rounds);
  p.put_real(1479, c.edge_angle);
  p.put_real(1494, c.symmetry_angle);
  p.put_real(1502, c.tuning_angle);
  p.put_real(1462, c.box_rotation_z);
  p.put_real(1463, c.box_rotation_y);
  p.put_check(1458, s.surface_extracted);
  p.put_check(1459, s.automatic_increase);
  p.put_check(1461, s.remeshing_completed);
  p.put_check(1517, c.symmetry_xy);
  p.put_check(1518, c.symmetry_yz);
  p.put_check(1519, c.symmetry_zx);
  p.put_check(1520, c.angular_symmetry);
  p.put_string(1527, c.remeshed_objects);
  p.put_radio_index(1480, s.display_choice);
  p.put_radio_index(1495, s.box_choice);
}

void take_model_page(RemeshWizardState& s) {
  rc::Control& c = s.control;
  const kit::DialogRef& p = model_page;
  take_integer(p, 1476, c.cell_count);
  take_integer(p, 1477, c.generated_node_count);
  take_integer(p, 1478, c.generated_element_count);
  take_integer(p, 1531, c.selected_object);
  take_integer(p, 1471, c.repair_rounds);
  c.repair_rounds_2 = c.repair_rounds;
  take_real(p, 1479, c.edge_angle);
  take_real(p, 1494, c.symmetry_angle);
  take_real(p, 1502, c.tuning_angle);
  take_real(p, 1462, c.box_rotation_z);
  take_real(p, 1463, c.box_rotation_y);
  take_check(p, 1458, s.surface_extracted);
  take_check(p, 1459, s.automatic_increase);
  take_check(p, 1461, s.remeshing_completed);
  take_check(p, 1517, c.symmetry_xy);
  take_check(p, 1518, c.symmetry_yz);
  take_check(p, 1519, c.symmetry_zx);
  take_check(p, 1520, c.angular_symmetry);
  take_text(p, 1527, c.remeshed_objects);
  // A group with no radio set keeps the held choice.
  if (const auto d = p.get_radio(1480); d && *d != 0) s.display_choice = *d;
  if (const auto b = p.get_radio(1495); b && *b != 0) s.box_choice = *b;
}

void put_object_page(const RemeshWizardState& s) {
  const kit::DialogRef& p = object_page;
  p.put_real(1506, s.control.reprojection_tolerance);
  p.put_check(1487, s.transfer_completed);
  p.put_check(1483, s.neutral_available);
  p.put_check(1493, s.symmetry_assigned);
  p.put_check(1492, s.contact_ensured);
  p.put_check(1513, s.boundary_defined);
  p.put_check(1464, s.model_assembled);
  p.put_check(1533, s.numbering_performed);
  p.put_radio_index(1508, s.display_choice);
  p.put_radio_index(1514, s.control.transfer_method);
  if (s.model_assembled != 1) set_states(p, {1486, 1532, 1514, 1515}, kit::fs_disabled);
}

void take_object_page(RemeshWizardState& s) {
  const kit::DialogRef& p = object_page;
  take_real(p, 1506, s.control.reprojection_tolerance);
  take_check(p, 1487, s.transfer_completed);
  take_check(p, 1483, s.neutral_available);
  take_check(p, 1493, s.symmetry_assigned);
  take_check(p, 1492, s.contact_ensured);
  take_check(p, 1513, s.boundary_defined);
  take_check(p, 1464, s.model_assembled);
  take_check(p, 1533, s.numbering_performed);
  if (const auto d = p.get_radio(1508); d && *d != 0) s.display_choice = *d;
  if (const auto t = p.get_radio(1514); t && *t != 0) s.control.transfer_method = *t;
}

void reset(RemeshWizardState& s, const std::array<std::int32_t, 3>& case_symmetry) {
  const std::string target = s.control.target_path;
  s.control = wizard_reset_control();
  s.control.target_path = target;
  follow_object_count(s.control);
  // The planes start as the case has them, so that the remeshed model keeps its symmetry.
  s.control.symmetry_xy = case_symmetry[0] == 1 ? 1 : 0;
  s.control.symmetry_yz = case_symmetry[1] == 1 ? 1 : 0;
  s.control.symmetry_zx = case_symmetry[2] == 1 ? 1 : 0;
  s.shared_reserved = 0;
  s.display_choice = 1;
  s.box_choice = 1;
  s.automatic_increase = 0;
  s.surface_extracted = s.remeshing_completed = s.model_assembled = s.numbering_performed = 0;
  s.extracted_restart.clear();
  s.transfer_completed = s.neutral_available = s.contact_ensured = s.boundary_defined = s.symmetry_assigned = 0;
  set_states(model_page,
             {1476, 1531, 1471, 1459, 1479, 1494, 1502, 1462, 1463, 1456, 1529, 1480, 1481, 1495, 1496, 1497, 1466},
             kit::fs_disabled);
  // A new pass starts page 2 as the resource does; the steps of the last pass enabled these.
  set_states(object_page, {1490, 1491, 1506, 1512}, kit::fs_disabled);
  put_model_page(s);
}

// --- the drawing -----------------------------------------------------------------------------------

void draw(RemeshWizardContext& ctx) { draw_picture(ctx.display, ctx.camera, ctx.view_mode, core::ViewMode::remesh); }

// The surface of the selected object (or of the whole model) with the page's bounding-box values;
// true when this call read and drew it.
bool show_surface(RemeshWizardContext& ctx, int action) {
  RemeshWizardState& s = ctx.wizard;
  rc::Control& c = s.control;
  open_picture_pane(ctx.window_pair);
  s.picture = 0;

  LoadSurfaceRequest r = surface_request(c, action);
  r.surface_path = wizard_surface_path(s.restart_path, c.selected_object);
  // The refinement volume is not the wizard's: scratch values, dropped after the call. The box turns
  // about z and y only.
  r.refinement_on = 0;
  r.caller = 2;
  r.show_bounding_volume = 0;
  r.rotation_x = 0;
  s.surface_extracted = 0;
  load_triangle_surface(r, ViewState{&ctx.fit_view_request, &ctx.camera, &ctx.scene_capacity});
  s.surface_extracted = r.loaded;
  const int chosen_type = c.box_type;
  take_settled_volume(r, c);
  // A tube too thin for the surface became a cylinder: the radios say so, or the next remesh would
  // send the tube again.
  if (chosen_type == box_tube && c.box_type == box_cylinder) {
    s.box_choice = 2;
    model_page.put_radio(1496);
  }
  if (r.loaded != 1) return false;
  draw(ctx);
  s.picture = 1;
  return true;
}

// The generated mesh of the selected object, or the assembled mesh; true when this call drew it.
bool show_mesh(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  const rc::Control& c = s.control;
  open_picture_pane(ctx.window_pair);
  s.picture = 0;
  int shown = 0;
  meshgen::show_generated_mesh(s.restart_path, shown, c.selected_object, c.object_count, c.input_kind,
                               ctx.scene_capacity);
  if (shown != 1) return false;
  s.remeshing_completed = 1;
  draw(ctx);
  s.picture = 2;
  return true;
}

// A repaint or resize: the picture on show again, from the kit's retained scene.
void redraw_retained(RemeshWizardContext& ctx) {
  if (ctx.wizard.picture == 0 || ctx.window_pair[0] == 0) return;
  select_picture_pane(ctx.window_pair);
  draw(ctx);
}

// --- the control file ------------------------------------------------------------------------------

// Takes what a read of dorvax3.dat delivered: every record before the failing one.
void take_read_back(RemeshWizardState& s, const rc::Control& back, std::int64_t last_read) {
  detail::take_control_records(s.control, s.shared_reserved, back, last_read, true);
}

// Reads dorvax3.dat in the current folder into the held values; false (after the box) when it could
// not be read whole. The file stays.
bool read_control(RemeshWizardState& s) {
  rc::Control back = s.control;
  const formats::Outcome o = rc::read(rc::file_name, back, rc::Precision::single);
  const std::int64_t last_read = o ? rc::record_count : (o.status == formats::Status::missing ? 0 : o.line - 1);
  take_read_back(s, back, last_read);
  follow_object_count(s.control);
  if (!o) {
    damaged();
    return false;
  }
  return true;
}

// Writes dorvax3.dat; a value that does not fit, or a failed write, is refused with a box under the
// step's title and nothing is started.
bool write_control(const rc::Control& out, const char* title) {
  const std::string control_path = sysio::join(sysio::current_folder().string(), rc::file_name);
  std::string bytes;
  if (const formats::Outcome fits = rc::encode(out, bytes); !fits) {
    warn("The control file " + control_path + " was not written:\r\n" + fits.detail, title);
    return false;
  }
  if (const formats::Outcome written = rc::write(rc::file_name, out); !written) {
    warn("The file " + control_path + " could not be written.\r\n" + written.detail, title);
    return false;
  }
  return true;
}

struct StepPlan {
  RemeshStep step;
  bool read_first;
  bool clear_slot;
};

// Steps 1 to 6 of a step: read first, take the dialog values and name the target (`prepare`, which
// may refuse after its own box), clear the slot, write, run, read back. True when the read-back
// succeeded; show_step_status is then the caller's.
template <class Prepare>
bool run_step(RemeshWizardState& s, const StepPlan& plan, Prepare prepare) {
  const remesh_steps::Program program = program_of(plan.step);
  const char* title = remesh_steps::step_title(program);
  if (plan.read_first && !read_control(s)) return false;
  const std::optional<std::string> target = prepare(title);
  if (!target) return false;
  if (plan.clear_slot) slot_of(plan.step, s.control) = 0;
  rc::Control out = wizard_control_to_write(s, plan.read_first);
  out.target_path = *target;
  if (plan.step == RemeshStep::remesh && s.automatic_increase != 1) out.cell_count = -s.control.cell_count;
  if (!write_control(out, title)) return false;
  s.control.target_path = *target;

  kit::begin_busy_wait();
  const ProgramRun run = run_remesh_program(
      remesh_steps::program_name(program), [] { kit::busy_wait_tick(); }, [] { return kit::busy_wait_cancelled(); });
  kit::end_busy_wait();
  if (!run.ok()) {
    const char* what = plan.step == RemeshStep::remesh ? "remesher" : "step program";
    warn(remesh_program_failure_text(what, remesh_steps::program_name(program), run), title);
    return false;
  }
  return read_control(s);
}

// A step whose target is fixed and which takes `take` from its page after the first read.
template <class Take>
bool run_step_on(RemeshWizardState& s, const StepPlan& plan, const std::string& target, Take take) {
  return run_step(s, plan, [&](const char*) -> std::optional<std::string> {
    take();
    return target;
  });
}

// --- the steps -------------------------------------------------------------------------------------

// The page for the held selection: object 0 closes the meshing fields; object N opens them with its own
// cell count from the extraction's list.
void show_selection(RemeshWizardState& s) {
  rc::Control& c = s.control;
  const kit::DialogRef& p = model_page;
  if (c.selected_object == 0) {
    p.put_radio(1480);
    s.display_choice = 1;
    set_states(p, {1476, 1471, 1479, 1502, 1462, 1463, 1456, 1480, 1481, 1495, 1496, 1497, 1459, 1529},
               kit::fs_disabled);
    return;
  }
  set_states(p, {1476, 1471, 1479, 1502, 1462, 1463, 1456, 1480}, kit::fs_enabled);
  p.put_radio(1480);
  s.display_choice = 1;
  set_states(p, {1495, 1496, 1497, 1459}, kit::fs_enabled);
  p.put_check(1461, 0);
  p.put_integer(1477, 0);
  p.put_integer(1478, 0);
  c.cell_count = rc::object_list_entry(c.object_list_2, c.selected_object).value_or(1000);
  p.put_integer(1476, c.cell_count);
  const std::vector<bool> flags = rc::read_flag_list(c.remeshed_objects, c.object_count);
  const bool listed = c.selected_object < static_cast<int>(flags.size()) && flags[std::size_t(c.selected_object)];
  p.set_field_state(1529, listed ? kit::fs_enabled : kit::fs_disabled);
}

// After an extraction the page shows the object the extraction left selected (none), within the new
// count, with that object's own values: the object and the cell count of an earlier case would
// otherwise stay on show and go to the remesher.
void show_extracted_selection(RemeshWizardState& s) {
  rc::Control& c = s.control;
  c.selected_object = std::clamp(c.selected_object, 0, std::max(c.object_count, 0));
  model_page.put_integer(1531, c.selected_object);
  if (c.selected_object == 0) {
    c.cell_count = wizard_reset_control().cell_count;
    model_page.put_integer(1476, c.cell_count);
  }
  show_selection(s);
}

void load_restart(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  const std::optional<std::string> chosen = kit::choose_open_file(restart_chooser_filter, restart_chooser_title,
                                                                  s.restart_path, 1, kit::FolderRule::make_current);
  if (!chosen) return;
  s.restart_path = std::string(sysio::trim_right(*chosen));
  const std::string& name = s.restart_path;
  const std::string tail = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  if (tail != ".rst" && tail != ".RST") {
    warn("File type must be *.rst", restart_load_title);
    return;
  }
  if (!sysio::check_field_path(name)) {
    warn("The path of the restart file is longer than 256 characters or cannot be stored:\r\n" + name,
         restart_load_title);
    return;
  }
  // From here on the surfaces beside the restart may be another case's, until this extraction succeeds.
  s.extracted_restart.clear();
  if (!run_step_on(s, {RemeshStep::extract, false, true}, s.restart_path, [] {})) return;
  show_step_status(RemeshStep::extract, s.control);
  if (s.control.status_surface != 0) {
    s.surface_extracted = 0;
    model_page.put_check(1458, 0);
    return;
  }
  show_extracted_selection(s);
  if (!show_surface(ctx, static_cast<int>(Action::load_restart))) {
    model_page.put_check(1458, 0);
    damaged();
    return;
  }
  s.extracted_restart = s.restart_path;
  model_page.put_check(1458, 1);
  model_page.set_field_state(1531, kit::fs_enabled);
}

std::string object_mesh_path(const std::string& restart_path, int n) {
  return folder_part(restart_path) + "obj" + std::to_string(n) + ".gen";
}

void take_remesh_values(RemeshWizardState& s) {
  rc::Control& c = s.control;
  const kit::DialogRef& p = model_page;
  take_text(p, 1527, c.remeshed_objects);
  take_integer(p, 1476, c.cell_count);
  take_integer(p, 1531, c.selected_object);
  take_integer(p, 1471, c.repair_rounds);
  c.repair_rounds_2 = c.repair_rounds;
  take_real(p, 1479, c.edge_angle);
  take_real(p, 1502, c.tuning_angle);
  take_real(p, 1462, c.box_rotation_z);
  take_real(p, 1463, c.box_rotation_y);
  take_check(p, 1459, s.automatic_increase);
  take_check(p, 1517, c.symmetry_xy);
  take_check(p, 1518, c.symmetry_yz);
  take_check(p, 1519, c.symmetry_zx);
  if (const auto b = p.get_radio(1495); b && *b != 0) s.box_choice = *b;
  c.box_type = box_type_of_choice(s.box_choice);
}

void set_remeshed_flag(RemeshWizardState& s, int n, bool on) {
  rc::Control& c = s.control;
  std::vector<bool> flags = rc::read_flag_list(c.remeshed_objects, c.object_count);
  if (n >= 1 && n < static_cast<int>(flags.size())) flags[static_cast<std::size_t>(n)] = on;
  c.remeshed_objects = rc::join_flag_list(flags);
  model_page.put_string(1527, c.remeshed_objects);
}

// The remesher is given only an object of the last extraction of this restart: a surface file of an
// earlier extraction (another case's, or an object beyond the count) may still lie beside it. False
// after one box under the step's title.
bool object_to_remesh_exists(const RemeshWizardState& s, int n, const char* title) {
  const rc::Control& c = s.control;
  if (s.extracted_restart.empty() || s.extracted_restart != s.restart_path) {
    warn("The surfaces of " + s.restart_path +
             " have not been extracted.\r\nChoose \"Load and extract surface...\" first; nothing was remeshed.",
         title);
    return false;
  }
  if (n > c.object_count) {
    const int count = std::max(c.object_count, 0);
    warn("Object " + std::to_string(n) + " does not exist: the extracted model has " + std::to_string(count) +
             (count == 1 ? " object" : " objects") + ".\r\nSelect an object from 1 to " + std::to_string(count) +
             "; nothing was remeshed.",
         title);
    return false;
  }
  return true;
}

void remesh_object(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  rc::Control& c = s.control;
  // Object 0 has no mesh of its own to make.
  if (c.selected_object < 1) return;
  const char* title = remesh_steps::step_title(program_of(RemeshStep::remesh));
  if (!object_to_remesh_exists(s, c.selected_object, title)) return;
  const rc::Control before = c;
  MeshAside aside;
  bool aside_set = false;
  const auto prepare = [&](const char* title) -> std::optional<std::string> {
    // The object on the page against the count just read from the control file, before anything of the
    // page is taken.
    const int n = model_page.get_integer(1531).value_or(c.selected_object);
    if (n >= 1 && !object_to_remesh_exists(s, n, title)) return std::nullopt;
    take_remesh_values(s);
    if (c.selected_object < 1) return std::nullopt;
    const std::string target = object_mesh_path(s.restart_path, c.selected_object);
    if (!sysio::check_field_path(target)) {
      warn("The path of the mesh is longer than 256 characters or cannot be stored:\r\n" + target, title);
      return std::nullopt;
    }
    if (!set_mesh_aside(aside, target)) {
      warn("The file " + target + " could not be replaced.", title);
      return std::nullopt;
    }
    aside_set = true;
    return target;
  };
  // What a run that leaves nothing new gives back: the previous mesh (or none), and the counts and
  // flags of the mesh on show.
  const auto give_back = [&] {
    if (aside_set) restore_mesh(aside);
    c.generated_node_count = before.generated_node_count;
    c.generated_element_count = before.generated_element_count;
    c.edges_reproduced = before.edges_reproduced;
    c.element_test_passed = before.element_test_passed;
    c.remeshed_objects = before.remeshed_objects;
  };
  if (!run_step(s, {RemeshStep::remesh, true, true}, prepare)) return give_back();
  show_step_status(RemeshStep::remesh, c);
  if (c.status_remesh != 0) return give_back();
  if (!show_mesh(ctx)) {
    give_back();
    damaged();
    return;
  }
  keep_new_mesh(aside);
  model_page.put_integer(1476, c.cell_count);
  model_page.put_check(1461, 1);
  model_page.set_field_state(1481, kit::fs_enabled);
  model_page.put_radio(1481);
  s.display_choice = 2;
  model_page.set_field_state(1452, kit::fs_disabled);
  model_page.put_integer(1477, c.generated_node_count);
  model_page.put_integer(1478, c.generated_element_count);
  model_page.set_field_state(1529, kit::fs_enabled);
  model_page.set_field_state(1466, kit::fs_enabled);
  set_remeshed_flag(s, c.selected_object, true);
}

void assemble(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  if (!run_step_on(s, {RemeshStep::assemble, false, true}, s.restart_path, [] {})) return;
  show_step_status(RemeshStep::assemble, s.control);
  if (s.control.status_assemble != 0) return;
  s.model_assembled = 1;
  object_page.put_check(1464, 1);
  s.control.selected_object = 0;
  object_page.set_field_state(1532, kit::fs_enabled);
  object_page.put_radio(1509);
  s.display_choice = 2;
}

std::string with_gen(const std::string& path) {
  return path.size() >= 3 ? path.substr(0, path.size() - 3) + "gen" : std::string("gen");
}

void renumber(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  if (!run_step_on(s, {RemeshStep::renumber, true, false}, with_gen(s.restart_path), [] {})) return;
  show_step_status(RemeshStep::renumber, s.control);
  if (s.control.status_renumber != 0) return;
  s.numbering_performed = 1;
  object_page.put_check(1533, 1);
  set_states(object_page, {1486, 1514, 1515}, kit::fs_enabled);
}

void transfer(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  const auto take = [&s] {
    if (const auto t = object_page.get_radio(1514); t && *t != 0) s.control.transfer_method = *t;
  };
  if (!run_step_on(s, {RemeshStep::transfer, true, false}, s.restart_path, take)) return;
  show_step_status(RemeshStep::transfer, s.control);
  if (s.control.status_transfer != 0) return;
  s.transfer_completed = 1;
  s.neutral_available = 1;
  object_page.put_check(1487, 1);
  object_page.put_check(1483, 1);
  set_states(object_page, {1506, 1491}, kit::fs_enabled);
}

void contact(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  const auto take = [&s] { take_real(object_page, 1506, s.control.reprojection_tolerance); };
  if (!run_step_on(s, {RemeshStep::contact, true, true}, s.restart_path, take)) return;
  show_step_status(RemeshStep::contact, s.control);
  if (s.control.status_contact != 0) return;
  s.contact_ensured = 1;
  object_page.put_check(1492, 1);
  object_page.set_field_state(1490, kit::fs_enabled);
}

void boundary(RemeshWizardContext& ctx) {
  RemeshWizardState& s = ctx.wizard;
  // The planes the step is asked to code, as they stand before it runs.
  const rc::Control& c = s.control;
  const bool no_plane = c.symmetry_xy != 1 && c.symmetry_yz != 1 && c.symmetry_zx != 1 && c.angular_symmetry != 1;
  if (!run_step_on(s, {RemeshStep::boundary, true, true}, s.restart_path, [] {})) return;
  show_step_status(RemeshStep::boundary, s.control);
  const int status = s.control.status_boundary;
  if (status != 0 && status != 5) return;
  s.boundary_defined = 1;
  s.symmetry_assigned = status == 0 ? 1 : 0;
  object_page.put_check(1493, s.symmetry_assigned);
  object_page.put_check(1513, 1);
  // Status 5: no node got a code. A model without any symmetry plane has none to get, and can finish.
  if (status == 0 || no_plane) object_page.set_field_state(1512, kit::fs_enabled);
}

void select_object(RemeshWizardState& s) {
  rc::Control& c = s.control;
  const kit::DialogRef& p = model_page;
  take_integer(p, 1531, c.selected_object);
  // Typing and the arrows stay within 0..object count (the spin's range follows the count); a number
  // outside it was put before the count changed, and the nearest object is then selected in full, so
  // that the page never pictures one object with another's values.
  const int within = std::clamp(c.selected_object, 0, std::max(c.object_count, 0));
  if (within != c.selected_object) {
    c.selected_object = within;
    p.put_integer(1531, within);
  }
  show_selection(s);
}

void remove_object(RemeshWizardState& s) {
  if (s.control.selected_object < 1) return;
  set_remeshed_flag(s, s.control.selected_object, false);
}

}  // namespace

rc::Control wizard_reset_control() {
  rc::Control c;
  c.input_kind = 1;
  c.object_count = 0;
  c.selected_object = 0;
  c.transfer_method = 1;
  c.symmetry_angle = 45.0f;
  c.box_type = box_rectangular;
  c.cell_count = 1000;
  c.edge_angle = 45.0f;
  c.repair_rounds = 3;
  c.repair_rounds_2 = 3;
  c.tuning_angle = 60.0f;
  c.reprojection_tolerance = 0.01f;
  c.object_list_1 = c.object_list_2 = c.remeshed_objects = "none";
  return c;
}

rc::Control wizard_control_to_write(const RemeshWizardState& s, bool read_first) {
  rc::Control c = s.control;
  c.reserved_2 = 0;
  c.reserved_15a = c.reserved_15b = s.shared_reserved;
  c.reserved_16a = c.reserved_16b = c.reserved_16c = c.reserved_16d = s.shared_reserved;
  if (!read_first) {
    c.reserved_3 = 0;
    c.refinement_on = 0;
    c.refinement_shape = 0;
    c.refinement_radius = 0;
  }
  return c;
}

std::string folder_part(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string wizard_surface_path(const std::string& restart_path, int selected_object) {
  return folder_part(restart_path) + (selected_object == 0 ? std::string("fem3_srf.tri.msh")
                                                           : "obj" + std::to_string(selected_object) + "_srf.tri.msh");
}

int step_slot(RemeshStep step, const rc::Control& c) {
  rc::Control copy = c;
  return slot_of(step, copy);
}

void show_step_status(RemeshStep step, const rc::Control& read_back) {
  const remesh_steps::Program program = program_of(step);
  const char* title = remesh_steps::step_title(program);
  const int code = step_slot(step, read_back);
  for (const remesh_steps::StatusMessage& m : remesh_steps::step_status_messages(program, code))
    kit::message_box(kit::bb_ok, m.exclamation ? kit::bi_exclamation : kit::bi_none, m.text, title);
  if (step == RemeshStep::remesh && code == 0) {
    if (read_back.edges_reproduced == 0) warn("All edges were not reproduced by element sides.", title);
    if (read_back.element_test_passed == 0) warn("The mesh did not pass the element condition test.", title);
  }
}

void run_remesh_wizard(RemeshWizardContext& ctx, int action, int system_request) {
  const bool repaint = system_request == remesh_repaint_request;
  RemeshWizardState& s = ctx.wizard;
  switch (static_cast<Action>(action)) {
    case Action::put_model_page:
      return put_model_page(s);
    case Action::take_model_page:
      return take_model_page(s);
    case Action::remesh_object:
      return remesh_object(ctx);
    case Action::reset:
      return reset(s, ctx.case_symmetry);
    case Action::load_restart:
      return load_restart(ctx);
    case Action::show_surface:
    case Action::show_surface_from_object_page:
      if (repaint) return redraw_retained(ctx);
      show_surface(ctx, action);
      return;
    case Action::show_mesh:
    case Action::show_mesh_from_object_page:
      if (repaint) return redraw_retained(ctx);
      show_mesh(ctx);
      return;
    case Action::put_object_page:
      return put_object_page(s);
    case Action::take_object_page:
      return take_object_page(s);
    case Action::renumber:
      return renumber(ctx);
    case Action::transfer:
      return transfer(ctx);
    case Action::boundary:
      return boundary(ctx);
    case Action::contact:
      return contact(ctx);
    case Action::assemble:
      return assemble(ctx);
    case Action::select_object:
      return select_object(s);
    case Action::remove_object:
      return remove_object(s);
  }
}

}  // namespace remesh
