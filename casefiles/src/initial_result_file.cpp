/*
 * Checks a mesh's counts and array shapes, then writes them through formats::initial_result_file
 * to the path that path_for_model derives from the model path. The Content holds spans over the
 * arrays' own storage rather than copies, so the arrays must outlive the write call.
 */
#include "casefiles/casefiles.hpp"
#include "formats/initial_result_file.hpp"

namespace casefiles {

using core::OneBased;
using formats::Outcome;
using formats::Status;

Outcome write_initial_result_file(std::string_view model_path, std::int32_t element_count, std::int32_t node_count,
                                  const OneBased<std::int32_t, 1>& element_objects,
                                  const OneBased<std::int32_t, 2>& connectivity,
                                  const OneBased<float, 2>& coordinates) {
  // Negative counts fail as damage before anything is built; zero counts pass.
  if (node_count < 0 || element_count < 0) return formats::failed(Status::damaged, "negative node or element count");
  formats::initial_result_file::Content c;
  c.node_count = node_count;
  c.element_count = element_count;
  c.coordinates = std::span<const float>(coordinates.data(), coordinates.size());
  c.connectivity = std::span<const std::int32_t>(connectivity.data(), connectivity.size());
  c.element_objects = std::span<const std::int32_t>(element_objects.data(), element_objects.size());
  // Only arrays that exist are shape-checked: each node needs 3 coordinates and each element needs
  // 8 connectivity entries along the second dimension.
  if (coordinates.exists() && coordinates.extent(1) != 3)
    return formats::failed(Status::damaged, "node coordinates are not 3 per node");
  if (connectivity.exists() && connectivity.extent(1) != 8)
    return formats::failed(Status::damaged, "element connectivity is not 8 per element");
  return formats::initial_result_file::write(formats::initial_result_file::path_for_model(model_path), c);
}

}  // namespace casefiles
