// Playback of the animation: the cycle that chooses, reads and shows the next step, the pause of a
// negative Speed, the saved images of a pass and the end of the dialog.
#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <utility>

#include "animation_internal.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/image.hpp"
#include "kit/message.hpp"
#include "kit/scene.hpp"
#include "results/animation.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace results {

namespace {

using namespace anim;

bool saving(const AnimationState& st) { return st.command == 8 || st.command == 9; }

// The next step whose file exists from `start` in `direction`, wrapping at the ends of the range; false
// (the dialog ended) when a search wraps twice, so no file of the range exists.
bool find_step_file(AnimationContext& ctx, AnimationState& st, int start, int direction) {
  const bool counted = st.command == 1 || saving(st);
  int candidate = start, wraps = 0;
  for (;;) {
    candidate += direction;
    if (direction > 0 ? candidate > st.last_step : candidate < st.first_step) {
      candidate = direction > 0 ? st.first_step : st.last_step;
      ++wraps;
      if (counted) ++st.wrap_counter;
      if (wraps >= 2) {
        end_animation_dialog(ctx, st);
        return false;
      }
    }
    st.current_step = candidate;
    if (file_exists(animation_step_path(st.case_path, candidate))) return true;
  }
}

// The pause of a negative Speed in slices, taking the messages that arrive meanwhile; false when one
// of them stopped or changed the playback or ended the dialog.
bool pause(AnimationContext& ctx, AnimationState& st) {
  const int command = st.command;
  for (int left = pause_per_unit_ms * -st.speed; left > 0; left -= pause_slice_ms) {
    const int slice = std::min(left, pause_slice_ms);
    if (ctx.sleep)
      ctx.sleep(slice);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(slice));
    for (kit::Message m = kit::poll_message(); m.type != kit::msg_none; m = kit::poll_message()) {
      dispatch_animation_message(ctx, st, m);
      if (st.ended || st.command != command) return false;
    }
  }
  return true;
}

// The Step field names the step whose file is shown (after a change of result kind the reference step,
// while playback goes on from the first step of the range).
void show_step(AnimationContext& ctx, AnimationState& st, int shown) {
  const kit::DialogRef dlg{animation_dialog};
  dlg.put_integer(anim_step, shown);
  dlg.put_real(anim_time, st.process_time);
  rebuild(ctx, st, false);
}

void stop_pass(AnimationContext& ctx, AnimationState& st) {
  enable_pass_controls(ctx, st);
  st.command = 0;
}

// The file and, on a line of its own, why it could not be written.
bool report_image_failure(AnimationContext& ctx, AnimationState& st, const std::string& file, const std::string& why) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation,
                   kit::with_cause("The image file could not be written:\r\n" + file, why), title);
  stop_pass(ctx, st);
  return false;
}

// The 3D view drawn again into a bitmap of its size, put into the view and saved as PNG.
bool save_frame_image(AnimationContext& ctx, const std::string& path, std::string& why) {
  select_view(ctx);
  const kit::Size2 size = kit::target_size();
  if (size.w <= 0 || size.h <= 0) {
    why = "The picture is empty";
    return false;
  }
  const int bitmap = kit::create_bitmap(size.w, size.h);
  kit::select_gl_target(kit::Target{kit::Target::bitmap, bitmap, 0});
  view::redraw_view(ctx.view.camera, ctx.view.display);
  kit::release_gl_target();
  select_view(ctx);
  kit::put_bitmap(bitmap, 0, 0);
  const bool ok = kit::save_target_image(path, kit::ImageFormat::png, &why);
  kit::destroy_bitmap(bitmap);
  return ok;
}

// The colour bar's pane as it stands, saved as PNG.
bool save_colour_bar_image(AnimationContext& ctx, const std::string& path, std::string& why) {
  const kit::Target legend = pane(ctx.view.panes[1]);
  kit::select_gl_target(legend);
  kit::select_target(legend);
  kit::set_area(0, 0, 1, 1);
  const int bitmap = kit::capture_bitmap();
  kit::put_bitmap(bitmap, 0, 0);
  const bool ok = kit::save_target_image(path, kit::ImageFormat::png, &why);
  kit::destroy_bitmap(bitmap);
  select_view(ctx);
  return ok;
}

void end_pass(AnimationContext& ctx, AnimationState& st) {
  if (ctx.quantity != quantity_deformation) {
    const std::string path = st.image_base + "_colorbar.png";
    std::string why;
    if (!save_colour_bar_image(ctx, path, why)) {
      report_image_failure(ctx, st, path, why);
      return;
    }
  }
  st.command = st.command == 8 ? 0 : 1;
  enable_pass_controls(ctx, st);
}

// The saving part of a cycle, after the step has been shown.
void save_in_cycle(AnimationContext& ctx, AnimationState& st) {
  if (st.wrap_counter < 2) {
    const std::string path = st.image_base + "_" + std::to_string(st.current_step) + ".png";
    std::string why;
    if (!save_frame_image(ctx, path, why)) {
      report_image_failure(ctx, st, path, why);
      return;
    }
    if (st.current_step == st.last_step) end_pass(ctx, st);
  } else if (st.wrap_counter == 2 || st.current_step == st.last_step) {
    end_pass(ctx, st);
  } else {
    // A full round passed without landing on the last step: it never will at this Speed.
    stop_pass(ctx, st);
  }
}

}  // namespace

