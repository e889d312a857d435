// Building-block library object files (mesh type 1): blocks, points and mesh control.
#include <cstdint>
#include <string_view>

#include "formats/building_block_object_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  core::BuildingBlockSet out;
  formats::building_block_object::parse(std::string_view(reinterpret_cast<const char*>(data), size), out);
  return 0;
}
