/*
 * Resizes the four-dimensional tool step table, program × 9 × n × 4, to a new third extent. Along
 * it min(old, new) entries are kept and new ones are zero; an absent table is created as all
 * zeros.
 */
#include "core/tool_step_table.hpp"

#include <algorithm>

namespace core {

void resize_tool_step_table(std::int32_t new_extent, std::int32_t old_extent, std::int32_t program_count,
                            ToolStepTable& t) {
  const int p = std::max(program_count, 0);
  const int n = std::max(new_extent, 0);
  const int o = std::max(old_extent, 0);
  if (!t.tool_steps.exists()) {
    t.tool_steps.create(p, 9, n, 4, 0.0f);
    return;
  }
  t.tool_steps.rebuild({p, 9, n, 4}, {p, 9, std::min(o, n), 4}, 0.0f);
}

}  // namespace core
