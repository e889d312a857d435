#pragma once
// New library objects whose mesh comes from elsewhere: a mesh saved from a result (mesh type 3), an
// extruded or revolved 2D mesh (4) and an imported hexahedral mesh (6). Each is the short object file
// (revision, mesh type, no cooling nodes) with the mesh in its ".gen", written by the mesh generator's
// writer of new mesh objects.
#include <string>
#include <string_view>

#include "formats/generated_mesh_file.hpp"
#include "formats/outcome.hpp"
#include "meshgen/new_mesh_object.hpp"

namespace library {

inline constexpr const char* damaged_file_text = "File is damaged or contain inappropriate data";

// meshgen::write_new_mesh_object (meshgen/new_mesh_object.hpp), and on failure one exclamation box
// titled `title` that names the file.
bool save_new_mesh_object(std::string_view object_path, int mesh_type, formats::generated_mesh::GeneratedMesh mesh,
                          std::string_view title);

// Imports a hexahedral bulk-data file as the new object `object_path` (mesh type 6): nodes and
// elements numbered in file order, object number 1. Returns 0 on success; 1 after a box: a file that
// cannot be read or holds no usable mesh gives "File is damaged or contain inappropriate data" with a
// second line naming the cause (and its line), a mesh that cannot be saved names the object file.
int import_nastran_hex_mesh(const std::string& object_path, const std::string& nastran_path);

}  // namespace library
