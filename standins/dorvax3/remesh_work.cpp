/*
 * Runs one remesh inside the step frame. The surface beside the target mesh is read and prepared
 * in the box frame, then filled with hexahedra. A negative cell count is meshed once at its size.
 * A positive one is doubled until every body holds an element and the element volume is within 2%
 * of the enclosed volume. The mesh is encoded, parsed back and staged at the target path; its
 * counts, the two flags and the cell count used go into the control, and every exit returns a
 * status for the slot.
 */
#include "remesh_work.hpp"

#include <climits>
#include <cmath>
#include <filesystem>

#include "hex_remesher.hpp"
#include "sysio/fields.hpp"

namespace dorvax3 {

namespace fs = std::filesystem;
namespace gm = formats::generated_mesh;

std::string surface_file_name(const formats::remesh_control::Control& c) {
  // Example: input_kind 1 with object 3 gives obj3_srf.tri.msh; input_kind 0, or object 0, gives
  // fem3_srf.tri.msh.
  if (c.input_kind == 1 && c.selected_object > 0) return "obj" + std::to_string(c.selected_object) + "_srf.tri.msh";
  return "fem3_srf.tri.msh";
}

int remesh_work(remesh_steps::StepRun& run) {
  auto& c = run.control;
  const std::string target(sysio::trim_right(c.target_path));
  if (target.empty()) return remesh_steps::status_output_failed;
  fs::path mesh_path = target;
  // A relative target is taken from the run folder, and the surface is looked for in the target's
  // own folder.
  if (mesh_path.is_relative()) mesh_path = run.folder / mesh_path;
  const fs::path surface_path = mesh_path.parent_path() / surface_file_name(c);

  formats::tri_surface::Surface surface;
  if (!formats::tri_surface::read(surface_path, c.input_kind, surface)) return status_bad_surface;

  Settings settings;
  settings.frame = make_box_frame(c.box_type, {c.box_centre_x, c.box_centre_y, c.box_centre_z}, c.box_rotation_z,
                                  c.box_rotation_y, c.box_rotation_x);
  settings.symmetry[0] = c.symmetry_yz == 1;
  settings.symmetry[1] = c.symmetry_zx == 1;
  settings.symmetry[2] = c.symmetry_xy == 1;
  settings.edge_angle = c.edge_angle;
  PreparedSurface prepared;
  std::string why;
  if (!prepare_surface(surface, settings, prepared, why)) return status_bad_surface;

  const int object_number = c.input_kind == 1 && c.selected_object > 0 ? c.selected_object : 1;
  const bool increase = c.cell_count > 0;
  // The sign picks the mode: -2000 meshes once at 2000 cells, while 2000 may grow to 4000, 8000
  // and on.
  long long cells = std::llabs((long long)c.cell_count);
  MeshResult result;
  for (int attempt = 0;; ++attempt) {
    result = mesh_surface(prepared, settings, cells, object_number);
    // Over the limit on the first try means too large; over it after a doubling means the increase
    // ran out.
    if (result.over_limit) return increase && attempt > 0 ? status_no_increase : status_too_large;
    if (!increase) {
      if (!result.every_body) return status_empty_body;
      break;
    }
    // For an enclosed volume of 1000 the elements may hold 980 to 1020.
    if (result.every_body && std::abs(result.volume - prepared.volume) <= 0.02 * prepared.volume) break;
    if (cells > LLONG_MAX / 4) return status_no_increase;
    cells *= 2;
  }

  gm::GeneratedMesh& mesh = result.mesh;
  mesh.title = target;
  std::string bytes;
  if (!gm::encode(mesh, bytes)) return remesh_steps::status_does_not_fit;
  // The element test runs on the coordinates as the file holds them.
  gm::GeneratedMesh written;
  if (!gm::parse(bytes, written)) return remesh_steps::status_output_failed;
  if (!run.outputs.stage(mesh_path, bytes)) return remesh_steps::status_output_failed;

  c.generated_node_count = mesh.node_count();
  c.generated_element_count = mesh.element_count();
  c.element_test_passed = all_corner_jacobians_positive(written) ? 1 : 0;
  c.edges_reproduced = result.edges_reproduced ? 1 : 0;
  c.cell_count = cells > INT_MAX ? INT_MAX : int(cells);
  return remesh_steps::status_done;
}

}  // namespace dorvax3
