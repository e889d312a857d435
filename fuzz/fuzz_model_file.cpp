// The model file <case>.dat: header, mesh, per-object data, symmetry codes and tool plates.
#include <cstdint>
#include <string>

#include "formats/model_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::ModelFileContent out;
  formats::ModelFileReadInfo info;
  if (formats::model_file::parse(std::string(reinterpret_cast<const char*>(data), size), out, info)) {
    formats::model_file::check_limits(out);
    formats::model_file::count_coded_nodes(out);
  }
  return 0;
}
