// Opening a result file, the mesh view of the loaded step and the rebuild of the main view.
#include "results/main_view.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <span>
#include <utility>
#include <vector>

#include "casefiles/input_object_values.hpp"
#include "formats/neutral_result_file.hpp"
#include "formats/result_step_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "core/result_step_layout.hpp"
#include "results/field_selection.hpp"
#include "results/result_scene.hpp"
#include "results/result_step_read.hpp"
#include "view/camera.hpp"
#include "view/legend.hpp"
#include "view/mesh_display.hpp"

namespace results {

namespace {

constexpr int progress_dialog = 102, progress_bar = 1078;

// Only spaces are stripped, not tabs, so "  run.neu " becomes "run.neu"; an empty or all-space
// string gives an empty result.
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The suffix test is case-sensitive, which is why callers test the lower- and upper-case ending
// separately; ".Neu" matches neither.
bool ends_with(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// A pane id of 0 or less, as before the main window is split, gives a default-constructed target
// instead of a pane.
kit::Target pane(int id) { return id > 0 ? kit::Target{kit::Target::pane, id, 0} : kit::Target{}; }

// panes[1] is the legend pane; clearing it removes the legend of an earlier field view.
void clear_legend_pane(const MainViewContext& c) {
  kit::select_target(pane(c.panes[1]));
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
}

// A panes[0] of 0 means the window has not been split yet, so the split runs once and later calls
// keep the same panes.
void split_if_needed(MainViewContext& c) {
  if (c.panes[0] == 0) c.panes = kit::split_main_window(90);
}

void select_view_pane(const MainViewContext& c) {
  kit::select_gl_target(pane(c.panes[0]));
  kit::set_area(0, 0, 1, 1);
}

// The scene is opened at the size computed for this step and display before the mesh is built into
// it.
void build_mesh_scene(MainViewContext& c) {
  view::open_mesh_display_scene(view::mesh_display_scene_size(c.step, c.display), c.scene_capacity);
  view::build_model_mesh_display(c.step, c.display, c.distance_node_1, c.distance_node_2);
}

void lights_and_redraw(MainViewContext& c) {
  kit::set_lights(c.display.light_1, c.display.light_2);
  view::redraw_view(c.camera, c.display);
}

// node_coords holds x, y, z triples, and the loop stops at the node count or at the end of the
// coordinates, whichever comes first. With node_count 3 and six coordinates, the third node stays
// at 0, 0, 0. The camera is reset before it is fitted.
void fit_to_step(MainViewContext& c) {
  const core::ResultStepFields& s = c.step;
  const std::size_t n = std::size_t(std::max(s.node_count, 0));
  std::vector<float> x(n), y(n), z(n);
  for (std::size_t k = 0; k < n && 3 * k + 2 < s.node_coords.size(); ++k) {
    x[k] = s.node_coords.data()[3 * k];
    y[k] = s.node_coords.data()[3 * k + 1];
    z[k] = s.node_coords.data()[3 * k + 2];
  }
  view::reset_camera_parameters(c.camera);
  view::fit_view_to_nodes(c.camera, x, y, z);
}

// The header's node count, which decides the progress dialog. A file that cannot be opened or is too
// short for its header fails here; a header whose blocks do not fit the file is left to the body read,
// which reports it.
enum class Head { read, failed, body_fails };

// A neutral file needs only its head. For a step file, a failed header read still counts as
// body_fails when the file is at least 8 bytes per header record long, so the body read gives the
// message. nodes is changed only by a successful read.
Head header_nodes(const std::string& path, int kind, int& nodes) {
  if (kind == core::result_file_neutral) {
    std::string title;
    std::int32_t nn = 0, ne = 0;
    if (!formats::neutral_result_file::read_head(path, title, nn, ne)) return Head::failed;
    nodes = nn;
    return Head::read;
  }
  formats::result_step_file::Header h;
  if (formats::result_step_file::read_header(path, h)) {
    nodes = h.node_count();
    return Head::read;
  }
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec || size < 8u * std::uintmax_t(core::step_header_records) ? Head::failed : Head::body_fails;
}

// Menu items a loaded step enables, in the order opening a file enables them.
constexpr int opened_items[] = {40030, 40007, 40008, 40009, 40013, 40015, 40084, 40068, 40069, 40003,
                                6268,  6801,  40004, 40024, 6378,  6379,  6268,  6266,  6637,  6650};

// Nothing is drawn without colour scales; otherwise the legend pane shows the field's name and
// unit with both the colour range and the data range.
void draw_legend(const MainViewContext& c) {
  if (!c.colour_scales) return;
  kit::select_target(pane(c.panes[1]));
  kit::set_area(0, 0, 1, 1);
  const core::ResultFieldSelection& f = c.field;
  view::draw_colour_legend(*c.colour_scales, f.legend_name, f.legend_unit, c.display.colour_scheme, f.temperature_kind,
                           f.melting_marking, c.display.colour_max, f.data_max, c.display.colour_min, f.data_min);
}

// Opens the scene with the result capacities and builds the result scene; false (nothing opened, a
// box) when the scene would not fit the kit's memory budget.
bool build_result_scene(MainViewContext& c) {
  // Without colour scales this returns false and shows no box.
  if (!c.colour_scales) return false;
  const ResultSceneSize size = result_scene_size(c.step, c.display);
  if (!kit::scene_within_budget(size.vertices, size.facets)) {
    // The box title is the menu text of the selected command, or Results when the command is
    // unknown.
    const FieldCommand* command = find_field_command(c.field.command);
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "The result scene is too large to be shown: " + std::to_string(size.vertices) + " vertices and " +
                         std::to_string(size.facets) + " facets.",
                     command ? command->menu_text : "Results");
    return false;
  }
  c.scene_capacity = view::mesh_scene_capacity({size.vertices, size.facets, size.materials});
  const ResultSceneInput in{c.step,
                            c.display,
                            c.field,
                            *c.colour_scales,
                            c.display.colour_min,
                            c.display.colour_max,
                            c.distance_node_1,
                            c.distance_node_2};
  // A kept scene is updated in place when update_result_scene accepts it; otherwise a new scene is
  // opened at the computed size and drawn, with kept_scene handed to the draw.
  if (c.kept_scene && update_result_scene(in, *c.kept_scene)) return true;
  kit::open_scene(size.vertices, size.facets, size.materials);
  draw_result_scene(in, c.kept_scene);
  return true;
}

// Every object and tool becomes visible, and the field command is cleared so that the next open
// builds the mesh view itself.
void reset_visibility(MainViewContext& c) {
  const int objects = std::max(c.step.object_count, 0), tools = std::max(c.step.tool_count, 0);
  c.display.visible_objects = core::OneBased<int, 1>::filled({objects}, 1);
  c.display.visible_tools = core::OneBased<int, 1>::filled({tools}, 1);
  c.field.command = 0;
}

// The last read failed with no step loaded: the main area cleared, and the box.
void no_data_available() {
  // The default target is the whole main area rather than a pane.
  kit::select_target(kit::Target{});
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
  kit::message_box(kit::bb_ok, kit::bi_none, "No data available", "An error occured");
}

}  // namespace

// Only the four listed endings decide the kind; any other ending keeps current. For example, "
// model.NEU" trims to model.NEU and gives the neutral kind.
int result_file_kind_of(const std::string& path, int current) {
  const std::string p = trimmed(path);
  if (ends_with(p, ".r3d") || ends_with(p, ".R3D")) return core::result_file_step;
  if (ends_with(p, ".neu") || ends_with(p, ".NEU")) return core::result_file_neutral;
  return current;
}

std::string result_window_title(const std::string& result_path) { return "KALVEN(R) 3D - " + trimmed(result_path); }

// An ask of 1 asks for a neutral file with a dialog; any other value reopens result_path with the
// kind its ending gives. Asks of 1 and 2 also reset visibility and refit the camera.
void open_result_file(MainViewContext& c, int ask) {
  std::string path;
  int kind = c.step.file_kind;
  if (ask == 1) {
    std::string initial = trimmed(c.result_path);
    if (initial.empty()) {
      // With no previous result, the dialog starts in the folder of data_path, up to and including
      // its last slash; without a slash it starts from an empty path.
      const auto slash = c.data_path.find_last_of('/');
      initial = slash == std::string::npos ? std::string() : c.data_path.substr(0, slash + 1);
    }
    const auto chosen = kit::choose_open_file("Neutral files|*.neu;*.NEU|", "Open result file", initial, 1,
                                              kit::FolderRule::make_current);
    if (!chosen) return;
    path = trimmed(*chosen);
    // The ending is checked again after the dialog, and any name other than .neu or .NEU is
    // refused before reading.
    if (!ends_with(path, ".neu") && !ends_with(path, ".NEU")) {
      kit::message_box(kit::bb_ok, kit::bi_exclamation, "File type must be *.neu", "Open result file...");
      return;
    }
    kind = core::result_file_neutral;
  } else {
    path = trimmed(c.result_path);
    kind = result_file_kind_of(path, kind);
  }

  // Nothing of the loaded step changes until the new one has been checked whole.
  const bool loaded = c.step.node_coords.exists();
  int nodes = 0;
  const Head head = header_nodes(path, kind, nodes);
  // A bad header leaves the loaded step as it was. Only when no step was loaded does result_view
  // become -1, so later view commands show No data available.
  if (head == Head::failed) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, "Open result file...");
    if (!loaded) c.result_view = -1;
    return;
  }
  StepProgress progress;
  // The dialog is shown for large step files and for every neutral file. When the header gave
  // body_fails, nodes stays 0, so a step file then shows no dialog.
  progress.shown = nodes > progress_threshold || kind == core::result_file_neutral;
  if (progress.shown) {
    const kit::DialogRef d{progress_dialog};
    d.show();
    progress.put(0);
  }
  // The readers check the whole file before they change the step.
  StepProgress* bar = progress.shown ? &progress : nullptr;
  // Both readers return 1 on success; the step reader gets the progress pointer only when the
  // dialog is shown.
  const int status = kind == core::result_file_neutral ? read_neutral_result_file(path, c.step, &progress)
                                                       : read_result_step_file(path, c.step, progress_threshold, bar, c.step_buffers);
  if (status != 1) {
    if (progress.shown) kit::DialogRef{progress_dialog}.hide();
    // A read that ran out of memory while storing the step leaves none.
    if (!loaded || !c.step.node_coords.exists()) c.result_view = -1;
    return;
  }

  // The state switches to the new file only after a successful read.
  c.step.file_kind = kind;
  c.result_path = path;
  c.display.max_melting_point_on = true;
  c.field.melting_marking = 1;
  c.view_mode = core::ViewMode::main_view;
  c.curve_panel_on = false;
  c.title = result_window_title(path);
  kit::set_title(c.title);
  c.display.automatic_style = true;
  c.display.render_style = core::RenderStyle::unlit;
  c.result_view = 1;
  // The display values are recreated at the new node count, so an earlier distribution does not
  // carry over.
  c.field.display_values.create({std::max(c.step.node_count, 0)});

  casefiles::read_input_object_values(path, c.step.object_count, c.step.object_kinds);
  for (int id : opened_items) kit::set_menu_enabled(id, true);
  // A value of -1 makes the next rebuild_main_view skip its rebuild once and set scene_kind to 0.
  c.scene_kind = -1;

  const bool new_view = ask == 1 || ask == 2;
  // The visibility arrays are reused only when their lengths still match the new step's object and
  // tool counts.
  const bool same_extents = c.display.visible_objects.exists() && c.display.visible_tools.exists() &&
                            c.display.visible_objects.count() == c.step.object_count &&
                            c.display.visible_tools.count() == c.step.tool_count;
  bool build = true;
  // New views and changed counts reset visibility, which also clears the field command, so the
  // mesh is built.
  if (new_view || !same_extents)
    reset_visibility(c);
  else if (c.field.command != 0)
    build = false;  // the caller shows the distribution again on the new step
  if (build) {
    if (c.panes[0] > 0)
      clear_legend_pane(c);
    else
      split_if_needed(c);
    select_view_pane(c);
    kit::set_status_text(mouse_help_text);
    build_mesh_scene(c);
  }
  progress.put(95);
  if (new_view) {
    fit_to_step(c);
    kit::set_lights(c.display.light_1, c.display.light_2);
  }
  if (progress.shown) {
    progress.put(100);
    kit::DialogRef{progress_dialog}.hide();
  }
  // When a distribution stays selected on a reopened file, the redraw is left to the caller that
  // shows it again.
  if (new_view || c.field.command == 0) view::redraw_view(c.camera, c.display);
}

