/*
 * Lists which members of a case's result family are probed and deleted before a new run or before
 * continuing from step s. It also recognises the file names a new run would remove and reads the
 * first step from a strength-test status file. The orders are plain data for sysio's probe and
 * delete calls. The later-step orders start at s + 1, so step s and everything before it stay.
 */
#include "runs/family_orders.hpp"

#include "sysio/list_reader.hpp"

namespace runs {

namespace {

// A step number as the family writes it: no leading zeros, first..any_number.
bool step_number(std::string_view digits, int first) {
  // Rejects an empty string, more than nine digits (so n cannot overflow an int) and leading zeros
  // other than a lone "0".
  if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return false;
  int n = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return false;
    n = n * 10 + (ch - '0');
  }
  // E.g. "12" with first 1 passes, while "0" with first 1 fails.
  return n >= first && n <= sysio::any_number;
}

}  // namespace

using sysio::Member;
using sysio::MemberRun;

std::vector<MemberRun> new_run_test_order() {
  // Process members take only the numbers 1 to 9; step and neutral files start at 0, restart files
  // at 1.
  return {{Member::elc},
          {Member::wld},
          {Member::wst},
          {Member::log},
          {Member::process, 1, 9},
          {Member::step, 0, sysio::any_number},
          {Member::neutral, 0, sysio::any_number},
          {Member::fem_restart, 1, sysio::any_number},
          {Member::tool_restart, 1, sysio::any_number}};
}

sysio::MemberRound later_steps_test_order(int s) {
  return {{Member::step, Member::neutral, Member::fem_restart, Member::tool_restart}, s + 1, sysio::any_number};
}

std::vector<MemberRun> new_run_deletion_order() {
  // The same members as the new-run test order, plus the last-step and continue-step files.
  return {{Member::elc},
          {Member::wld},
          {Member::wst},
          {Member::log},
          {Member::last_step},
          {Member::continue_step},
          {Member::process, 1, 9},
          {Member::step, 0, sysio::any_number},
          {Member::neutral, 0, sysio::any_number},
          {Member::fem_restart, 1, sysio::any_number},
          {Member::tool_restart, 1, sysio::any_number}};
}

std::vector<MemberRun> later_steps_deletion_order(int s) {
  return {{Member::last_step},
          {Member::continue_step},
          {Member::step, s + 1, sysio::any_number},
          {Member::neutral, s + 1, sysio::any_number},
          {Member::fem_restart, s + 1, sysio::any_number},
          {Member::tool_restart, s + 1, sysio::any_number}};
}

std::string_view new_run_member_case(std::string_view name) {
  // The name must be strictly longer than the suffix, so a bare ".log" does not match.
  auto ends = [&](std::string_view s) { return name.size() > s.size() && name.substr(name.size() - s.size()) == s; };
  if (ends(".elc") || ends(".wld") || ends(".wst") || ends(".log")) return name.substr(0, name.size() - 4);
  if (name.size() < 5) return {};
  const std::string_view ext = name.substr(name.size() - 4), stem = name.substr(0, name.size() - 4);
  // The digits are the trailing run of digits in the stem; a stem made only of digits gives an
  // empty result.
  const std::size_t cut = stem.find_last_not_of("0123456789");
  if (cut == std::string_view::npos) return {};
  const std::string_view digits = stem.substr(cut + 1), before = stem.substr(0, cut + 1);
  auto with = [&](std::string_view tag, int first) -> std::string_view {
    // Something must precede the tag, so a stem that is just the tag and digits gives an empty
    // result.
    if (before.size() <= tag.size() || before.substr(before.size() - tag.size()) != tag) return {};
    if (!step_number(digits, first)) return {};
    return before.substr(0, before.size() - tag.size());
  };
  // ".tfc" needs exactly one digit 1 to 9 after "_", e.g. "a_3.tfc" gives "a" but "a_0.tfc" gives
  // nothing.
  if (ext == ".tfc") return digits.size() == 1 && digits[0] != '0' ? with("_", 1) : std::string_view{};
  // E.g. "a_fem0.r3d" gives "a", while "a_fem012.neu" gives nothing because of the leading zero.
  if (ext == ".r3d" || ext == ".neu") return with("_fem", 0);
  if (ext == ".rst") {
    const std::string_view fem = with("_fem_", 1);
    // "a_fem_2.rst" gives "a"; only when the "_fem_" form fails is "_tool_" tried.
    return fem.empty() ? with("_tool_", 1) : fem;
  }
  return {};
}

int read_strength_test_first_step(const std::string& wst_path) {
  // last_step_number is returned when the file cannot be opened or any of its first three reads
  // fails; otherwise the integer of the third read is returned.
  int step = last_step_number;
  sysio::ListReader in;
  if (!sysio::ListReader::open(wst_path, in, 1 << 20).ok()) return step;
  float first = 0, a = 0, b = 0;
  std::int32_t second = 0, value = 0;
  if (!in.read(first) || !in.read(second) || !in.read(value, a, b)) return step;
  return value;
}

}  // namespace runs
