// Writing one saved step of a run: the step file, the neutral file, the restart pair and the process
// records of the steps up to it (one per calculated step), in that order, each file whole (written aside
// and renamed into place).
#pragma once

#include <span>
#include <string>

#include "formats/neutral_result_file.hpp"
#include "formats/restart_file.hpp"
#include "formats/result_step_file.hpp"
#include "weld_model.hpp"

namespace tamrek3 {

// The step file's content of a step.
void step_content(const RunInputs& in, const Geometry& g, const StepFields& f, formats::result_step_file::Content& out);
// The neutral file: nodal fields as in the step file, element fields the means of their nodes.
void neutral_content(const RunInputs& in, const Geometry& g, const StepFields& f,
                     formats::neutral_result_file::Content& out);
// The restart pair of a step: title "4.00_<case>", the mesh as it stands, each node's displacement
// from its undeformed position (the node vectors), the temperature, element means; each tool's
// movement along z in its first parameter.
void restart_content(const RunInputs& in, const Geometry& g, const StepFields& f, formats::restart_file::Workpiece& w,
                     formats::restart_file::ToolSet& t);

// The outcome of writing: empty when everything was written, else the message naming the file.
struct WriteResult {
  bool ok = true;
  std::string message;
};

// The nugget lines of each weld as the weld file last recorded them: a finished weld keeps its
// nuggets in the records of the welds after it.
struct WeldRows {
  std::vector<std::int32_t> counts;       // per weld
  std::vector<std::vector<float>> lines;  // per weld: its nugget lines, one after another
};
// The rows of the weld file's last step block (a continued run), or none.
WeldRows weld_rows_from_file(const RunInputs& in);

WriteResult write_step_file(const std::filesystem::path& path, const formats::result_step_file::Content& c);
// Step 0 writes only its step file; a later step its neutral file, restart pair and the process records
// of every calculated step since the last saved one too: `before` holds the steps between (their process
// values only), `f` the saved step.
WriteResult write_saved_step(const RunInputs& in, const Geometry& g, std::span<const StepFields> before,
                             const StepFields& f, const formats::result_step_file::Content& step, WeldRows& rows);

// A continued run drops the process records of steps after its restart step, which it writes anew.
WriteResult trim_process_files(const RunInputs& in, int step);

}  // namespace tamrek3