void show_mesh_view(MainViewContext& c) {
  // Only an automatic style is changed; a style the user chose stays.
  if (c.display.automatic_style) c.display.render_style = core::RenderStyle::unlit;
  c.field.temperature_kind = 0;
  c.scene_kind = 0;
  c.curve_panel_on = false;
  c.view_mode = core::ViewMode::main_view;
  // The mode is switched before this check, so with no data the view still becomes the main view,
  // with a cleared area and a box.
  if (c.result_view == -1) return no_data_available();
  c.result_view = 1;
  enable_result_view_items();
  if (c.panes[0] > 0) clear_legend_pane(c);
  // This menu item is disabled in the mesh view and enabled again by show_result_field_view.
  kit::set_menu_enabled(40023, false);
  kit::DialogRef{101}.set_field_state(1035, kit::fs_enabled);
  split_if_needed(c);
  select_view_pane(c);
  kit::select_target(pane(c.panes[0]));
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
  build_mesh_scene(c);
  lights_and_redraw(c);
  kit::set_status_text(mouse_help_text);
  c.title = result_window_title(c.result_path);
  kit::set_title(c.title);
  c.field.legend_code = 3;
}

void show_result_field_view(MainViewContext& c) {
  if (c.display.automatic_style) c.display.render_style = core::RenderStyle::flat;
  // A result_view of 0 means no view has been shown for this step yet, so the camera is fitted
  // once and a pending fit request is cleared. The fit runs before the no-data check.
  if (c.result_view == 0) {
    fit_to_step(c);
    if (c.fit_view_request) *c.fit_view_request = false;
  }
  c.curve_panel_on = false;
  c.scene_kind = 1;
  c.view_mode = core::ViewMode::main_view;
  if (c.result_view == -1) return no_data_available();
  c.result_view = 1;
  enable_result_view_items();
  split_if_needed(c);
  kit::set_menu_enabled(40023, true);

  core::ResultFieldSelection& f = c.field;
  f.temperature_kind = 0;
  // temperature_kind is zeroed first so that only temperature rows set it; an unknown command
  // leaves the display values and the legend as they were.
  select_result_field(f.command, c.step, f);

  // Data range with strict comparisons from -1e9 and +1e9: with no nodes they stay there.
  float high = -1.0e9f, low = 1.0e9f;
  // The range covers only the nodes that both the step and the display array hold.
  const int nn = std::min(std::max(c.step.node_count, 0), f.display_values.exists() ? f.display_values.extent(1) : 0);
  for (int n = 1; n <= nn; ++n) {
    const float v = f.display_values(n);
    if (v > high) high = v;
    if (v < low) low = v;
  }
  f.data_max = high;
  f.data_min = low;
  core::DisplayOptions& d = c.display;
  // Mode 1 takes the colour range from the data and stores it as the full range: values from 20 to
  // 850 give colour_min 20 and colour_max 850. Other modes keep the range already set.
  if (c.colour_scale_mode == 1) {
    d.colour_min = low;
    d.colour_max = high;
    f.full_range_min = low;
    f.full_range_max = high;
  }

  // Temperatures: the melting point may lower the top of the scale; the bottom is the room.
  if (f.temperature_kind > 0) {
    core::ResultStepFields& s = c.step;
    if (d.max_melting_point_on && c.step.file_kind == core::result_file_neutral) {
      std::int32_t found = 0;
      float largest = 0.0f;
      // There is one melting point per object; entries missing before the read are set to 1500.
      if (!s.melting_point.exists() || s.melting_point.extent(1) < s.object_count)
        s.melting_point.resize(std::max(s.object_count, 0), 1500.0f);
      casefiles::read_input_object_parameters(c.result_path, found, s.object_count, s.melting_point, largest);
      // When the parameters are not found, melting marking stays off until the next open turns it
      // on again.
      if (found != 1) {
        d.max_melting_point_on = false;
        f.melting_marking = 0;
      } else {
        s.melting_point_max = largest;
        // The top of the scale drops to the largest melting point only when that point is above 20
        // and below the current top: 1450 under a top of 1600 gives 1450, while 1700 keeps 1600.
        if (largest > 20.0f && largest < d.colour_max) d.colour_max = largest;
      }
    } else if (d.max_melting_point_on && c.step.file_kind == core::result_file_step) {
      if (s.melting_point_max > s.room_temperature && s.melting_point_max < d.colour_max)
        d.colour_max = s.melting_point_max;
    }
    // The bottom of the scale is 20 for neutral files, which set room_temperature to 20, and the
    // stored room temperature for step files.
    if (c.step.file_kind == core::result_file_neutral) d.colour_min = 20.0f;
    if (c.step.file_kind == core::result_file_step) d.colour_min = s.room_temperature;
  }

  // The legend is drawn once the range is final and before the view pane is selected for the
  // scene.
  draw_legend(c);
  select_view_pane(c);
  kit::select_target(pane(c.panes[0]));
  kit::set_area(0, 0, 1, 1);
  // A scene too large to build leaves the view undrawn, but the title is still set.
  if (build_result_scene(c)) {
    kit::set_lights(c.display.light_1, c.display.light_2);
    kit::clear_area();
    view::redraw_view(c.camera, c.display);
  }
  c.title = result_window_title(c.result_path);
  kit::set_title(c.title);
}

void rebuild_main_view(MainViewContext& c) {
  // The legend is redrawn only for a field view that is shown.
  if (c.legend && c.result_view == 1 && c.scene_kind == 1) draw_legend(c);
  select_view_pane(c);
  // With no shown view, or with scene_kind -1 from a fresh open, nothing is rebuilt; a -1 is used
  // up here and becomes 0.
  if (c.result_view != 1 || c.scene_kind == -1) {
    if (c.scene_kind == -1) c.scene_kind = 0;
    return;
  }
  if (c.scene_kind == 0) {
    build_mesh_scene(c);
  } else if (c.scene_kind == 1) {
    // A result_scene callback replaces the built-in build, and the view pane is selected again
    // after it so that lights and redraw go there.
    if (c.result_scene) {
      c.result_scene(c, c.legend);
      select_view_pane(c);
    } else if (!build_result_scene(c)) {
      return;
    }
  }
  lights_and_redraw(c);
}

}  // namespace results
