#include "core/weld_pulse_table.hpp"

#include <algorithm>

namespace core {

namespace {

// Rebuilds a (programme, pulse) array keeping `keep` slots of every programme.
template <typename T>
void resize_slots(OneBased<T, 2>& a, int programs, int slots, int keep, T value) {
  if (!a.exists()) {
    a.create(programs, slots, value);
    return;
  }
  a.rebuild({programs, slots}, {programs, keep}, value);
}

}  // namespace

void resize_pulse_arrays(std::int32_t new_pulse_extent, std::int32_t program_count, WeldPulseTable& t) {
  const bool have_old = t.pulse_point_count.exists();
  const int old = have_old ? t.pulse_point_count.extent(2) : 0;
  if (have_old && old == new_pulse_extent) return;

  const int p = std::max(program_count, 0);
  const int n = std::max(new_pulse_extent, 0);
  const int k = std::max(t.pulse_point_capacity, 0);
  // Without pulse_point_count there is no old extent; each array then keeps what it holds.
  const int keep = have_old ? std::min(old, n) : n;

  resize_slots(t.pulse_point_count, p, n, keep, new_pulse_point_count);
  resize_slots(t.conduction_angle, p, n, keep, new_pulse_conduction_angle);
  resize_slots(t.cool_time, p, n, keep, new_pulse_cool_time);
  resize_slots(t.rms_value, p, n, keep, new_pulse_rms_value);
  resize_slots(t.pulse_end_time, p, n, keep, new_pulse_end_time);
  if (!t.pulse_profile.exists())
    t.pulse_profile.create(p, 2, k, n, 0.0f);
  else
    t.pulse_profile.rebuild({p, 2, k, n}, {p, 2, k, keep}, 0.0f);
}

}  // namespace core
