// Dialog 1663 "Extrude/revolve from KALVEN 2D mesh": the 2D mesh chosen and read, the sweep chosen,
// the swept object built and previewed, and saved as a library object of mesh type 4.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "library/new_mesh_object.hpp"
#include "library/object_library.hpp"
#include "library/swept_object.hpp"
#include "library_detail.hpp"
#include "sysio/fields.hpp"
#include "view/camera.hpp"

namespace library {

namespace {

constexpr int sweep_dialog = 1663;

SweepToolState& sweep_of(LibraryContext& c) {
  if (!c.state.sweep) c.state.sweep = std::make_shared<SweepToolState>();
  return *c.state.sweep;
}

void show_extrude_fields(const kit::DialogRef& d) {
  d.put_radio(6645);
  d.put_string(6236, "Specify width:");
  d.put_string(6238, "mm");
  d.put_real(6237, 10.0);
}

// Actions 1 and 5: a 2D mesh chosen and read. A new object's way ends at the library when nothing was
// read; after a damaged file the library comes back for both actions.
int choose_planar_mesh(LibraryContext& c, SweepToolState& t, bool new_object) {
  const kit::DialogRef d{sweep_dialog};
  const auto chosen = kit::choose_open_file("Mesh files|*.msh;*.MSH|", msh_title, "", 1, kit::FolderRule::make_current);
  auto give_up = [&] {
    if (new_object) return_to_library(c, sweep_dialog);
    return 1;
  };
  if (!chosen) return give_up();
  const std::string path(sysio::trim_left(*chosen));
  const std::string_view ext = std::string_view(path).substr(path.size() >= 4 ? path.size() - 4 : 0);
  if (ext != ".msh" && ext != ".MSH") {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, msh_type_text, msh_box_title);
    return give_up();
  }
  kit::select_dialog(sweep_dialog);
  d.put_integer(6108, 1);
  show_extrude_fields(d);
  formats::planar_mesh::PlanarMesh mesh;
  if (!formats::planar_mesh::read(path, mesh)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, msh_box_title);
    return_to_library(c, sweep_dialog);
    return 1;
  }
  t.mesh_path = path;
  index_planar_objects(mesh, t.index);
  t.planar = std::move(mesh);
  t.loaded = true;
  t.built = false;
  c.program.fit_view_request = true;
  return 0;
}

// Action 6: a revolution is checked against the object's radii; the labels and the default value
// follow the kind of sweep.
void sweep_kind_changed(SweepToolState& t) {
  const kit::DialogRef d{sweep_dialog};
  kit::select_dialog(sweep_dialog);
  if (d.get_radio(6645).value_or(1) == 2) {
    const std::int32_t k = t.index.object_count;
    std::int32_t j = d.get_integer(6108).value_or(1);
    if (j > k) j = k;
    const int refusal = revolution_refusal(t.planar, t.index, j);
    if (refusal == 0) {
      d.put_string(6236, "Specify angle:");
      d.put_string(6238, "deg.");
      d.put_real(6237, 360.0);
      return;
    }
    kit::message_box(kit::bb_ok, kit::bi_exclamation, refusal == 1 ? inner_radius_text : similar_radii_text,
                     revolve_title);
    kit::select_dialog(sweep_dialog);
  }
  show_extrude_fields(d);
}

// Action 2: the swept object built from the dialog's values and drawn with the other objects.
void build_and_preview(LibraryContext& c, SweepToolState& t) {
  const kit::DialogRef d{sweep_dialog};
  kit::select_dialog(sweep_dialog);
  t.built = false;
  SweepSettings s;
  s.object = d.get_integer(6108).value_or(1);
  if (s.object > t.index.object_count) {
    s.object = t.index.object_count;
    d.put_integer(6108, s.object);
  }
  if (s.object < 1) s.object = 1;
  s.divisions = std::max(d.get_integer(6245).value_or(5), 1);
  s.density = std::clamp(d.get_integer(6247).value_or(2), 2, 100);
  s.concentration = Concentration(std::clamp(d.get_radio(6240).value_or(1), 1, 4));
  const std::optional<double> value = d.get_real(6237);
  if (!value) return;
  s.value = float(*value);
  s.mode = d.get_radio(6645).value_or(1) == 2 ? SweepMode::revolve : SweepMode::extrude;
  const std::int32_t asked = s.divisions;
  // The counts are known before anything is built: a mesh the object file could not hold is refused.
  const bool revolve = s.mode == SweepMode::revolve;
  const std::int64_t n = revolve ? std::max<std::int64_t>(asked, 3) : asked;
  const std::int64_t c_closed = revolve && s.value > 359.0001f ? 1 : 0;
  const std::int64_t m = t.index.node_count[std::size_t(s.object)], e = t.index.element_count(s.object);
  if (n * e > formats::generated_mesh::max_count || (n + 1 - c_closed) * m > formats::generated_mesh::max_count) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, meshgen::too_many_text, sweep_save_title);
    return;
  }
  build_swept_mesh(t.planar, t.index, s, t.swept);
  if (s.divisions != asked) d.put_integer(6245, s.divisions);
  t.built = true;
  detail::select_3d_view(c);
  show_swept_preview(t.planar, s.object, t.swept, c.program, c.camera);
  kit::set_area(0, 0, 1, 1);
  kit::set_lights(c.display.light_1, c.display.light_2);
  view::redraw_view(c.camera, c.display);
  c.view_mode = core::ViewMode::swept_object;
}

}  // namespace

int run_extrude_revolve_dialog(LibraryContext& c, int action) {
  SweepToolState& t = sweep_of(c);
  switch (action) {
    case 1:
    case 5:
      return choose_planar_mesh(c, t, action == 1);
    case 6:
      if (t.loaded) sweep_kind_changed(t);
      return 0;
    case 2:
      if (t.loaded) build_and_preview(c, t);
      return 0;
    case 3:
      if (!t.loaded || !t.built) return 1;
      return save_new_mesh_object(c.object_path, 4, t.swept, sweep_save_title) ? 0 : 1;
    default:
      return 0;
  }
}

}  // namespace library
