// The initial result file <case>_initial.r3d: a result step file (8-byte records, little-endian)
// holding the model's mesh with every result empty. Written in record order in large chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"
#include "sysio/atomic_file.hpp"

namespace formats::initial_result_file {

// The mesh, as views of the model's arrays (entries 1..count in 1-based order).
struct Content {
  std::int32_t node_count = 0;
  std::int32_t element_count = 0;
  std::span<const float> coordinates;             // 3N: x, y, z per node
  std::span<const std::int32_t> connectivity;     // 8E
  std::span<const std::int32_t> element_objects;  // E
};

// <case>_initial.r3d for the model file <case>.dat.
std::string path_for_model(std::string_view model_path);

// Records of the file: 74 + 41N + 17E.
std::int64_t record_count(std::int64_t nodes, std::int64_t elements);

// Counts not negative and the views long enough.
Outcome check(const Content& c);

// The whole file in memory (tests and small meshes).
Outcome encode(const Content& c, std::vector<std::byte>& out);

// The bytes in record order into an open file, without committing it.
Outcome stream(const Content& c, sysio::AtomicFile& file);

// check, stream and an atomic replace; the old file stays on failure.
Outcome write(const std::filesystem::path& path, const Content& c);

}  // namespace formats::initial_result_file
