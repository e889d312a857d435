#pragma once
// read_input_file: an input data file "<case>.i3d" of any revision into the case, followed by the
// completion that turns the file's codes and rows into the case's settings and table texts.

#include <cstdint>
#include <string>

#include "core/case_data.hpp"

namespace casefiles {

// What the controller shows (OK, exclamation) when the model file or the data file of a case
// cannot be read.
inline constexpr const char* data_file_unreadable_text = "Data file is damaged and cannot be opened";
inline constexpr const char* data_file_unreadable_title = "Open data file...";

// The boxes the reader may show while completing a case (exclamation icon, OK).
inline constexpr const char* old_material_title = "Inappropriate material information";
inline constexpr const char* old_material_text =
    "For input files before version 1.10: All materials are set to number 1 without tabulated data and all Hill "
    "coefficients are set to 1 or 3.";
inline constexpr const char* table_rows_left_out_title = "Open data file...";
inline constexpr const char* table_rows_left_out_text =
    "Some rows of a parameter table do not fit into its 5000 characters and were left out.";

// Reads `data_file` into `c`. The whole read and the completion work on a copy of the case, which
// replaces `c` only when both succeed; otherwise `failure_flag` becomes 1 (it is never cleared)
// and `c` is exactly as before. Damaged files: a value that is not a number, an early end, a
// negative count, more than 9 tools, an object count other than c.objects.case_object_count, a
// count larger than the lines left in the file, or an index beyond the extents the file declares.
// `preferred_test_duration` replaces a strength-test duration below 0.01.
void read_input_file(const std::string& data_file, core::CaseData& c, float preferred_test_duration,
                     std::int32_t& failure_flag);

// --- The completion's pieces, for the wizard and for tests ---------------------------------------------

// One row of parameter table 1 as the file holds it.
struct TableOneRow {
  std::int32_t number = 0;
  float flags = 0.0f, value_1 = 0.0f, value_2 = 0.0f;
};
// The text of parameter table 1: per row the identifier, three flag digits, two F9.2 values, rows
// joined by ";" CR LF. A value too wide for its field is written at the width it needs. Rows that
// would pass the 5000th character are left out whole; `left_out` tells.
std::string table_one_text(const std::vector<TableOneRow>& rows, bool& left_out);
// The text of parameter table 2 from the pair list: two F9.3 values per pair.
std::string table_two_text(std::int32_t pair_count, const core::OneBased<float, 2>& pairs, bool& left_out);
// The interface code (slider position) of an interface factor x, in single precision, rounded to
// the nearest position, so that a factor written for a position reads back as that position.
std::int32_t interface_code(float x);

}  // namespace casefiles
