#include "core/result_step_layout.hpp"

namespace core {

ResultStepLayout result_step_layout(const ResultStepHeader& h, const ResultStepTail& tail) {
  const auto& f = h.f;
  const std::int64_t n = f[30], e = f[31];
  std::array<std::int64_t, step_block_count + 1> size{};
  auto set = [&](StepBlock b, std::int64_t records) { size[static_cast<int>(b)] = records; };
  auto flag = [&](int k) { return f[k] == 1 ? std::int64_t(1) : std::int64_t(0); };

  set(StepBlock::node_coordinates, 3 * n);
  set(StepBlock::connectivity, 8 * e);
  set(StepBlock::element_objects, e);
  set(StepBlock::velocity, 3 * n);
  set(StepBlock::force, 3 * n);
  set(StepBlock::element_value, e);
  set(StepBlock::relative_density, n);
  set(StepBlock::strain_rate, 8 * n);
  set(StepBlock::element_values, 7 * e);
  set(StepBlock::strain, 7 * n);
  set(StepBlock::stress, 8 * n);
  set(StepBlock::peak_temperature, n);
  set(StepBlock::temperature, n);
  set(StepBlock::current_density, n);
  set(StepBlock::contact_count, 1);
  set(StepBlock::node_groups, (4 + f[37]) * n);
  // Presence flags count only when they are 1: a damaged flag neither adds a block nor overflows.
  set(StepBlock::optional_region_1, flag(38) * n + (flag(39) + flag(40) + flag(41)) * e + f[32] + 2 * f[33]);
  set(StepBlock::node_pairs, 2 * n * flag(42));
  set(StepBlock::node_values, n * flag(43));
  set(StepBlock::optional_region_2, (flag(44) + flag(47) + flag(51)) * n +
                                        (flag(45) + flag(46) + flag(49) + flag(50)) * e + 8 * flag(48) * e +
                                        18 * flag(52) * e);
  set(StepBlock::node_positions, n * flag(53));
  set(StepBlock::object_values, flag(54) * (66 + f[57]));
  set(StepBlock::tool_surfaces, f[56]);
  if (step_has_room_temperature(h.revision)) {
    set(StepBlock::room_temperature, 1);
    set(StepBlock::element_values_25, e * flag(55));
  }
  if (step_has_extension_header(h.revision)) {
    set(StepBlock::extension_header, 12);
    set(StepBlock::metallurgy, tail.metallurgy == 1 ? 10 * n : 0);
  }
  if (step_has_extension_counts(h.revision)) {
    set(StepBlock::extension_counts, 2);
    set(StepBlock::extension_region,
        tail.extension_count * (f[57] * (tail.count_p + tail.count_q + 9) + 4 * tail.count_p + 2));
    set(StepBlock::second_coordinates, tail.second_coordinates == 1 ? 3 * n : 0);
    set(StepBlock::second_tool_nodes, tail.second_tool_nodes == 1 ? 1 + 3 * tail.tool_node_total : 0);
  }

  ResultStepLayout l;
  l.size = size;
  std::int64_t next = step_header_records + 1;
  for (int b = 1; b <= step_block_count; ++b) {
    l.start[b] = next;
    next += size[b];
  }
  l.last = next - 1;
  return l;
}

}  // namespace core
