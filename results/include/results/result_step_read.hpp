#pragma once
// The two readers of a result step into core::ResultStepFields: the binary step file (.r3d) and the neutral
// text file (.neu). Both read through the file modules of formats/, which check every count and number
// before anything is stored, and then derive what the views need: the damage factor, the temperature
// floor, the melting temperatures, the reference copies, the object numbering and the boundary faces.
//
// The `load_*` routines fill a step of their own and report through an Outcome; they show nothing. The
// `read_*` routines are what opening a result file calls: on failure they show the damaged-file box; on
// success they enable the result menu items.

#include <cstdint>
#include <string>
#include <vector>

#include "core/one_based.hpp"
#include "core/result_step.hpp"
#include "formats/neutral_result_file.hpp"
#include "formats/outcome.hpp"
#include "formats/result_step_file.hpp"

namespace results {

// Progress bar 1078 of dialog 102 while a step is read: each value is put once (a repeat is skipped).
struct StepProgress {
  bool shown = false;  // false: nothing is put
  int last = -1;
  void put(int percent);
};

// The step file of a result path: the trimmed path without its last three characters, then "r3d"
// (a path ending in .neu names the step file beside it).
std::string step_file_of(const std::string& result_path);

// Object numbers made dense: when the count of distinct numbers is below the largest number, every
// element gets the rank of its number's first appearance (1, 2, ...); otherwise they stay as they are.
// Returns the count of distinct numbers. Linear in the element count.
int renumber_objects(core::OneBased<std::int32_t, 1>& element_object, int element_count);

// What a reader keeps from one read to the next (the opening of result files, the animation, the
// benchmarks): a step file is read through one chunk buffer; a neutral file into the arrays of the file
// contents before.
struct StepReadBuffers {
  std::vector<std::byte> chunk;
  formats::neutral_result_file::Content neutral, neutral_scratch;
};

// The binary step at `result_path` (see step_file_of) into `out`. The header, which places every block
// within the file, and every stored number are checked first: a damaged file leaves `out` untouched.
// Then every block is read once and decoded straight into `out`'s arrays, which keep their room (a
// step of the same mesh takes no new memory); should the file change under this read, `out` is left
// empty. Records 34 to 36 are the tool counts unless record 4 is 6 or more (no tools). Progress 25, 50,
// 65 and 85 when the node count is above `progress_threshold`.
formats::Outcome load_result_step_file(const std::string& result_path, core::ResultStepFields& out,
                                       int progress_threshold = 5000, StepProgress* progress = nullptr,
                                       StepReadBuffers* buffers = nullptr);

// The neutral file at `result_path` into `out` (replaced whole on success, untouched on failure). Element
// quantities stay per element; progress 25, 50, 65 and 85.
formats::Outcome load_neutral_result_file(const std::string& result_path, core::ResultStepFields& out,
                                          StepProgress* progress = nullptr, StepReadBuffers* buffers = nullptr);

// The menu items a complete read enables: 6268, 6801, 40004, 40024, 6378, 6379 and 6650.
void enable_result_view_items();

// The readers as opening a result file calls them: the status 1 (loaded) or -1 (failed, one box "File is
// damaged or contain inappropriate data" titled "Open...", `out` as load_* leaves it).
int read_result_step_file(const std::string& result_path, core::ResultStepFields& out, int progress_threshold,
                          StepProgress* progress, StepReadBuffers* buffers = nullptr);
int read_neutral_result_file(const std::string& result_path, core::ResultStepFields& out, StepProgress* progress);

inline constexpr const char* damaged_file_text = "File is damaged or contain inappropriate data";

}  // namespace results
