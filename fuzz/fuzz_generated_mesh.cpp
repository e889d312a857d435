// Generated mesh files (.gen) of one object, in either column layout, read by number and (as the
// assembly step reads them) by position.
#include <cstdint>
#include <string_view>

#include "formats/generated_mesh_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::generated_mesh::GeneratedMesh out;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  formats::generated_mesh::parse(text, out);
  core::OneBased<double, 2> coordinates;
  formats::generated_mesh::parse_positional(text, out, coordinates);
  return 0;
}
