#pragma once
// New library objects whose mesh is made whole elsewhere: the short object file (revision, mesh type,
// no cooling nodes) with the mesh in its ".gen". The library's result, swept and imported meshes and the
// refinement and deletion tools' saves all write them here.
#include <string_view>

#include "formats/generated_mesh_file.hpp"
#include "formats/outcome.hpp"

namespace meshgen {

inline constexpr const char* too_many_text = "The mesh has more than 99999 nodes or elements.";
inline constexpr const char* long_path_text = "The path is longer than 256 characters.";

// Writes `<name>.mob` and `<name>.gen` for an object path ending in ".mob" or ".MOB". Everything is
// checked before a file is touched: the path (at most 256 bytes, the ".gen" title field), the counts
// (at most 99999 nodes and elements), the mesh's own fields. The ".gen" goes first; when the object
// file then fails, the ".gen" is removed again if this call made it, so that no new file is left and
// no file that was there before is taken away. The mesh's title is replaced by the object path.
// `short_cooling_count`: the cooling count is written as (1X,I3), as the mesh tools' objects have it.
formats::Outcome write_new_mesh_object(std::string_view object_path, int mesh_type,
                                       formats::generated_mesh::GeneratedMesh mesh, bool short_cooling_count = false);

}  // namespace meshgen
