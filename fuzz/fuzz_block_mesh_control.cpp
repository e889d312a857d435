// The block mesh control file (mesh3.txt) that the block mesh generator reads.
#include <cstdint>
#include <string_view>

#include "formats/block_mesh_control_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::block_mesh_control::BlockMeshControl out;
  formats::block_mesh_control::parse(std::string_view(reinterpret_cast<const char*>(data), size), out);
  return 0;
}
