/*
 * Builds new mesh object files and reports their failures in message boxes. A hex mesh read from a
 * bulk-data (NASTRAN) file is checked against the node and element limits, copied into a
 * GeneratedMesh and written as a type 6 object through save_new_mesh_object. Every failure shows
 * one box and returns 1.
 */
#include "library/new_mesh_object.hpp"

#include <algorithm>
#include <optional>

#include "formats/bulk_data_mesh.hpp"
#include "kit/box.hpp"
#include "library/object_library.hpp"
#include "meshgen/new_mesh_object.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace library {

namespace gen = formats::generated_mesh;

// True when the file was written. A write failure names the file; any other status shows the
// writer's detail and then the path.
bool save_new_mesh_object(std::string_view object_path, int mesh_type, gen::GeneratedMesh mesh,
                          std::string_view title) {
  const formats::Outcome o = meshgen::write_new_mesh_object(object_path, mesh_type, std::move(mesh));
  if (o) return true;
  const std::string path(sysio::trim_right(object_path));
  const std::string text = o.status == formats::Status::write_failed ? "The file " + path + " could not be written."
                                                                     : o.detail + "\r\n" + path;
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, std::string(title));
  return false;
}

int import_nastran_hex_mesh(const std::string& object_path, const std::string& nastran_path) {
  formats::bulk_data::HexMesh read;
  const formats::Outcome o = formats::bulk_data::read(nastran_path, read);
  if (!o) {
    std::string cause = o.detail;
    if (o.line > 0) cause = "line " + std::to_string(o.line) + ": " + cause;
    kit::message_box(kit::bb_ok, kit::bi_exclamation, std::string(damaged_file_text) + "\r\n" + cause, bdf_box_title);
    return 1;
  }
  // Counts above gen::max_count are refused before they are narrowed to int for the arrays.
  const std::int64_t n = read.node_count(), m = read.element_count();
  if (n > gen::max_count || m > gen::max_count) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     std::string(meshgen::too_many_text) + "\r\n" + std::string(sysio::trim_right(object_path)),
                     bdf_box_title);
    return 1;
  }
  gen::GeneratedMesh mesh;
  // Coordinates are 3 × n, connectivity 8 × m (eight nodes per hexahedron), object ids m × 1; the
  // read arrays are copied into them in order.
  mesh.coordinates.create(3, int(n));
  mesh.connectivity.create(8, int(m));
  mesh.object_ids.create(int(m), 1);
  std::copy(read.coordinates.begin(), read.coordinates.end(), mesh.coordinates.data());
  std::copy(read.elements.begin(), read.elements.end(), mesh.connectivity.data());
  // 0 on success, 1 on any failure.
  return save_new_mesh_object(object_path, 6, std::move(mesh), bdf_box_title) ? 0 : 1;
}

}  // namespace library
