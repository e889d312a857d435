// The strength-test file <case>.wst: version, n (the intermediate lines of every record), then step
// records of n + 2 lines. A record cut short is dropped whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/process_file_common.hpp"

namespace formats::process_files {

struct StrengthTestRecord {
  std::int32_t step = 0;
  float time = 0;               // s
  float time_increment = 0;     // s
  std::vector<float> middle;    // 6 n values of the intermediate lines
  std::array<float, 3> last{};  // not used, tool speed [mm/s], load [N]
};

struct StrengthTestHeader {
  double version = current_version;
  std::int32_t intermediate_lines = 0;  // n
};

struct StrengthTestFile {
  StrengthTestHeader header;
  std::vector<StrengthTestRecord> records;
  ReadEnd end;
};

struct StrengthTestCursor {
  LineCursor lines;
  StrengthTestHeader header;
};

Outcome open_strength_test(const std::filesystem::path& path, StrengthTestCursor& c);
Outcome open_strength_test_text(std::string_view text, StrengthTestCursor& c);
bool next_strength_test(StrengthTestCursor& c, StrengthTestRecord& r);
Outcome read_strength_test(const std::filesystem::path& path, StrengthTestFile& out);
Outcome read_strength_test_text(std::string_view text, StrengthTestFile& out);
Outcome encode_strength_test_header(const StrengthTestHeader& h, std::string& out);
Outcome encode_strength_test_record(const StrengthTestHeader& h, const StrengthTestRecord& r, std::string& out);
Outcome encode_strength_test(const StrengthTestFile& f, std::string& out);
Outcome write_strength_test(const std::filesystem::path& path, const StrengthTestFile& f);
Outcome append_strength_test(const std::filesystem::path& path, const StrengthTestHeader& h,
                             const StrengthTestRecord& r);
Outcome append_strength_test(const std::filesystem::path& path, const StrengthTestHeader& h,
                             std::span<const StrengthTestRecord> records);

}  // namespace formats::process_files
