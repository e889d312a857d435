#pragma once
// The models of the pick benchmark and its anchor: generated meshes, their boundary faces and a camera
// fitted to them as the result views fit theirs, in a 1200 x 800 view of the headless kit.

#include <array>
#include <string>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/view_state.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "synthetic_mesh.hpp"
#include "view/camera.hpp"
#include "view/picking.hpp"

namespace pick_models {

inline constexpr int view_width = 1200, view_height = 800;
// The cursor of the two picks: the view's centre and a point near its upper left corner.
inline constexpr std::array<std::array<int, 2>, 2> cursors{{{600, 400}, {30, 20}}};

struct Model {
  std::string name;
  bench_gen::SyntheticMesh mesh;
  core::BoundaryFaceList faces;
  core::ViewCamera camera;
  view::PickMesh pick() const {
    view::PickMesh m;
    m.face_count = faces.face_count;
    m.node_count = mesh.node_count;
    m.element_objects = mesh.object_ids.storage();
    m.boundary_faces = faces.faces.storage();
    m.face_elements = faces.owners.storage();
    m.node_coords = mesh.coordinates.storage();
    return m;
  }
};

// The headless kit with the view's size, once per program.
inline void start_kit() {
  static bool started = false;
  if (started) return;
  started = true;
  kit::start_headless();
  kit::headless::set_client_size(view_width, view_height);
  kit::select_gl_target(kit::Target{});
}

inline void prepare(Model& m) {
  start_kit();
  core::extract_boundary_faces(m.mesh.connectivity, m.faces, m.mesh.element_count);
  std::vector<float> x, y, z;
  for (int n = 1; n <= m.mesh.node_count; ++n) {
    x.push_back(m.mesh.coordinates(1, n));
    y.push_back(m.mesh.coordinates(2, n));
    z.push_back(m.mesh.coordinates(3, n));
  }
  core::DisplayOptions display;
  view::reset_camera_parameters(m.camera);
  view::fit_view_to_nodes(m.camera, x, y, z);
  view::redraw_view(m.camera, display);
  m.camera.pick_aspect = static_cast<float>(view_height) / static_cast<float>(view_width);
}

// name: "sheets_100k", "sheets_1m", "plate_1m" (a one-layer plate whose nodes, about 1M, all lie on its
// boundary) or "cube_<n>".
inline Model make(const std::string& name) {
  Model m;
  m.name = name;
  if (name == "sheets_100k")
    m.mesh = bench_gen::make_two_sheets(158, 158, 2);
  else if (name == "sheets_1m")
    m.mesh = bench_gen::make_two_sheets(500, 500, 2);
  else if (name == "plate_1m") {
    bench_gen::BlockSpec s;
    s.nx = s.ny = 710;
    s.nz = 1;
    s.objects = 1;
    s.spacing = 0.25f;
    m.mesh = bench_gen::make_block(s);
  } else if (name.rfind("cube_", 0) == 0)
    m.mesh = bench_gen::make_cube(std::stoi(name.substr(5)), 2);
  prepare(m);
  return m;
}

}  // namespace pick_models
