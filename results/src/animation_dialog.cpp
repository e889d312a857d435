// The animation dialog: its opening with the step range of the case, its own message loop and the
// dispatch of keys, menu commands, mouse, push buttons and field changes.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "animation_internal.hpp"
#include "formats/result_step_file.hpp"
#include "formats/strength_test_file.hpp"
#include "formats/tool_process_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/message.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "results/animation.hpp"
#include "view/camera.hpp"
#include "view/view_commands.hpp"

namespace results {

namespace rsf = formats::result_step_file;
namespace pf = formats::process_files;

namespace anim {

// A positive pane number gives that pane as the target; 0, which the panes hold until the main
// window is split, gives a default Target.
kit::Target pane(int id) { return id > 0 ? kit::Target{kit::Target::pane, id, 0} : kit::Target{}; }

void select_view(const AnimationContext& ctx) {
  // The 3D pane is selected for both the GL and the 2D drawing, and the whole of its area is used.
  const kit::Target t = pane(ctx.view.panes[0]);
  kit::select_gl_target(t);
  kit::select_target(t);
  kit::set_area(0, 0, 1, 1);
}

void redraw(AnimationContext& ctx, bool pan) {
  select_view(ctx);
  view::PanStep p;
  // Only a pan drag passes the drag positions; otherwise a default PanStep redraws the view
  // without moving it.
  if (pan) p = {ctx.cursor_x, ctx.previous_x, ctx.cursor_y, ctx.previous_y};
  view::redraw_view(ctx.view.camera, ctx.view.display, p);
}

void rebuild(AnimationContext& ctx, AnimationState& st, bool legend) {
  // The copy still refers to the program's step, field, camera and words, so the assignments to
  // view_mode, result_view and scene_kind below change the program's own words. The kept scene,
  // distance nodes and legend are members of the copy and stay local to this rebuild.
  MainViewContext v = ctx.view;
  // Frames on the mesh of the last build move its vertices and colour its sub-faces again.
  v.kept_scene = &st.kept_scene;
  v.view_mode = core::ViewMode::main_view;
  v.result_view = 1;
  // Deformation only builds the plain mesh (0); every other quantity builds the result scene (1).
  v.scene_kind = ctx.quantity == quantity_deformation ? 0 : 1;
  // The distance tool's markers are not drawn while the dialog runs.
  v.distance_node_1 = 0;
  v.distance_node_2 = 0;
  v.legend = legend;
  // The camera's offscreen bitmap is remade at the current client size before each rebuild. A zero
  // width or height leaves it 0.
  int& bitmap = v.camera.offscreen_bitmap;
  if (bitmap != 0) kit::destroy_bitmap(bitmap);
  bitmap = 0;
  const kit::Size2 size = kit::client_size();
  if (size.w > 0 && size.h > 0) bitmap = kit::create_bitmap(size.w, size.h);
  rebuild_main_view(v);
}

void fill_component_combo(AnimationContext& ctx, AnimationState& st) {
  const kit::DialogRef dlg{animation_dialog};
  const std::vector<std::string> list = component_list(ctx.quantity);
  // The component count is stored even when the list is empty, so enable_pass_controls can later
  // keep the combo disabled.
  st.component_count = int(list.size());
  if (list.empty()) {
    // With no components the combo is emptied and disabled, and the component word is left as it
    // was.
    dlg.put_list(anim_component, {}, 0);
    dlg.set_field_state(anim_component, kit::fs_disabled);
    return;
  }
  // The word is held to the list, e.g. component 5 with 3 entries becomes 3.
  ctx.component = std::clamp(ctx.component, 1, st.component_count);
  dlg.put_list(anim_component, list, ctx.component);
  dlg.set_field_state(anim_component, kit::fs_enabled);
}

// "Weld strength testing" is offered only when the case has strength-test steps (or shows them).
bool strength_test_offered(const AnimationContext& ctx, const AnimationState& st) {
  return ctx.result_kind == 2 || st.first_test_step != 0;
}

// Re-enables the controls a save pass may have disabled (Stop after command 8 or 9). Strength
// testing and the component combo are enabled only when they have something to offer.
void enable_pass_controls(AnimationContext& ctx, AnimationState& st) {
  const kit::DialogRef dlg{animation_dialog};
  for (int id : {anim_welding, anim_quantity, anim_scale_min, anim_scale_max, anim_speed, anim_play, anim_first,
                 anim_close, anim_last, anim_reset, anim_previous, anim_next, anim_save})
    dlg.set_field_state(id, kit::fs_enabled);
  dlg.set_field_state(anim_strength_test, strength_test_offered(ctx, st) ? kit::fs_enabled : kit::fs_disabled);
  dlg.set_field_state(anim_component, st.component_count > 0 ? kit::fs_enabled : kit::fs_disabled);
}

bool file_exists(const std::string& path) {
  // Errors count as absent, and only a regular file counts.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void no_data(AnimationContext& ctx, AnimationState& st) {
  // Every caller returns false right after this, because the dialog has ended.
  kit::message_box(kit::bb_ok, kit::bi_exclamation, no_data_text, title);
  end_animation_dialog(ctx, st);
}

namespace {

// The largest step of the first tool process file; false when the file cannot be opened.
bool find_animation_step_range(AnimationState& st) {
  st.largest_tool_step = 0;
  pf::ToolCursor c;
  // A tool process file with no records still succeeds, with step 0 as the largest.
  if (!pf::open_tool(st.case_path + "_1.tfc", c)) return false;
  pf::ToolRecord r;
  while (pf::next_tool(c, r)) st.largest_tool_step = std::max(st.largest_tool_step, r.step);
  return true;
}

}  // namespace

// Also re-runs after a change of result kind. first_test_step becomes the first nonzero step read
// and last_test_step the step of the last record, not the largest one.
bool reset_animation_dialog(AnimationContext& ctx, AnimationState& st) {
  const kit::DialogRef dlg{animation_dialog};
  st.first_test_step = st.last_test_step = 0;
  pf::StrengthTestCursor c;
  const bool test_file = bool(pf::open_strength_test(st.case_path + ".wst", c));
  if (test_file) {
    pf::StrengthTestRecord r;
    while (pf::next_strength_test(c, r)) {
      st.last_test_step = r.step;
      if (st.first_test_step == 0) st.first_test_step = r.step;
    }
  }
  // A missing strength-test file is fatal only when strength-test results are shown; welding just
  // leaves the option disabled.
  if (!test_file && ctx.result_kind == 2) {
    no_data(ctx, st);
    return false;
  }
  if (ctx.result_kind == 2) {
    st.first_step = st.first_test_step;
    st.last_step = st.last_test_step;
    dlg.set_field_state(anim_strength_test, kit::fs_enabled);
  } else {
    st.first_step = 0;
    st.last_step = st.largest_tool_step;
    dlg.set_field_state(anim_strength_test, st.first_test_step != 0 ? kit::fs_enabled : kit::fs_disabled);
  }

  // The loaded step is the first reference step: its node numbers give the node map.
  st.current_step = st.loaded_step;
  {
    rsf::OpenStep& os = st.open;
    std::vector<std::int32_t> numbers;
    const std::string path = animation_step_path(st.case_path, st.current_step);
    // The loaded step's file must open, have 1 in header word 53 and hold as many nodes as the
    // loaded step, or no node map can be built.
    bool ok = rsf::open(path, os) && os.header.ints[53] == 1 && os.header.node_count() == ctx.view.step.node_count;
    if (ok) {
      // A negative header count gives an empty array instead of a huge resize.
      numbers.resize(std::size_t(std::max(os.header.node_count(), 0)));
      ok = bool(rsf::read_block(os, core::StepBlock::node_positions, std::span<std::int32_t>(numbers)));
    }
    // A failed read, or a number outside 1..N or repeated, ends the dialog with "No data
    // available".
    if (!ok || !build_node_map(numbers, st.node_map)) {
      no_data(ctx, st);
      return false;
    }
  }

  // The range table from the newest step file of the range.
  int n = st.last_step;
  // Walks down from the last step to the newest file that exists. For example, with last step 40
  // and files up to 37, n becomes 37. If no file exists down to the first step, the dialog ends
  // without a box.
  while (!file_exists(animation_step_path(st.case_path, n))) {
    if (--n < st.first_step) {
      end_animation_dialog(ctx, st);
      return false;
    }
  }
  {
    rsf::OpenStep& os = st.open;
    if (!rsf::open(animation_step_path(st.case_path, n), os)) {
      no_data(ctx, st);
      return false;
    }
    st.range_flag = 0;
    // The range table is taken only when header word 54 is 1 and it reads whole. It also turns on
    // melting marking in the field.
    if (os.header.ints[54] == 1 && read_range_table(os, st)) {
      st.range_flag = 1;
      ctx.view.field.melting_marking = 1;
    }
  }

  core::DisplayOptions& d = ctx.view.display;
  // Deformation only has no values, so its scale collapses to 0..0.
  if (ctx.quantity == quantity_deformation) d.colour_min = d.colour_max = 0.0f;
  dlg.put_real(anim_scale_min, d.colour_min);
  dlg.put_real(anim_scale_max, d.colour_max);
  // The scale fields and Reset are usable only with a range table and a quantity that has values.
  const int state = st.range_flag == 1 && ctx.quantity != quantity_deformation ? kit::fs_enabled : kit::fs_disabled;
  for (int id : {anim_scale_min, anim_scale_max, anim_reset}) dlg.set_field_state(id, state);
  dlg.show(15, 70);
  // Playback starts idle and no drag is in progress.
  st.command = 0;
  ctx.view.camera.drag_mode = core::DragMode::none;
  return true;
}

}  // namespace anim

namespace {

using namespace anim;

void fill_quantity_combo(AnimationContext& ctx, AnimationState& st) {
  const kit::DialogRef dlg{animation_dialog};
  dlg.put_radio(ctx.result_kind == 2 ? anim_strength_test : anim_welding);
  const std::vector<std::string> list = quantity_list(ctx.result_kind);
  st.quantity_count = int(list.size());
  st.quantity_index = quantity_index_of(ctx.result_kind, ctx.quantity);
  dlg.put_list(anim_quantity, list, st.quantity_index);
}

}  // namespace

bool open_animation_dialog(AnimationContext& ctx, AnimationState& st) {
  MainViewContext& v = ctx.view;
  // All copies are taken before anything below changes the context, so end_animation_dialog can
  // give back the state at opening.
  st.saved_step = v.step;
  st.saved_field = v.field;
  st.saved_render_style = v.display.render_style;
  st.saved_colour_min = v.display.colour_min;
  st.saved_colour_max = v.display.colour_max;
  st.saved_visible_objects = v.display.visible_objects;
  st.saved_visible_tools = v.display.visible_tools;
  st.saved_quantity = ctx.quantity;
  st.saved_component = ctx.component;
  st.saved_result_kind = ctx.result_kind;
  st.opening_result_kind = ctx.result_kind;
  // Frames mark no nodes; the count comes back with the step at the end.
  v.step.contact_point_count = 0;
  st.range = {};
  st.melting_max = 0.0f;

  // Any kind other than 2 is treated as welding. The quantity is then held to 1..9.
  if (ctx.result_kind != 2) ctx.result_kind = 1;
  ctx.quantity = std::clamp(ctx.quantity, 1, 9);
  // Welding results have no damage factor: it shows as deformation only, as a change of kind does.
  if (ctx.result_kind == 1 && ctx.quantity == 2) ctx.quantity = quantity_deformation;

  // The lists are filled before the case checks below, so a failed opening still ends through
  // end_animation_dialog with the dialog selected.
  kit::select_dialog(animation_dialog);
  fill_quantity_combo(ctx, st);
  fill_component_combo(ctx, st);
  enable_pass_controls(ctx, st);
  loaded_step_of(v.result_path, st.loaded_step, st.loaded_time);
  const kit::DialogRef dlg{animation_dialog};
  dlg.put_integer(anim_step, st.loaded_step);
  dlg.put_real(anim_time, st.loaded_time);
  st.speed = 0;
  dlg.put_integer(anim_speed, 0);

  st.case_path = animation_case_of(v.data_path);
  // No case name, or no "<case>_1.tfc" to give the largest step, means no data.
  if (st.case_path.empty() || !find_animation_step_range(st)) {
    no_data(ctx, st);
    return false;
  }
  return reset_animation_dialog(ctx, st);
}

namespace {

void change_result_kind(AnimationContext& ctx, AnimationState& st) {
  const kit::DialogRef dlg{animation_dialog};
  // Any radio value other than 2 counts as welding. An unreadable radio keeps the current kind.
  const int chosen = dlg.get_radio(anim_welding).value_or(ctx.result_kind) == 2 ? 2 : 1;
  if (chosen == ctx.result_kind) return;
  // Strength testing with no test steps is refused and the welding radio is set back.
  if (chosen == 2 && st.first_test_step == 0) {  // no strength-test step to show
    dlg.put_radio(anim_welding);
    return;
  }
  // The kind, step range and lists change before the reference step is read again, so
  // load_reference_step works on the new range.
  ctx.result_kind = chosen;
  const std::vector<std::string> list = quantity_list(chosen);
  st.quantity_count = int(list.size());
  if (chosen == 1) {
    if (ctx.quantity == 2) ctx.quantity = quantity_deformation;
    st.first_step = 0;
    st.last_step = st.largest_tool_step;
  } else {
    st.first_step = st.first_test_step;
    st.last_step = st.last_test_step;
  }
  st.quantity_index = quantity_index_of(chosen, ctx.quantity);
  dlg.put_list(anim_quantity, list, st.quantity_index);
  fill_component_combo(ctx, st);
  switch (load_reference_step(ctx, st)) {
    // Only a reset outcome re-runs the set-up, and the controls are enabled again only if that
    // set-up did not end the dialog.
    case FrameOutcome::reset:
      if (reset_animation_dialog(ctx, st)) enable_pass_controls(ctx, st);
      break;
    default:
      break;
  }
}

void handle_high_definition(AnimationContext& ctx) {
  // The callback redraws the animation's own pane for each high-definition frame.
  view::high_definition_frame(ctx.view.display, ctx.view.scene_capacity, [&ctx] { redraw(ctx); });
}

void act(AnimationContext& ctx, view::ViewAction a) {
  if (a == view::ViewAction::redraw) redraw(ctx);
  if (a == view::ViewAction::high_definition) handle_high_definition(ctx);
}

void handle_view_mouse_button(AnimationContext& ctx, const kit::Message& m) {
  core::ViewCamera& c = ctx.view.camera;
  switch (m.id) {
    case kit::mb_left:
    case kit::mb_middle:
      // Left pans and middle rotates. Move and up messages are switched on only for the drag, and
      // its start is recorded.
      c.drag_mode = m.id == kit::mb_left ? core::DragMode::pan : core::DragMode::rotate;
      kit::enable_messages(kit::msg_mouse_move, true);
      kit::enable_messages(kit::msg_mouse_up, true);
      ctx.previous_x = m.x;
      ctx.previous_y = m.y;
      break;
    case kit::mb_right:
      // The right button opens popup menu 30002 at the pointer.
      kit::popup_menu(30002, m.window, m.x, m.y);
      break;
    case kit::mb_wheel_towards:
    case kit::mb_wheel_away:
      view::step_distance(c, m.id == kit::mb_wheel_towards);
      redraw(ctx);
      break;
    default:
      break;
  }
}

void handle_view_mouse_up(AnimationContext& ctx, const kit::Message& m) {
  // Move and up messages are switched off only by the buttons that switched them on, but any
  // release ends the drag.
  if (m.id == kit::mb_left || m.id == kit::mb_middle) {
    kit::enable_messages(kit::msg_mouse_move, false);
    kit::enable_messages(kit::msg_mouse_up, false);
  }
  ctx.view.camera.drag_mode = core::DragMode::none;
}

void handle_view_mouse_move(AnimationContext& ctx, const kit::Message& m) {
  core::ViewCamera& c = ctx.view.camera;
  if (c.drag_mode == core::DragMode::none) return;
  ctx.cursor_x = m.x;
  ctx.cursor_y = m.y;
  if (c.drag_mode == core::DragMode::pan) {
    // A pan redraws before previous_x and previous_y are updated, because the PanStep carries both
    // the current and the previous positions.
    redraw(ctx, true);
  } else {
    // A rotation turns by the horizontal and then the vertical movement. For example, (100,50) to
    // (90,60) turns by 10 and then by 10.
    view::turn_view(c, static_cast<float>(ctx.previous_x - ctx.cursor_x), 0.0f);
    view::turn_view(c, 0.0f, static_cast<float>(ctx.cursor_y - ctx.previous_y));
  }
  ctx.previous_x = ctx.cursor_x;
  ctx.previous_y = ctx.cursor_y;
  if (c.drag_mode == core::DragMode::rotate) redraw(ctx);
}

void read_speed(AnimationState& st) {
  const auto v = kit::DialogRef{animation_dialog}.get_integer(anim_speed);
  // The speed is held to -20..50, e.g. 80 becomes 50. An unreadable field keeps the previous
  // speed.
  if (v) st.speed = std::clamp(*v, speed_min, speed_max);
}

// A new limit typed into a scale field: it becomes the limit and its full-range copy.
void scale_field(AnimationContext& ctx, AnimationState& st, int field) {
  // A field that does not read as a number changes nothing.
  const auto v = kit::DialogRef{animation_dialog}.get_real(field);
  if (!v) return;
  const float x = static_cast<float>(*v);
  if (field == anim_scale_min) {
    ctx.view.display.colour_min = x;
    ctx.view.field.full_range_min = x;
  } else {
    ctx.view.display.colour_max = x;
    ctx.view.field.full_range_max = x;
  }
  rebuild(ctx, st, true);
}

void push_button(AnimationContext& ctx, AnimationState& st, int id);

}  // namespace

void dispatch_animation_message(AnimationContext& ctx, AnimationState& st, const kit::Message& m) {
  switch (m.type) {
    case kit::msg_key:
      act(ctx, view::view_key(ctx.view.camera, m.id));
      break;
    case kit::msg_menu:
      act(ctx, view::view_menu_command(ctx.view.camera, ctx.view.display, m.id));
      break;
    case kit::msg_button:
      if (m.dialog == animation_dialog) push_button(ctx, st, m.id);
      break;
    case kit::msg_mouse_down:
      handle_view_mouse_button(ctx, m);
      break;
    case kit::msg_mouse_up:
      handle_view_mouse_up(ctx, m);
      break;
    case kit::msg_mouse_move:
      handle_view_mouse_move(ctx, m);
      break;
    case kit::msg_field:
      if (m.dialog != animation_dialog) break;
      // Kind, quantity and component changes act only when the message's id equals its entered
      // word. Speed is read either way, and the scale fields only in the other case.
      if (m.id == m.entered) {
        if (m.id == anim_welding || m.id == anim_strength_test)
          change_result_kind(ctx, st);
        else if (m.id == anim_quantity || m.id == anim_component)
          apply_animation_quantity(ctx, st, m.id);
        else if (m.id == anim_speed)
          read_speed(st);
      } else if (m.id == anim_speed) {
        read_speed(st);
      } else if (m.id == anim_scale_min || m.id == anim_scale_max) {
        scale_field(ctx, st, m.id);
      }
      break;
    default:
      break;
  }
}

namespace {

void push_button(AnimationContext& ctx, AnimationState& st, int id) {
  switch (id) {
    case anim_play:
      st.command = 1;
      break;
    case anim_stop:
      // Stopping a save pass (commands 8 and 9) re-enables the controls that pass disabled.
      if (st.command == 8 || st.command == 9) enable_pass_controls(ctx, st);
      st.command = 0;
      break;
    case anim_first:
      st.command = 2;
      break;
    case anim_last:
      st.command = 3;
      break;
    case anim_previous:
      st.command = 5;
      break;
    case anim_next:
      st.command = 6;
      break;
    case anim_reset:
      // Reset, Save and Close act at once instead of setting a playback command.
      reset_animation_scale(ctx, st);
      break;
    case anim_save:
      start_saving_images(ctx, st);
      break;
    case anim_close:
      end_animation_dialog(ctx, st);
      break;
    default:
      break;
  }
}

}  // namespace

void run_animation_dialog(AnimationContext& ctx) {
  // The dialog's state lives only for this call, and the loop runs until something sets ended.
  AnimationState st;
  if (!open_animation_dialog(ctx, st)) return;
  while (!st.ended) {
    // While no cycle can run the loop waits for the next message instead of polling.
    const bool playing = st.command >= 1 && ctx.view.camera.drag_mode == core::DragMode::none;
    const kit::Message m = playing ? kit::poll_message() : kit::next_message();
    dispatch_animation_message(ctx, st, m);
    // A message that ended the dialog must not be followed by a playback cycle on the restored
    // state.
    if (st.ended) break;
    if (st.command >= 1 && ctx.view.camera.drag_mode == core::DragMode::none) playback_cycle(ctx, st);
  }
}

}  // namespace results
