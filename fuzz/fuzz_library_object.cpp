// Library object files of every mesh type: the head, the building-block body, the mesh and cooling records.
#include <cstdint>
#include <string_view>

#include "formats/library_object_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::library_object::LibraryObject out;
  formats::library_object::parse(std::string_view(reinterpret_cast<const char*>(data), size), out);
  return 0;
}
