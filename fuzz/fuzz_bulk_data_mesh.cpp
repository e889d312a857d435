// Hexahedral bulk-data meshes chosen by the user. A mesh that reads has eight references per element,
// each naming one of its nodes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formats/bulk_data_mesh.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::bulk_data::HexMesh out;
  const formats::Outcome o =
      formats::bulk_data::parse(std::string_view(reinterpret_cast<const char*>(data), size), out);
  if (!o) return 0;
  if (out.elements.empty() || out.elements.size() % 8 != 0 || out.coordinates.size() != out.node_ids.size() * 3)
    std::abort();
  for (std::int32_t k : out.elements)
    if (k < 1 || k > out.node_count()) std::abort();
  return 0;
}
