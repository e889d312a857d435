#include "runs/family_orders.hpp"

#include "sysio/list_reader.hpp"

namespace runs {

using sysio::Member;
using sysio::MemberRun;

std::vector<MemberRun> new_run_test_order() {
  return {{Member::elc},
          {Member::wld},
          {Member::wst},
          {Member::log},
          {Member::process, 1, 9},
          {Member::step, 0, last_step_number},
          {Member::neutral, 0, last_step_number},
          {Member::fem_restart, 1, last_step_number},
          {Member::tool_restart, 1, last_step_number}};
}

sysio::MemberRound later_steps_test_order(int s) {
  return {{Member::step, Member::neutral, Member::fem_restart, Member::tool_restart}, s + 1, last_step_number};
}

std::vector<MemberRun> new_run_deletion_order() {
  return {{Member::elc},
          {Member::wld},
          {Member::wst},
          {Member::log},
          {Member::last_step},
          {Member::continue_step},
          {Member::process, 1, 9},
          {Member::step, 0, last_step_number},
          {Member::neutral, 0, last_step_number},
          {Member::fem_restart, 1, last_step_number},
          {Member::tool_restart, 1, last_step_number}};
}

std::vector<MemberRun> later_steps_deletion_order(int s) {
  return {{Member::last_step},
          {Member::continue_step},
          {Member::step, s + 1, last_step_number},
          {Member::neutral, s + 1, last_step_number},
          {Member::fem_restart, s + 1, last_step_number},
          {Member::tool_restart, s + 1, last_step_number}};
}

int read_strength_test_first_step(const std::string& wst_path) {
  int step = last_step_number;
  sysio::ListReader in;
  if (!sysio::ListReader::open(wst_path, in, 1 << 20).ok()) return step;
  float first = 0, a = 0, b = 0;
  std::int32_t second = 0, value = 0;
  if (!in.read(first) || !in.read(second) || !in.read(value, a, b)) return step;
  return value;
}

}  // namespace runs
