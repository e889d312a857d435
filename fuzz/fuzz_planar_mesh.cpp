// 2D meshes of the sister program chosen by the user. A mesh that reads has corners naming its nodes
// and object numbers 1..K, each used.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "formats/planar_mesh_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::planar_mesh::PlanarMesh m;
  const formats::Outcome o =
      formats::planar_mesh::parse(std::string_view(reinterpret_cast<const char*>(data), size), m);
  if (!o) return 0;
  if (m.element_count() < 1 || m.object_count < 1) std::abort();
  std::vector<char> used(std::size_t(m.object_count) + 1, 0);
  for (int k = 1; k <= m.element_count(); ++k) {
    for (int q = 1; q <= 4; ++q)
      if (m.corners(q, k) < 1 || m.corners(q, k) > m.node_count()) std::abort();
    if (m.object_ids(k) < 1 || m.object_ids(k) > m.object_count) std::abort();
    used[std::size_t(m.object_ids(k))] = 1;
  }
  for (int j = 1; j <= m.object_count; ++j)
    if (!used[std::size_t(j)]) std::abort();
  return 0;
}
