// The tool process file <case>_<t>.tfc (tool t = 1..9): an optional version line (line 1 trimmed to at
// most 6 characters), then one record per step of nine values, ten above version 2.559 (the weld number).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/process_file_common.hpp"

namespace formats::process_files {

struct ToolRecord {
  float f1 = 0;
  float force = 0;     // N
  float velocity = 0;  // mm/s
  float f4 = 0;
  float time_increment = 0;  // s
  float f6 = 0, f7 = 0;
  float process_time = 0;  // s
  std::int32_t step = 0;
  std::int32_t weld = 0;  // only above version 2.559
};

struct ToolFile {
  bool has_version = true;
  double version = current_version;  // 0 without a version line
  std::vector<ToolRecord> records;
  ReadEnd end;
};

struct ToolCursor {
  LineCursor lines;
  bool has_version = false;
  double version = 0.0;
};

// The version rule of the tool file: line 1 trimmed to at most 6 characters is the version line.

Outcome open_tool(const std::filesystem::path& path, ToolCursor& c);
Outcome open_tool_text(std::string_view text, ToolCursor& c);
bool next_tool(ToolCursor& c, ToolRecord& r);
Outcome read_tool(const std::filesystem::path& path, ToolFile& out);
Outcome read_tool_text(std::string_view text, ToolFile& out);
Outcome encode_tool_record(const ToolRecord& r, double version, std::string& out);
Outcome encode_tool(const ToolFile& f, std::string& out);
Outcome write_tool(const std::filesystem::path& path, const ToolFile& f);
Outcome append_tool(const std::filesystem::path& path, const ToolRecord& r);  // version line on a new file
Outcome append_tool(const std::filesystem::path& path, std::span<const ToolRecord> records);

}  // namespace formats::process_files
