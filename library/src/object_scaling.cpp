// The scaling tool: the object's extents, the six coupled fields of the scale dialog and the rewrite
// of the object's files with the scaled mesh (and block layout).
#include <cmath>

#include "core/building_block_set.hpp"
#include "core/object_boxes.hpp"
#include "library/object_tools.hpp"

namespace library {

namespace {

// A factor this close to 1 leaves its axis alone.
constexpr float unchanged_factor = 0.0001f;

core::OneBased<float, 1>& axis_of(EditedLibraryObject& o, int a) { return a == 0 ? o.x : a == 1 ? o.y : o.z; }

void load(ScaleToolState& t, std::string_view path, std::int32_t& mesh_type, ScaleValues& v, ScaleResult& result) {
  const formats::Outcome r = load_library_object_for_edit(path, mesh_type, t.object, false);
  if (!r) {
    result.status = r.status == formats::Status::unsupported ? ScaleStatus::nothing_loaded : ScaleStatus::damaged;
    result.file = std::string(path);
    return;
  }
  for (int a = 0; a < 3; ++a) {
    float lo = 1.0e9f, hi = -1.0e9f;
    const core::OneBased<float, 1>& c = axis_of(t.object, a);
    for (std::int32_t k = 1; k <= t.object.node_count; ++k) {
      lo = std::min(lo, c(k));
      hi = std::max(hi, c(k));
    }
    t.minimum[std::size_t(a)] = lo;
    t.initial_extent[std::size_t(a)] = hi - lo;
    v.sizes[std::size_t(a)] = t.last_size[std::size_t(a)] = hi - lo;
    v.percents[std::size_t(a)] = t.last_percent[std::size_t(a)] = 100.0f;
  }
  v.lock = 0;
}

// Size or percentage of axis a changed (is_size tells which): its partner, and with the lock the
// other axes, follow by the same factor.
void couple(ScaleToolState& t, int a, bool is_size, ScaleValues& v) {
  const float last = is_size ? t.last_size[std::size_t(a)] : t.last_percent[std::size_t(a)];
  const float now = is_size ? v.sizes[std::size_t(a)] : v.percents[std::size_t(a)];
  if (!(last > 0.0f)) return;  // nothing loaded yet
  const float f = now / last;
  for (int b = 0; b < 3; ++b) {
    if (b != a && v.lock != 1) continue;
    if (b != a || !is_size) v.sizes[std::size_t(b)] *= f;
    if (b != a || is_size) v.percents[std::size_t(b)] *= f;
  }
  t.last_size = v.sizes;
  t.last_percent = v.percents;
}

// The values of the object as held: its extents at 100 %, the lock as it is.
void show_held_object(ScaleToolState& t, ScaleValues& v) {
  v.sizes = t.last_size = t.initial_extent;
  v.percents = t.last_percent = {100.0f, 100.0f, 100.0f};
}

bool block_turned(const core::BuildingBlockSet& b, int k) {
  for (int c = 1; c <= 3; ++c)
    if (b.block_points(c, core::block_point_rotations, k) != 0.0f) return true;
  return false;
}

ScaleResult save(ScaleToolState& t, std::string_view path, ScaleValues& v) {
  EditedLibraryObject& o = t.object;
  std::array<float, 3> f{1.0f, 1.0f, 1.0f};
  std::array<bool, 3> scaled{};
  for (int a = 0; a < 3; ++a) {
    const float extent = t.initial_extent[std::size_t(a)];
    if (!(extent > 0.0f)) continue;  // a flat axis has nothing to scale
    const float g = v.sizes[std::size_t(a)] / extent;
    if (std::fabs(g - 1.0f) > unchanged_factor) {
      f[std::size_t(a)] = g;
      scaled[std::size_t(a)] = true;
    }
  }
  const bool type1 = o.head.mesh_type == 1;
  core::BuildingBlockSet& b = o.head.blocks;
  if (type1 && !(f[0] == f[1] && f[1] == f[2]))
    for (int k = 1; k <= b.block_count; ++k)
      if (block_turned(b, k)) {
        show_held_object(t, v);
        return {ScaleStatus::turned_blocks, std::string(path)};
      }
  if (o.node_count > 99999 || o.element_count > 99999) return {ScaleStatus::too_large, std::string(path)};

  // Scale a copy, so that a refused or failed write leaves the held object as it was.
  EditedLibraryObject s = o;
  for (int a = 0; a < 3; ++a) {
    if (!scaled[std::size_t(a)]) continue;
    const float lo = t.minimum[std::size_t(a)], g = f[std::size_t(a)];
    core::OneBased<float, 1>& c = axis_of(s, a);
    for (std::int32_t k = 1; k <= s.node_count; ++k) c(k) = lo + g * (c(k) - lo);
    if (!type1) continue;
    core::BuildingBlockSet& sb = s.head.blocks;
    for (int k = 1; k <= sb.block_count; ++k) {
      for (int p = 1; p < core::block_point_origin; ++p) sb.block_points(a + 1, p, k) *= g;
      float& origin = sb.block_points(a + 1, core::block_point_origin, k);
      origin = lo + g * (origin - lo);
    }
  }
  for (int a = 0; a < 3; ++a) {
    const core::OneBased<float, 1>& c = axis_of(s, a);
    for (std::int32_t k = 1; k <= s.node_count; ++k)
      if (!core::in_model_space(c(k))) {
        show_held_object(t, v);
        return {ScaleStatus::outside_model_space, std::string(path)};
      }
  }
  std::string file;
  const formats::Outcome r = save_edited_library_object(path, s, {type1, true}, file);
  if (!r) return {r.status == formats::Status::too_large ? ScaleStatus::too_large : ScaleStatus::write_failed, file};
  o = std::move(s);
  return {};
}

}  // namespace

ScaleResult scale_library_object(ScaleToolState& t, std::string_view path, std::int32_t& mesh_type, int action,
                                 ScaleValues& v) {
  ScaleResult result;
  switch (action) {
    case 1:
      load(t, path, mesh_type, v, result);
      return result;
    case 2:
      t = ScaleToolState{};
      return result;
    case 3:
    case 4:
    case 5:
      if (!t.object.complete) return {ScaleStatus::nothing_loaded, {}};
      couple(t, action - 3, true, v);
      return result;
    case 6:
    case 7:
    case 8:
      if (!t.object.complete) return {ScaleStatus::nothing_loaded, {}};
      couple(t, action - 6, false, v);
      return result;
    case 9:
      if (!t.object.complete) return {ScaleStatus::nothing_loaded, {}};
      return save(t, path, v);
    default:
      return result;
  }
}

}  // namespace library
