#pragma once
// 2D quadrilateral meshes of the sister program (".msh"), read only. List-directed text; each group
// starts on a new line, may run over several lines, and whatever follows it on its last line is
// ignored:
//
//   N                                         node count
//   N times   number, x, y                    the number is not used: nodes are 1..N in file order
//   E                                         element count
//   E times   number, n1, n2, n3, n4, object, one real   number and real not used
//
// The mesh lies in its x-y plane. Object numbers run from 1 to the number of distinct objects.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"

namespace formats::planar_mesh {

struct PlanarMesh {
  core::OneBased<float, 2> coordinates;        // 2 x N: x, y
  core::OneBased<std::int32_t, 2> corners;     // 4 x E: node numbers 1..N
  core::OneBased<std::int32_t, 1> object_ids;  // E: 1..object_count
  std::int32_t object_count = 0;               // K, the number of distinct object numbers
  int node_count() const { return coordinates.exists() ? coordinates.count() : 0; }
  int element_count() const { return corners.exists() ? corners.count() : 0; }
};

// Never throws; `out` is replaced only on success. Damage (with its line): a missing or unreadable
// item, a negative count or more groups than the file has lines, no element, a corner outside 1..N,
// an object number below 1, object numbers with a gap (1..K must all be used). A missing file:
// Status::missing.
Outcome read(const std::filesystem::path& path, PlanarMesh& out);
Outcome parse(std::string_view text, PlanarMesh& out);

}  // namespace formats::planar_mesh
