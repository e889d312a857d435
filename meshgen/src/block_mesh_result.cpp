// The mesh the block mesh generator made for the edited object: placed, measured and drawn.
#include "formats/generated_mesh_file.hpp"
#include "kit/box.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "mesh_scene.hpp"
#include "meshgen/block_editor.hpp"
#include "meshgen/meshgen.hpp"
#include "view/camera.hpp"

namespace meshgen {

bool read_block_mesh_result(const core::OneBased<float, 2>& origins, const core::OneBased<float, 2>& rotations,
                            int block_count, int selected_block, std::string_view object_path, float& top_z,
                            MeshViewWords words, bool report, std::string_view cause) {
  auto damaged = [report, cause] {
    if (report)
      kit::message_box(kit::bb_ok, kit::bi_exclamation, kit::with_cause(damaged_file_text, cause), mesh_file_title);
    return false;
  };
  // The generator writes exactly the companion name; no other spelling is taken for its mesh.
  const std::optional<std::string> path = companion_mesh_path(object_path);
  if (!path) return damaged();
  formats::generated_mesh::GeneratedMesh mesh;
  if (!formats::generated_mesh::read(*path, mesh)) return damaged();
  // An element from a block the set does not have has no frame to be placed in.
  if (!place_block_mesh_nodes(origins, rotations, block_count, mesh.object_ids, mesh.connectivity, mesh.coordinates))
    return damaged();

  const detail::MeshSurface s = detail::mesh_surface(mesh);
  float top = -1.0e9f;
  for (float z : s.z)
    if (z > top) top = z;
  top_z = top;

  view::fit_if_requested(words.fit_view_request, words.camera, s.x, s.y, s.z);

  const int ne = mesh.element_count();
  words.scene_capacity = 6 * ne;
  kit::open_scene(mesh.node_count(), std::int64_t{6} * ne, std::int64_t{6} * ne);
  kit::add_vertices(s.x, s.y, s.z);
  for (int i = 0; i < s.face_count; ++i) {
    const int m = mesh.object_ids(s.owners[std::size_t(i)]);
    kit::use_material(m);
    kit::define_material(m, m == selected_block && block_count > 1 ? kit::rgb(255, 238, 0) : kit::rgb(0, 187, 255));
    detail::add_face(s, i);
  }
  kit::close_scene();
  return true;
}

}  // namespace meshgen
