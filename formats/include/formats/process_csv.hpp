// The process-curve CSV: up to three header rows (the weld row, the column-owner row and the column-name
// row), one data row per step with every curve of the case side by side, and the strength-test block.
// Fields are separated by commas and never quoted; header and data rows end with a comma; every line
// ends with CR LF. Integers are I7, reals F17.7; a number too wide for its field is written at the width
// it needs (the file is read by spreadsheets, not by this program).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::process_csv {

// The five counts that shape the table.
struct ProcessCsvLayout {
  int electrical = 0;  // E: 1 when the electrical curves were read
  int tools = 0;       // T: 0..9
  int welds = 0;       // W: 0..99
  int objects = 0;     // O: 0..99
  int interfaces = 0;  // I: 0..99
};

// 1 + 4E + 3T + W (1 + O + 4I): the time column and the value columns, the step field not counted.
std::int64_t column_count(const ProcessCsvLayout& l);

struct StrengthTestRow {
  std::int32_t step = 0;
  float time = 0, elongation = 0, load = 0;  // ms, mm, kN
};

struct ProcessCsvContent {
  ProcessCsvLayout layout;
  std::int32_t rows = 0;      // data rows (none written when E, T and W are 0); row k belongs to step k
  std::vector<float> values;  // rows x column_count, row by row, in column order
  std::vector<StrengthTestRow> strength_test;
};

// The header rows for a layout, each ending with CR LF; empty when E, T and W are all 0.
std::string weld_row(const ProcessCsvLayout& l);
std::string owner_row(const ProcessCsvLayout& l);
std::string column_name_row(const ProcessCsvLayout& l);

// The whole text. Status::damaged when the values do not match rows x column count.
Outcome encode(const ProcessCsvContent& c, std::string& out);
// Replaced atomically: a failed write keeps the old file. Status::write_failed names the failure.
Outcome write(const std::filesystem::path& path, const ProcessCsvContent& c);

}  // namespace formats::process_csv
