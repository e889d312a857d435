#pragma once
// Library objects for the tests of the refinement and deletion tools: structured blocks written as
// objects of a given mesh type, and a two-block building-block object in both of its forms.
#include <cstdint>
#include <string>

#include "formats/generated_mesh_file.hpp"

namespace fixtures {

// A block of nx x ny x nz unit cubes with its lower corner at the origin, numbered x fastest.
formats::generated_mesh::GeneratedMesh unit_block(int nx, int ny, int nz);

// Writes `object_path` (".mob", revision 4.00, the mesh type, no cooling nodes) and its ".gen".
void write_mesh_object(const std::string& object_path, std::int32_t mesh_type,
                       const formats::generated_mesh::GeneratedMesh& mesh);

// Two building blocks of 2 x 2 x 2 unit cubes; block 2 has its origin at (2, 0, 0) and is turned by 90
// degrees about z, so its nodes in its own frame differ from where they land. Old form: no revision line,
// each block's elements in its own frame in the ".gen" (object number = block). New form: revision 4.00
// with the placed mesh in the ".mob" (nodes on the blocks' common face given twice).
void write_old_block_object(const std::string& object_path);
void write_new_block_object(const std::string& object_path);

}  // namespace fixtures
