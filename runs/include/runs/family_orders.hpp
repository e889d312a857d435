// The orders in which a run looks for and deletes the files of a case's result family, and the last
// step a status file records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sysio/case_paths.hpp"

namespace runs {

// The step a status file gives when it tells none, and the largest step that the last step file's
// record may name for a continued run.
inline constexpr int last_step_number = 10000;
// The largest step a run reaches and a data file's restart field (five columns) holds: a continued
// run looks for its newest step up to here.
inline constexpr int largest_restart_step = 99'999;

// The orders run over every step number (sysio::any_number): a family written up to any step is
// found and deleted whole.
// A new run looks for the process files, then every step and neutral file from step 0, then the
// restart pairs from step 1; the first hit is enough.
std::vector<sysio::MemberRun> new_run_test_order();
// A continued run from step s looks, number by number from s + 1, for the step, neutral and both
// restart files.
sysio::MemberRound later_steps_test_order(int s);
// What a confirmed clean-up deletes. `<case>_initial.r3d` is never among them.
std::vector<sysio::MemberRun> new_run_deletion_order();
std::vector<sysio::MemberRun> later_steps_deletion_order(int s);

// The case a file name belongs to when it is one of the names the new-run test looks for
// ("<case>.elc", ".wld", ".wst", ".log", "<case>_<w>.tfc" for w = 1..9, "<case>_fem<n>.r3d" and ".neu"
// for every n from 0, "<case>_fem_<n>.rst" and "<case>_tool_<n>.rst" for every n from 1, numbers without
// leading zeros); empty when it is none of them. One pass over a folder's names so tells every case of
// the folder that has results.
std::string_view new_run_member_case(std::string_view name);

// The first step of the strength test that "<case>.wst" records (its third record's first value,
// after a real and an integer). 10000 when the file is missing or cannot be read up to it.
int read_strength_test_first_step(const std::string& wst_path);

}  // namespace runs
