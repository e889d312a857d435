// Writes the pick benchmark's models for bench/anchors/pick_anchor.py: per model the coordinates,
// connectivity, element objects, boundary faces and face elements as raw arrays, and in the header the
// fitted camera, the view's size and the two cursors with the nodes our pick finds there.
// Usage: export_pick_models <folder> [model ...]

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pick_models.hpp"
#include "raw_model.hpp"

namespace {

// Formats a 3-vector as a JSON array. Nine significant digits are enough to bring a float back
// exactly.
std::string vec(const std::array<float, 3>& v) {
  char b[160];
  std::snprintf(b, sizeof b, "[%.9g, %.9g, %.9g]", v[0], v[1], v[2]);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a folder the program prints its usage and exits with 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: export_pick_models <folder> [model ...]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  // Model names come from the arguments after the folder; with none given, the three default
  // models are exported.
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) names = {"sheets_100k", "sheets_1m", "plate_1m"};
  for (const std::string& name : names) {
    pick_models::Model m = pick_models::make(name);
    const view::PickMesh mesh = m.pick();
    const core::DisplayOptions display;
    std::string picks;
    // Picks at each cursor with the same call and radius the pick benchmark uses, and collects the
    // results as comma-separated JSON objects holding the cursor and the node found.
    for (const auto& c : pick_models::cursors) {
      m.camera.pick_x = c[0];
      m.camera.pick_y = c[1];
      const int node = view::pick_node_at_cursor(mesh, m.camera, display, 1.0f, core::PickState::distance_node);
      picks += (picks.empty() ? "" : ", ") + std::string("{\"x\": ") + std::to_string(c[0]) +
               ", \"y\": " + std::to_string(c[1]) + ", \"node\": " + std::to_string(node) + "}";
    }
    // face_count bounds the exported spans: the boundary faces hold 4 nodes per face, so first(4 *
    // faces) leaves out any storage past the counted faces.
    const std::size_t faces = static_cast<std::size_t>(m.faces.face_count);
    // Each array's last argument is its row width: 3 coordinates, 8 corners per hexahedron, 4
    // nodes per face, and one value per element or face.
    const bench_gen::RawArray arrays[] = {
        bench_gen::raw_array("coordinates", mesh.node_coords, 3),
        bench_gen::raw_array("connectivity", m.mesh.connectivity.storage(), 8),
        bench_gen::raw_array("objects", mesh.element_objects, 1),
        bench_gen::raw_array("faces", mesh.boundary_faces.first(4 * faces), 4),
        bench_gen::raw_array("face_elements", mesh.face_elements.first(faces), 1),
    };
    // These fields go into the header next to the arrays. "from 1" records that node and element
    // numbers start at 1.
    const std::string extra =
        "\"numbering\": \"from 1\",\n  \"camera\": {\"eye\": " + vec(m.camera.eye) +
        ", \"target\": " + vec(m.camera.target) + ", \"up\": " + vec(m.camera.up) +
        ", \"horizontal_half_tangent\": 0.16666667},\n  \"view\": [" + std::to_string(pick_models::view_width) + ", " +
        std::to_string(pick_models::view_height) + "],\n  \"pick_radius\": 1.0,\n  \"picks\": [" + picks + "]";
    // The first model that cannot be written ends the program with 1, and the models after it are
    // not written.
    if (!bench_gen::write_raw_model((dir / name).string(), arrays, extra)) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).string().c_str());
      return 1;
    }
    std::printf("%s: %d nodes, %d elements, %d faces\n", name.c_str(), m.mesh.node_count, m.mesh.element_count,
                m.faces.face_count);
  }
  return 0;
}
