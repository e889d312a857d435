// The calculation module's two input files, read by columns; the model file turned into them.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/model_file.hpp"
#include "formats/solver_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  formats::solver_input::MeshInput mesh;
  formats::solver_input::parse_mesh(text, mesh);
  formats::solver_input::ToolInput tools;
  formats::solver_input::parse_tools(text, tools);
  // The same bytes as a model file read for the solver input, then encoded.
  formats::ModelFileContent model;
  formats::ModelFileReadInfo info;
  if (formats::model_file::parse(std::string(text), model, info, formats::ModelFileReadMode::solver_input)) {
    std::string out;
    formats::solver_input::encode_mesh(model, out);
    formats::solver_input::encode_tools(model, out);
  }
  return 0;
}
