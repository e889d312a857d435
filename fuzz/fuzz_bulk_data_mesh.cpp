// Hexahedral bulk-data meshes chosen by the user. A mesh that reads has eight references per element,
// each naming one of its nodes. The file reader, in small blocks whose size the first byte sets (so
// that cards, numbers and line ends lie across block borders), reads what the parse of the text reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "formats/bulk_data_mesh.hpp"
#include "formats/read_block.hpp"
#include "fuzz_file.hpp"

namespace {

template <class T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::bulk_data::HexMesh out;
  const formats::Outcome o =
      formats::bulk_data::parse(std::string_view(reinterpret_cast<const char*>(data), size), out);
  if (o) {
    if (out.elements.empty() || out.elements.size() % 8 != 0 || out.coordinates.size() != out.node_ids.size() * 3)
      std::abort();
    for (std::int32_t k : out.elements)
      if (k < 1 || k > out.node_count()) std::abort();
  }
  fuzz::MemoryFile file(std::span<const std::uint8_t>(data, size));
  if (!file.ok()) return 0;
  formats::set_read_block_for_tests(size == 0 ? 1 : 1 + data[0] % 64);
  formats::bulk_data::HexMesh from_file;
  const formats::Outcome c = formats::bulk_data::read(file.path(), from_file);
  formats::set_read_block_for_tests(0);
  if (c.status != o.status || c.detail != o.detail || c.line != o.line) std::abort();
  if (o && (!same_bytes(from_file.node_ids, out.node_ids) || !same_bytes(from_file.elements, out.elements) ||
            !same_bytes(from_file.coordinates, out.coordinates)))
    std::abort();
  return 0;
}
