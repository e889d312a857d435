#pragma once
// File > Export > "Process curves..." and "Export process curves..." of dialog 103: every process curve of
// the case side by side in one CSV table, one row per step, with the strength test in a block of its own.
// The export reads the process files anew; it neither uses nor changes the curve on show.

#include <string>
#include <string_view>

#include "formats/process_csv.hpp"

namespace curves {

// The table the export writes for a case, read from its process files (`<case>` the data file path up
// to its last "."). Rows are the common step count b (10000 when no file limits it).
formats::process_csv::ProcessCsvContent read_process_csv_tables(std::string_view data_file);

// The whole export: reading, the checks and questions, the chooser, and the file.
void export_process_curves_csv(const std::string& data_file);

inline constexpr const char* csv_export_title = "Export process curves...";

}  // namespace curves
