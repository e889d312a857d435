// The block mesh control file and the companion mesh path.
#include <cmath>
#include <filesystem>

#include "formats/block_mesh_control_file.hpp"
#include "formats/generated_mesh_file.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace meshgen {

// Only a trimmed path ending in exactly ".mob" or ".MOB" has a companion; mixed case such as
// ".Mob" gives nullopt.
std::optional<std::string> companion_mesh_path(std::string_view object_path) {
  std::string_view p = sysio::trim_right(object_path);
  if (p.size() < 4) return std::nullopt;
  std::string_view ext = p.substr(p.size() - 4);
  if (ext != ".mob" && ext != ".MOB") return std::nullopt;
  return formats::generated_mesh::companion_path(p);
}

// When the lower-case companion is missing, the same name ending in "GEN" is tried. If neither
// exists, the first name is still returned, so callers always have a path to report.
std::optional<std::string> find_companion_mesh(std::string_view object_path) {
  std::optional<std::string> path = companion_mesh_path(object_path);
  if (!path || sysio::exists(*path)) return path;
  std::string upper = path->substr(0, path->size() - 3) + "GEN";
  if (sysio::exists(upper)) return upper;
  return path;
}

// Returns the message for the first problem found, or nullopt when the set can be written. The
// array sizes are checked before any block is read, and the polar and element totals are checked
// only after every block has passed.
std::optional<std::string> check_block_set_for_generator(const core::BuildingBlockSet& s) {
  const int n = s.block_count;
  if (n < 1) return "The object has no blocks.";
  if (!s.block_system.exists() || s.block_system.count() < n || !s.block_points.exists() ||
      s.block_points.count() < n || !s.block_mesh_control.exists() || s.block_mesh_control.count() < n)
    return "The block arrays do not hold every block.";
  if (n > formats::block_mesh_control::max_blocks) return "The object has more than 499 blocks.";
  int polar = 0;
  // A long long is used because up to 499 blocks of up to 999 cubed elements each would overflow
  // 32 bits.
  long long elements = 0;
  for (int b = 1; b <= n; ++b) {
    const int system = s.block_system(b);
    if (system < 1 || system > 3) return "Block " + std::to_string(b) + " has no valid coordinate system.";
    if (system == 3) ++polar;
    long long block_elements = 1;
    for (int d = 1; d <= 3; ++d) {
      const int divisions = s.block_mesh_control(d, core::block_divisions, b);
      const int kind = s.block_mesh_control(d, core::block_concentration, b);
      const int factor = s.block_mesh_control(d, core::block_density_factor, b);
      if (divisions < 1 || divisions > formats::block_mesh_control::max_list_value)
        return "Block " + std::to_string(b) + " has element divisions outside 1 to 999.";
      if (kind < 1 || kind > 4) return "Block " + std::to_string(b) + " has an unknown concentration kind.";
      if (factor < 1 || factor > formats::block_mesh_control::max_list_value)
        return "Block " + std::to_string(b) + " has a mesh density factor outside 1 to 999.";
      block_elements *= divisions;
    }
    elements += block_elements;
    // Only points 1 to 20 are checked, matching the 20 points per block written below.
    for (int j = 1; j <= 20; ++j)
      for (int c = 1; c <= 3; ++c)
        if (!std::isfinite(s.block_points(c, j, b)))
          return "Block " + std::to_string(b) + " has a point that is not a number.";
  }
  if (polar > formats::block_mesh_control::max_polar_blocks) return "The object has more than 99 polar blocks.";
  if (elements > 99999) return "The mesh would have more than 99999 nodes or elements.";
  return std::nullopt;
}

formats::Outcome write_block_mesh_control_file(const core::BuildingBlockSet& s, std::string_view object_path) {
  namespace bmc = formats::block_mesh_control;
  std::optional<std::string> mesh_path = companion_mesh_path(object_path);
  if (!mesh_path) return formats::failed(formats::Status::unsupported, "The object file name must end in .mob.");
  if (mesh_path->size() > bmc::path_width)
    return formats::failed(formats::Status::too_large, "The object file path is longer than 256 characters.");
  if (std::optional<std::string> why = check_block_set_for_generator(s))
    return formats::failed(formats::Status::too_large, *why);

  const int n = s.block_count;
  bmc::BlockMeshControl c;
  c.mesh_path = *mesh_path;
  // Indexed by block, with slot 0 unused. Cylindrical blocks get 1, 2, ..., polar blocks get -1,
  // -2, ..., and other blocks get 0. For systems 1, 2, 3, 2 the numbers are 0, 1, -1, 2, and each
  // non-zero number adds one entry to systems.
  std::vector<std::int32_t> system_number(std::size_t(n) + 1, 0);
  int cylindrical = 0, polar = 0;
  for (int b = 1; b <= n; ++b) {
    if (s.block_system(b) == 2) {
      system_number[std::size_t(b)] = ++cylindrical;
      c.systems.push_back({system_number[std::size_t(b)], {}});
    } else if (s.block_system(b) == 3) {
      system_number[std::size_t(b)] = -(++polar);
      c.systems.push_back({system_number[std::size_t(b)], {}});
    }
  }
  // The counts are blocks, points (20 per block), non-zero coordinate systems, and a zero.
  c.counts = {n, 20 * n, cylindrical + polar, 0};
  for (int b = 1; b <= n; ++b) {
    std::array<std::int32_t, 22> rec{};
    // Each record holds the block number twice, then the global numbers of its 20 points; for
    // example, block 2 refers to points 21 to 40.
    rec[0] = rec[1] = b;
    for (int j = 1; j <= 20; ++j) rec[std::size_t(j + 1)] = 20 * (b - 1) + j;
    c.blocks.push_back(rec);
  }
  for (int b = 1; b <= n; ++b)
    for (int j = 1; j <= 20; ++j)
      c.points.push_back({system_number[std::size_t(b)],
                          20 * (b - 1) + j,
                          {s.block_points(1, j, b), s.block_points(2, j, b), s.block_points(3, j, b)}});
  for (int b = 1; b <= n; ++b) {
    bmc::BlockLists l;
    l.block = b;
    for (int d = 1; d <= 3; ++d) {
      l.divisions[std::size_t(d - 1)] = s.block_mesh_control(d, core::block_divisions, b);
      l.lengths[std::size_t(d - 1)] = build_concentration_list(s.block_mesh_control(d, core::block_divisions, b),
                                                               s.block_mesh_control(d, core::block_concentration, b),
                                                               s.block_mesh_control(d, core::block_density_factor, b));
    }
    c.lists.push_back(std::move(l));
  }
  // The file always goes to the same name in the program folder, not beside the object, so every
  // write replaces the previous control file.
  return bmc::write(std::filesystem::path(sysio::join(sysio::program_folder().string(), control_file_name)), c);
}

}  // namespace meshgen
