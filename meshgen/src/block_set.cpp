// The building-block set: resizing, placing points in the global frame, the object file body.
#include <cmath>

#include "formats/building_block_object_file.hpp"
#include "kit/box.hpp"
#include "meshgen/meshgen.hpp"
#include "turn_pair.hpp"

namespace meshgen {

namespace {

// Corner coordinates of a unit cube, listed as points 1 to 8, used to seed the first eight points
// of every block added once the point array already exists.
constexpr float kUnitCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Defaults for each of the three directions of block b: 5 divisions, concentration kind 1 (which
// build_concentration_list turns into equal lengths) and density factor 2.
void default_control(core::OneBased<std::int32_t, 3>& control, int b) {
  for (int d = 1; d <= 3; ++d) {
    control(d, core::block_divisions, b) = 5;
    control(d, core::block_concentration, b) = 1;
    control(d, core::block_density_factor, b) = 2;
  }
}

}  // namespace

// A negative count is clamped to zero, and nothing is touched when storage exists and the count is
// unchanged. Control rows get defaults only for the blocks that are new, or for all blocks when
// the control array did not exist before.
void resize_meshgen_arrays(core::OneBased<std::int32_t, 1>& block_system,
                           core::OneBased<std::int32_t, 3>& block_mesh_control, int new_count,
                           core::OneBased<float, 3>& block_points, float& mesh_top_z) {
  if (new_count < 0) new_count = 0;
  const bool had_storage = block_system.exists();
  const int previous = had_storage ? block_system.count() : 0;
  if (had_storage && previous == new_count) return;

  block_system.resize(new_count, 1);

  const bool had_control = block_mesh_control.exists();
  block_mesh_control.resize(3, 3, new_count, 0);
  for (int b = had_control ? previous + 1 : 1; b <= new_count; ++b) default_control(block_mesh_control, b);

  if (!block_points.exists()) {
    // On first creation every point is zero and mesh_top_z is left as it was.
    block_points.create(3, 22, new_count, 0.0f);  // no cubes, and the top stays
    return;
  }
  block_points.resize(3, 22, new_count, 0.0f);
  for (int b = previous + 1; b <= new_count; ++b) {
    for (int j = 1; j <= 8; ++j)
      for (int c = 1; c <= 3; ++c) block_points(c, j, b) = kUnitCube[j - 1][c - 1];
    // Each new block sits one unit above the current top, and the top then rises to the cube's top
    // face. For example, with a top of 0 the block origin is at z 1 and the top becomes 2; the
    // next block gets origin 3 and the top becomes 4.
    const float origin_z = mesh_top_z + 1.0f;
    block_points(3, core::block_point_origin, b) = origin_z;
    for (int j = 1; j <= 8; ++j)
      if (block_points(3, j, b) + origin_z > mesh_top_z) mesh_top_z = block_points(3, j, b) + origin_z;
  }
}

// The pairs (x,y), (z,x) and (y,z) are turned in that order by the third, second and first
// rotation, and only then is the origin added; changing the order gives a different point.
void place_block_point(std::array<float, 3>& p, const std::array<float, 3>& origin,
                       const std::array<float, 3>& rotations) {
  detail::turn_pair(p[0], p[1], rotations[2]);
  detail::turn_pair(p[2], p[0], rotations[1]);
  detail::turn_pair(p[1], p[2], rotations[0]);
  p[0] = p[0] + origin[0];
  p[1] = p[1] + origin[1];
  p[2] = p[2] + origin[2];
}

formats::Outcome write_building_block_object(std::string_view object_path, const core::BuildingBlockSet& set) {
  return formats::building_block_object::write(std::filesystem::path(std::string(object_path)), set);
}

bool read_building_block_object(std::string_view object_path, core::BuildingBlockSet& set) {
  formats::Outcome o = formats::building_block_object::read(std::filesystem::path(std::string(object_path)), set);
  // On failure the outcome's detail is dropped and only the general damaged-file message is shown.
  if (o) return true;
  kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, open_title);
  return false;
}

}  // namespace meshgen
