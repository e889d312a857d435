/*
 * Creates a library object file together with its generated-mesh companion, whose path comes from
 * companion_mesh_path. The path and the counts are checked first. Both records are then encoded
 * into a buffer that is never written, so an encoding failure returns before any file changes. The
 * mesh file is written before the object file.
 */
#include "meshgen/new_mesh_object.hpp"

#include <optional>
#include <string>

#include "formats/library_object_file.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace meshgen {

namespace gen = formats::generated_mesh;
namespace lob = formats::library_object;

formats::Outcome write_new_mesh_object(std::string_view object_path, int mesh_type, gen::GeneratedMesh mesh,
                                       bool short_cooling_count) {
  const std::string path(sysio::trim_right(object_path));
  const std::optional<std::string> gen_path = companion_mesh_path(path);
  if (!gen_path) return formats::failed(formats::Status::unsupported, "File type must be *.mob");
  if (path.size() > gen::title_width) return formats::failed(formats::Status::too_large, long_path_text);
  if (mesh.node_count() > gen::max_count || mesh.element_count() > gen::max_count)
    return formats::failed(formats::Status::too_large, too_many_text);
  mesh.title = path;
  lob::LibraryObject object;
  object.has_revision = true;
  object.revision = lob::current_revision;
  object.mesh_type = mesh_type;
  object.cooling_nodes.create(0, 0);
  object.short_cooling_count = short_cooling_count;
  std::string bytes;
  formats::Outcome o = gen::encode(mesh, bytes);
  if (o) o = lob::encode(object, bytes);
  if (!o) return o;
  const bool mesh_was_there = sysio::exists(*gen_path);
  o = gen::write(*gen_path, mesh);
  if (!o) return o;
  o = lob::write(path, object);
  // When the object cannot be written, only a mesh file this call created is removed; one that
  // existed before stays, already overwritten.
  if (!o && !mesh_was_there) sysio::remove_file(*gen_path);
  return o;
}

}  // namespace meshgen
