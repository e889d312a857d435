// The view of a generated mesh file: its outer surface coloured by object.
#include <filesystem>

#include "formats/generated_mesh_file.hpp"
#include "kit/box.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "mesh_scene.hpp"
#include "meshgen/block_editor.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace meshgen {

namespace {

// This view's own colours of materials 1 to 11; every higher material is red.
constexpr std::uint32_t view_colours[11] = {kit::rgb(0, 187, 255),   kit::rgb(255, 238, 0),   kit::rgb(0, 255, 187),
                                            kit::rgb(255, 180, 191), kit::rgb(231, 158, 109), kit::rgb(204, 169, 221),
                                            kit::rgb(244, 238, 177), kit::rgb(121, 210, 230), kit::rgb(188, 224, 217),
                                            kit::rgb(242, 184, 216), kit::rgb(163, 231, 214)};

// Materials 1 to 11 map to view_colours[material - 1], so material 3 takes the third entry. Zero,
// negative numbers and 12 or more all fall through to red.
std::uint32_t view_colour(int material) {
  return material >= 1 && material <= 11 ? view_colours[material - 1] : kit::rgb(255, 0, 0);
}

}  // namespace

// Trailing blanks are trimmed first. With naming_mode and object_number both nonzero, the name is
// "obj<N>.gen" in the path's folder: everything up to and including the last '/' is kept. For
// example, "data/a.mob" with object 4 gives "data/obj4.gen", and a path with no slash gives just
// "obj4.gen". Otherwise the name is the path's companion.
std::string generated_mesh_name(std::string_view path_in, int object_number, int naming_mode) {
  const std::string_view path = sysio::trim_right(path_in);
  if (naming_mode != 0 && object_number != 0) {
    const std::size_t slash = path.rfind('/');
    std::string name(slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1));
    name += "obj";
    name += std::to_string(object_number);
    name += ".gen";
    return name;
  }
  return formats::generated_mesh::companion_path(path);
}

// On any read or material failure the damaged-file box is shown and completed is left as it was.
// scene_capacity is written only once every material has passed.
void show_generated_mesh(std::string_view path, int& completed, int object_number, int material_count, int naming_mode,
                         int& scene_capacity) {
  auto damaged = [] { kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, mesh_file_title); };
  std::string name = generated_mesh_name(path, object_number, naming_mode);
  const bool companion = naming_mode == 0 || object_number == 0;
  // The upper-case retry applies only to companion names. The size check keeps substr from running
  // before the start of the string when the last three characters are replaced.
  if (companion && !sysio::exists(name) && name.size() >= 3) {
    // Meshes copied from systems that ignore case may carry the upper-case extension.
    std::string upper = name.substr(0, name.size() - 3) + "GEN";
    if (sysio::exists(upper)) name = std::move(upper);
  }
  formats::generated_mesh::GeneratedMesh mesh;
  if (!formats::generated_mesh::read(name, mesh)) return damaged();

  const int ne = mesh.element_count();
  // Every facet's material must be one the scene defines.
  for (int e = 1; e <= ne; ++e) {
    // A nonzero object_number colours every element with that one material. An empty mesh passes
    // this loop whatever material_count is.
    const int m = object_number != 0 ? object_number : mesh.object_ids(e);
    if (m < 1 || m > material_count) return damaged();
  }

  const detail::MeshSurface s = detail::mesh_surface(mesh);
  // Each hexahedron has six faces, so 6 * ne bounds the boundary facets.
  scene_capacity = 6 * ne;
  // The count is clamped because an empty mesh can reach here with material_count below 1.
  kit::open_scene(mesh.node_count(), std::int64_t{6} * ne, material_count > 0 ? material_count : 0);
  kit::add_vertices(s.x, s.y, s.z);
  for (int i = 1; i <= material_count; ++i) kit::define_material(i, view_colour(i));
  for (int i = 0; i < s.face_count; ++i) {
    // Each facet takes the object id of the element that owns the face.
    kit::use_material(object_number != 0 ? object_number : mesh.object_ids(s.owners[std::size_t(i)]));
    detail::add_face(s, i);
  }
  kit::close_scene();
  // This is set only after the scene is closed, so a caller can tell a finished view from an early
  // return.
  completed = 1;
}

}  // namespace meshgen