namespace anim {

void start_saving_images(AnimationContext& ctx, AnimationState& st) {
  std::string data = ctx.view.data_path;
  while (!data.empty() && data.back() == ' ') data.pop_back();
  const auto slash = data.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : data.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? data : data.substr(slash + 1);
  if (const auto dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);

  std::string folder;
  for (int k = 1;; ++k) {
    folder = dir + "Animation_" + std::to_string(k);
    const sysio::IoStatus s = sysio::make_folder(folder);
    if (s.ok()) break;
    if (s.kind != sysio::IoKind::AlreadyExists || k == std::numeric_limits<int>::max()) {
      kit::message_box(
          kit::bb_ok, kit::bi_exclamation,
          kit::with_cause("The folder could not be created:\r\n" + folder, sysio::folder_failure_cause(s, folder)),
          title);
      return;
    }
  }
  st.image_base = folder + "/" + name;
  st.command = st.command != 0 ? 9 : 8;
  st.current_step = st.last_step;
  st.wrap_counter = 0;
  const kit::DialogRef dlg{animation_dialog};
  for (int id :
       {anim_welding, anim_strength_test, anim_quantity, anim_component, anim_scale_min, anim_scale_max, anim_speed,
        anim_play, anim_first, anim_close, anim_last, anim_reset, anim_previous, anim_next, anim_save})
    dlg.set_field_state(id, kit::fs_disabled);
}

}  // namespace anim

void playback_cycle(AnimationContext& ctx, AnimationState& st) {
  if (ctx.view.camera.drag_mode != core::DragMode::none || st.command < 1) return;
  std::string path;
  bool reference = false;
  switch (st.command) {
    case 2:
    case 3: {
      const bool first = st.command == 2;
      st.command = 0;
      st.current_step = first ? st.first_step : st.last_step;
      if (!file_exists(animation_step_path(st.case_path, st.current_step)) &&
          !find_step_file(ctx, st, st.current_step, first ? 1 : -1))
        return;
      path = animation_step_path(st.case_path, st.current_step);
      break;
    }
    case 4:
      st.command = 0;
      path = animation_step_path(st.case_path, st.current_step);
      break;
    case 5:
    case 6: {
      const int direction = st.command == 5 ? -1 : 1;
      st.command = 0;
      if (!find_step_file(ctx, st, st.current_step, direction)) return;
      path = animation_step_path(st.case_path, st.current_step);
      break;
    }
    case 7:
      st.command = 0;
      path = st.reference_file;
      reference = true;
      break;
    case 1:
    case 8:
    case 9: {
      int skip = st.speed >= 1 ? st.speed : 0;
      if (saving(st) && st.current_step == st.last_step) skip = 0;
      if (!find_step_file(ctx, st, st.current_step, 1)) return;
      for (; skip > 0; --skip)
        if (!find_step_file(ctx, st, st.current_step, 1)) return;
      if (st.speed < 0 && !pause(ctx, st)) return;
      path = animation_step_path(st.case_path, st.current_step);
      break;
    }
    default:
      st.command = 0;
      return;
  }

  switch (load_animation_frame(ctx, st, path)) {
    case FrameOutcome::loaded:
      break;
    case FrameOutcome::reset:
      if (reset_animation_dialog(ctx, st)) enable_pass_controls(ctx, st);
      return;
    case FrameOutcome::abandoned:
    case FrameOutcome::ended:
      return;
  }
  show_step(ctx, st, reference ? st.reference_step : st.current_step);
  if (saving(st)) save_in_cycle(ctx, st);
}

void end_animation_dialog(AnimationContext& ctx, AnimationState& st) {
  if (st.ended) return;
  st.ended = true;
  kit::DialogRef{animation_dialog}.hide();
  MainViewContext& v = ctx.view;
  v.step = std::move(st.saved_step);
  v.field = std::move(st.saved_field);
  v.display.render_style = st.saved_render_style;
  v.display.colour_min = st.saved_colour_min;
  v.display.colour_max = st.saved_colour_max;
  v.display.visible_objects = std::move(st.saved_visible_objects);
  v.display.visible_tools = std::move(st.saved_visible_tools);
  ctx.quantity = st.saved_quantity;
  ctx.component = st.saved_component;
  ctx.result_kind = st.saved_result_kind;
  if (v.camera.drag_mode != core::DragMode::none) {
    kit::enable_messages(kit::msg_mouse_move, false);
    kit::enable_messages(kit::msg_mouse_up, false);
    v.camera.drag_mode = core::DragMode::none;
  }
  v.view_mode = core::ViewMode::main_view;
  v.result_view = 1;
  v.scene_kind = ctx.quantity == quantity_deformation ? 0 : 1;
  int& bitmap = v.camera.offscreen_bitmap;
  if (bitmap != 0) kit::destroy_bitmap(bitmap);
  bitmap = 0;
  const kit::Size2 size = kit::client_size();
  if (size.w > 0 && size.h > 0) bitmap = kit::create_bitmap(size.w, size.h);
  MainViewContext r = v;
  r.legend = true;
  rebuild_main_view(r);
}

}  // namespace results
