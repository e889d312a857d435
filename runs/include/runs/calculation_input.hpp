// The calculation module's input files "<case>_fem.dat" and "<case>_tool.dat", made from the case's
// model file. Split in two so that a run checks everything before it deletes any result file: the
// check reads the whole model file and writes nothing; the write uses what the check read.
#pragma once

#include <string>

#include "formats/model_file.hpp"
#include "formats/outcome.hpp"

namespace runs {

// One status for one message.
enum class CalculationInputStatus {
  ok,
  damaged,       // the model file is missing or cannot be read where the input needs it
  no_tools,      // a welding run (simulation type 1 or 2) on a model without tool surfaces
  too_large,     // more than 99999 nodes or elements, or a value the columns cannot hold
  write_failed,  // a file could not be written
};

struct CalculationInput {
  std::string mesh_file, tool_file;  // <case>_fem.dat, <case>_tool.dat
  formats::ModelFileContent model;
  std::string mesh_bytes, tool_bytes;  // both files as they will be written
  int tools_flag = 0;  // 1 when the tool surfaces were read and, for welding runs, there is at least one
  std::string detail;  // the reader's or the width check's reason, for a second line
};

// Reads "<case>.dat" beside the data file. Object records that cannot be read, or a missing tool
// count, leave the model without tools (weld-strength testing alone still runs); a closing record
// that cannot be read leaves the rest of the node tables at 0. Both files are made in memory, so
// that every field is known to fit before anything is deleted or written. Writes nothing.
CalculationInputStatus check_calculation_input(const std::string& data_file, int simulation_type,
                                               CalculationInput& out);

// Writes both files from what the check made. A failure puts the file that could not be written into
// `failed_file` and why, in the user's words, into the outcome's detail.
formats::Outcome write_calculation_input(const CalculationInput& in, std::string* failed_file = nullptr);

// Both in one call, with the tools flag of the check: for callers that need not check first. `detail`
// is the check's reason, or for write_failed the cause below the file put into `failed_file`.
CalculationInputStatus write_calculation_input_files(const std::string& data_file, int& tools_flag, int simulation_type,
                                                     std::string* detail = nullptr, std::string* failed_file = nullptr);

}  // namespace runs
