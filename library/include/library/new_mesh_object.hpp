#pragma once
// New library objects whose mesh comes from elsewhere: a mesh saved from a result (mesh type 3), an
// extruded or revolved 2D mesh (4) and an imported hexahedral mesh (6). Each is the short object file
// (revision, mesh type, no cooling nodes) with the mesh in its ".gen".
#include <string>
#include <string_view>

#include "formats/generated_mesh_file.hpp"
#include "formats/outcome.hpp"

namespace library {

inline constexpr const char* damaged_file_text = "File is damaged or contain inappropriate data";
inline constexpr const char* too_many_text = "The mesh has more than 99999 nodes or elements.";
inline constexpr const char* long_path_text = "The path is longer than 256 characters.";

// Writes `<name>.mob` and `<name>.gen` for an object path ending in ".mob" or ".MOB". Everything is
// checked before a file is touched: the path (at most 256 bytes, the ".gen" title field), the counts
// (at most 99999 nodes and elements), the mesh's own fields. The ".gen" goes first; when the object
// file then fails, the ".gen" is removed again, so after any failure neither file is left. The mesh's
// title is replaced by the object path.
formats::Outcome write_new_mesh_object(std::string_view object_path, int mesh_type,
                                       formats::generated_mesh::GeneratedMesh mesh);

// As write_new_mesh_object, and on failure one exclamation box titled `title` that names the file.
bool save_new_mesh_object(std::string_view object_path, int mesh_type, formats::generated_mesh::GeneratedMesh mesh,
                          std::string_view title);

// Imports a hexahedral bulk-data file as the new object `object_path` (mesh type 6): nodes and
// elements numbered in file order, object number 1. Returns 0 on success; 1 after a box: a file that
// cannot be read or holds no usable mesh gives "File is damaged or contain inappropriate data" with a
// second line naming the cause (and its line), a mesh that cannot be saved names the object file.
int import_nastran_hex_mesh(const std::string& object_path, const std::string& nastran_path);

}  // namespace library
