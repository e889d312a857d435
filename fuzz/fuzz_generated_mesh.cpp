// Generated mesh files (.gen) of one object, in either column layout.
#include <cstdint>
#include <string_view>

#include "formats/generated_mesh_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::generated_mesh::GeneratedMesh out;
  formats::generated_mesh::parse(std::string_view(reinterpret_cast<const char*>(data), size), out);
  return 0;
}
