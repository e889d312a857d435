// What the CAD surface page and the remesh wizard's pages share: the boxes, the reading of a page's
// fields into the held values, the pane their pictures are drawn in, and the bounding volume they hand
// to the surface loading and take back from it.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "core/view_state.hpp"
#include "formats/remesh_control.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "remesh/surface_loading.hpp"
#include "sysio/fields.hpp"
#include "view/camera.hpp"

namespace remesh::detail {

constexpr int pane_share = 90;  // percent of the main area for the 3D view

inline void warn(const std::string& text, const char* title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}

inline void set_states(const kit::DialogRef& page, std::initializer_list<int> fields, int state) {
  for (int f : fields) page.set_field_state(f, state);
}

// A field that holds no value leaves the held one as it is.
inline void take_real(const kit::DialogRef& page, int field, double& held) {
  if (const auto v = page.get_real(field)) held = static_cast<float>(*v);
}
inline void take_integer(const kit::DialogRef& page, int field, int& held) {
  if (const auto v = page.get_integer(field)) held = *v;
}
inline void take_check(const kit::DialogRef& page, int field, int& held) {
  if (const auto v = page.get_check(field)) held = *v;
}
inline void take_text(const kit::DialogRef& page, int field, std::string& held) {
  if (const auto v = page.get_string(field)) held = std::string(sysio::trim_right(*v));
}

inline void select_picture_pane(const std::array<int, 2>& window_pair) {
  kit::select_gl_target(kit::Target{kit::Target::pane, window_pair[0], 0});
}

// The main window split on first use, both panes cleared, the picture's pane current.
inline void open_picture_pane(std::array<int, 2>& window_pair) {
  if (window_pair[0] == 0) window_pair = kit::split_main_window(pane_share);
  view::clear_drawing_panes(window_pair);
  select_picture_pane(window_pair);
}

// The scene drawn with the display's lights; the view mode becomes the one that repaints it.
inline void draw_picture(const core::DisplayOptions& display, core::ViewCamera& camera, core::ViewMode& view_mode,
                         core::ViewMode shown) {
  kit::set_lights(display.light_1, display.light_2);
  view::redraw_view(camera, display);
  view_mode = shown;
}

// The surface loading's request for the held values: the bounding volume, the symmetry planes and the
// refinement volume. The caller sets who it is and what it shows.
inline LoadSurfaceRequest surface_request(const formats::remesh_control::Control& c, int action) {
  LoadSurfaceRequest r;
  r.refinement_shape = c.refinement_shape;
  r.element_layout = c.input_kind;
  r.refinement_on = c.refinement_on;
  r.action = action;
  r.object_count = c.object_count;
  r.box_type = c.box_type;
  r.symmetry_xy = c.symmetry_xy;
  r.symmetry_yz = c.symmetry_yz;
  r.symmetry_zx = c.symmetry_zx;
  r.rotation_z = float(c.box_rotation_z);
  r.rotation_y = float(c.box_rotation_y);
  r.rotation_x = float(c.box_rotation_x);
  r.refinement_radius = float(c.refinement_radius);
  r.box_centre_x = float(c.box_centre_x);
  r.box_centre_y = float(c.box_centre_y);
  r.box_centre_z = float(c.box_centre_z);
  r.refinement_centres = {float(c.refinement_centre_1_x), float(c.refinement_centre_1_y),
                          float(c.refinement_centre_1_z), float(c.refinement_centre_2_x),
                          float(c.refinement_centre_2_y), float(c.refinement_centre_2_z)};
  return r;
}

// The box type, box centre and refinement centres the loading settled, back into the held values.
inline void take_settled_volume(const LoadSurfaceRequest& r, formats::remesh_control::Control& c) {
  c.box_type = r.box_type;
  c.box_centre_x = r.box_centre_x;
  c.box_centre_y = r.box_centre_y;
  c.box_centre_z = r.box_centre_z;
  c.refinement_centre_1_x = r.refinement_centres[0];
  c.refinement_centre_1_y = r.refinement_centres[1];
  c.refinement_centre_1_z = r.refinement_centres[2];
  c.refinement_centre_2_x = r.refinement_centres[3];
  c.refinement_centre_2_y = r.refinement_centres[4];
  c.refinement_centre_2_z = r.refinement_centres[5];
}

}  // namespace remesh::detail
