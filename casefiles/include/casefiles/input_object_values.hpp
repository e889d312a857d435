#pragma once
// Object values that a result takes from the data file of its case: each object's kind, and the
// melting temperature of each object's material. Two partial walks over "<case>.i3d" of any
// revision; neither shows a message nor creates a file.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/one_based.hpp"

namespace casefiles {

// The data file beside a result: the result path up to its last "_", then ".i3d"; "" when the
// path has no "_" or its only one is the first character.
std::string result_data_file(std::string_view result_path);

// The kind of every object (1 electrode, 2 workpiece, 3 coating, -1 interface) into kinds(1..O).
// Nothing is read unless the file exists, its object count is `object_count` and its case mode is
// 0; kinds not reached keep the caller's values. Returns 0 when every kind was read, else 1.
std::int32_t read_input_object_values(const std::string& result_path, std::int32_t object_count,
                                      core::OneBased<std::int32_t, 1>& kinds);

// The melting temperature of every object's material into melting(1..O), interfaces the mean of
// their two base objects; `largest` is raised to the largest melting temperature of the case's
// materials. `found` is 1 only when the walk reached the end of the material block.
void read_input_object_parameters(const std::string& result_path, std::int32_t& found, std::int32_t object_count,
                                  core::OneBased<float, 1>& melting, float& largest);

}  // namespace casefiles
