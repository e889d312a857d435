// The electrical process file <case>.elc: no version line; one record of six values per step.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/process_file_common.hpp"

namespace formats::process_files {

// One step of the file: the six values of its record, with the step number kept as an integer
// beside the five reals.
struct ElectricalRecord {
  float time = 0;        // s
  float voltage = 0;     // V
  float current = 0;     // A
  float resistance = 0;  // uOhm
  float power = 0;       // W
  std::int32_t step = 0;
};

// The whole file at once: every record in file order, with `end` as the common process-file reader
// reports it.
struct ElectricalFile {
  std::vector<ElectricalRecord> records;
  ReadEnd end;
};

// The position of the record-by-record reader: set up by open_electrical or open_electrical_text
// before next_electrical is called.
struct ElectricalCursor {
  LineCursor lines;
};

Outcome open_electrical(const std::filesystem::path& path, ElectricalCursor& c);
Outcome open_electrical_text(std::string_view text, ElectricalCursor& c);
// Takes the next record into `r` from a cursor that one of the open calls has set up.
bool next_electrical(ElectricalCursor& c, ElectricalRecord& r);
Outcome read_electrical(const std::filesystem::path& path, ElectricalFile& out);
Outcome read_electrical_text(std::string_view text, ElectricalFile& out);
Outcome encode_electrical_record(const ElectricalRecord& r, std::string& out);
Outcome encode_electrical(const ElectricalFile& f, std::string& out);
Outcome write_electrical(const std::filesystem::path& path, const ElectricalFile& f);
// Two append forms: a single record, or the records of the span in their order.
Outcome append_electrical(const std::filesystem::path& path, const ElectricalRecord& r);
Outcome append_electrical(const std::filesystem::path& path, std::span<const ElectricalRecord> records);

}  // namespace formats::process_files
