#pragma once
// write_input_file: the case into its input data file "<case>.i3d", with the material data and the
// tabulated material data files copied in, and the path recorded in "latestfilepath.lfp".

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/case_data.hpp"
#include "formats/input_data_file.hpp"

namespace casefiles {

// What the writer needs besides the case.
struct InputFileSources {
  // Fills the material block entry of material number `number` (the first database entry with it);
  // false when the database does not hold it, which writes empty tables and zero constants.
  std::function<bool(std::int32_t number, formats::input_data_file::Material&)> material;
  std::vector<std::int32_t> machine_types;  // per machine of the case's machine table, from 1 (index 0)
  std::string program_folder;               // where latestfilepath.lfp lies
};

// The messages of the writer (exclamation or stop icon, OK).
inline constexpr const char* tabulated_missing_text = "File missing, file damaged, or file structure not compatible.";
inline constexpr const char* tabulated_missing_title = "No tabulated material data available";
inline constexpr const char* write_failed_title = "Input data file";

// Reads the case's tabulated files twice (the counts, then the curves) into working tables, builds
// the file's content and replaces the data file atomically; then records the path. Returns 0 on
// success. A bad tabulated file shows the stop box above; a value or path that does not fit or a
// failed write shows one box naming the file; in each case the old data file and the last-file
// record stay as they were and 1 is returned. The case is never changed. A last-file record that
// cannot be written only shows a warning.
int write_input_file(const std::string& data_file, const core::CaseData& c, const core::SimulationTables& tables,
                     const InputFileSources& sources);

// The content write_input_file writes, or the failure that stops it before the file is touched
// (tabulated files are read here).
formats::Outcome build_input_file_content(const std::string& data_file, const core::CaseData& c,
                                          const core::SimulationTables& tables, const InputFileSources& sources,
                                          formats::input_data_file::Content& out);

}  // namespace casefiles
