// The model file <case>.dat: header, mesh, per-object data, symmetry codes and tool plates, read by
// the main program and by the boundary-code step (which rewrites what it read).
#include <cstdint>
#include <string>

#include "formats/model_file.hpp"
#include "formats/model_file_boundary.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  formats::ModelFileContent out;
  formats::ModelFileReadInfo info;
  if (formats::model_file::parse(text, out, info)) {
    formats::model_file::check_limits(out);
    formats::model_file::count_coded_nodes(out);
  }
  formats::model_file::BoundaryStepModel m;
  if (formats::model_file::parse_boundary_step(text, m)) {
    std::string bytes;
    formats::model_file::encode_boundary_step(m, bytes);
  }
  return 0;
}
