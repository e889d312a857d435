/*
 * Lays out the record blocks of one result step from its header and tail counts. Node count f[30]
 * and element count f[31] are multiplied by per-node or per-element widths and header multipliers.
 * Blocks that only some revisions carry stay 0 otherwise. Start records then follow one another
 * right after the header. Checked notes any negative operand or 64-bit overflow, and valid reports
 * it.
 */
#include "core/result_step_layout.hpp"

#include <initializer_list>

namespace core {

namespace {

// 64-bit arithmetic that remembers an overflow or a negative operand instead of wrapping: the header
// of a damaged file may hold any 32-bit values.
struct Checked {
  bool ok = true;
  std::int64_t mul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // A failing step yields 0 and clears ok; later sums continue, but the layout is then reported
    // invalid.
    if (a < 0 || b < 0 || __builtin_mul_overflow(a, b, &r)) {
      ok = false;
      return 0;
    }
    return r;
  }
  std::int64_t add(std::initializer_list<std::int64_t> terms) {
    std::int64_t r = 0;
    for (std::int64_t t : terms)
      if (t < 0 || __builtin_add_overflow(r, t, &r)) {
        ok = false;
        return 0;
      }
    return r;
  }
};

}  // namespace

ResultStepLayout result_step_layout(const ResultStepHeader& h, const ResultStepTail& tail) {
  const auto& f = h.f;
  Checked c;
  // A one-term add only rejects a negative header value.
  const std::int64_t n = c.add({f[30]}), e = c.add({f[31]});
  // Indexed 1..step_block_count with entry 0 unused; blocks never set keep size 0.
  std::array<std::int64_t, step_block_count + 1> size{};
  auto set = [&](StepBlock b, std::int64_t records) { size[static_cast<int>(b)] = records; };

  set(StepBlock::node_coordinates, c.mul(3, n));
  set(StepBlock::connectivity, c.mul(8, e));
  set(StepBlock::element_objects, e);
  set(StepBlock::velocity, c.mul(3, n));
  set(StepBlock::force, c.mul(3, n));
  set(StepBlock::element_value, e);
  set(StepBlock::relative_density, n);
  set(StepBlock::strain_rate, c.mul(8, n));
  set(StepBlock::element_values, c.mul(7, e));
  set(StepBlock::strain, c.mul(7, n));
  set(StepBlock::stress, c.mul(8, n));
  set(StepBlock::peak_temperature, n);
  set(StepBlock::temperature, n);
  set(StepBlock::current_density, n);
  set(StepBlock::contact_count, 1);
  set(StepBlock::node_groups, c.mul(c.add({4, f[37]}), n));
  // The optional blocks take their header values as multipliers, as every reader counts them.
  set(StepBlock::optional_region_1,
      c.add({c.mul(f[38], n), c.mul(c.add({f[39], f[40], f[41]}), e), f[32], c.mul(2, f[33])}));
  set(StepBlock::node_pairs, c.mul(2, c.mul(f[42], n)));
  set(StepBlock::node_values, c.mul(f[43], n));
  set(StepBlock::optional_region_2,
      c.add({c.mul(c.add({f[44], f[47], f[51]}), n), c.mul(c.add({f[45], f[46], f[49], f[50]}), e),
             c.mul(c.mul(8, f[48]), e), c.mul(c.mul(18, f[52]), e)}));
  set(StepBlock::node_positions, c.mul(f[53], n));
  set(StepBlock::object_values, c.mul(f[54], c.add({66, f[57]})));
  set(StepBlock::tool_surfaces, c.add({f[56]}));
  if (step_has_room_temperature(h.revision)) {
    set(StepBlock::room_temperature, 1);
    set(StepBlock::element_values_25, c.mul(f[55], e));
  }
  if (step_has_extension_header(h.revision)) {
    set(StepBlock::extension_header, 12);
    set(StepBlock::metallurgy, tail.metallurgy == 1 ? c.mul(10, n) : 0);
  }
  if (step_has_extension_counts(h.revision)) {
    set(StepBlock::extension_counts, 2);
    set(StepBlock::extension_region,
        c.mul(tail.extension_count,
              c.add({c.mul(f[57], c.add({tail.count_p, tail.count_q, 9})), c.mul(4, tail.count_p), 2})));
    set(StepBlock::second_coordinates, tail.second_coordinates == 1 ? c.mul(3, n) : 0);
    set(StepBlock::second_tool_nodes, tail.second_tool_nodes == 1 ? c.add({1, c.mul(3, tail.tool_node_total)}) : 0);
  }

  ResultStepLayout l;
  l.size = size;
  // Each start is the previous start plus its size: header 10 and sizes 300 and 800 give starts 11
  // and 311, with next 1111.
  std::int64_t next = step_header_records + 1;
  for (int b = 1; b <= step_block_count; ++b) {
    l.start[b] = next;
    next = c.add({next, size[b]});
  }
  // With every block empty, last equals the header record count.
  l.last = next - 1;
  l.valid = c.ok;
  return l;
}

}  // namespace core
