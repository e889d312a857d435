// Process files of a run, one record per saved step, text read list-directed:
//  - <case>_<t>.tfc (tool t = 1..9): an optional version line, then tool records;
//  - <case>.elc: electrical records, no version line;
//  - <case>.wld: version, counts, weld rows, then step blocks with nugget lines;
//  - <case>.wst: version, the count of intermediate lines, then strength-test step records.
// Reading stops at the end of the file or at the first record that cannot be read; everything read
// before stays (a weld or strength-test block cut short is dropped whole). Files are written with
// CR LF line ends; a step's records are appended by replacing the file atomically, so a crash leaves
// whole records only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::process_files {

inline constexpr double current_version = 4.0;  // written as "4.00"

// Where a read stopped: 0 when the file was read to its end, else the 1-based line of the first
// record that could not be read.
struct ReadEnd {
  std::int64_t stopped_at_line = 0;
};

// ---- tool process file -----------------------------------------------------------------------------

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

// ---- electrical process file -------------------------------------------------------------------------

struct ElectricalRecord {
  float time = 0;        // s
  float voltage = 0;     // V
  float current = 0;     // A
  float resistance = 0;  // uOhm
  float power = 0;       // W
  std::int32_t step = 0;
};

struct ElectricalFile {
  std::vector<ElectricalRecord> records;
  ReadEnd end;
};

// ---- weld process file -------------------------------------------------------------------------------

struct WeldHeader {
  double version = current_version;
  std::int32_t welds = 0;          // NW
  std::int32_t objects = 0;        // NO
  std::int32_t interfaces = 0;     // NI
  std::int32_t further = 0;        // NT (versions above 3.209)
  std::vector<std::int32_t> rows;  // (NW + NT) x NO integers, row by row
};

// One nugget line: NI currents [A], NI melted areas [mm2], NO melted volumes [mm3], the nugget volume.
struct WeldStep {
  std::int32_t step = 0;
  float time = 0;                           // s
  float current = 0;                        // A, total welding current
  std::vector<std::int32_t> nugget_counts;  // NW (each 1 for versions up to 3.669)
  // The nugget lines in file order: weld 1's nuggets, weld 2's, ..., then one per further row;
  // 2 NI + NO + 1 values each.
  std::vector<float> nuggets;
};

struct WeldFile {
  WeldHeader header;
  std::vector<WeldStep> steps;
  ReadEnd end;
};

// Values per nugget line.
inline int nugget_values(const WeldHeader& h) { return 2 * h.interfaces + h.objects + 1; }

// ---- strength-test file ------------------------------------------------------------------------------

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

// ---- reading: never throw; Status::missing for no file; Status::damaged only when a header line that
// the file must have cannot be read (the .wld version and counts, the .wst version and n). A record
// that cannot be read ends the records and is named in `end`. On failure `out` is unchanged.

Outcome read_tool(const std::filesystem::path& path, ToolFile& out);
Outcome read_tool_text(std::string_view text, ToolFile& out);
Outcome read_electrical(const std::filesystem::path& path, ElectricalFile& out);
Outcome read_electrical_text(std::string_view text, ElectricalFile& out);
Outcome read_weld(const std::filesystem::path& path, WeldFile& out);
Outcome read_weld_text(std::string_view text, WeldFile& out);
Outcome read_strength_test(const std::filesystem::path& path, StrengthTestFile& out);
Outcome read_strength_test_text(std::string_view text, StrengthTestFile& out);

// ---- streaming: one record at a time, so a reader stops where it needs to. A cursor holds the text it
// reads. Opened from a file, only whole lines count: a last line without its line end (a file still being
// written) is left out. `next_*` gives false at the end of the records or at the first record that cannot
// be read (then `stopped_at_line` names its line); the record passed in is then unspecified.

struct LineCursor {
  std::string text;
  std::size_t pos = 0;
  std::int64_t line = 0;  // lines taken so far
  std::int64_t stopped_at_line = 0;
};

struct ToolCursor {
  LineCursor lines;
  bool has_version = false;
  double version = 0.0;
};

struct ElectricalCursor {
  LineCursor lines;
};

struct WeldCursor {
  LineCursor lines;
  WeldHeader header;
};

struct StrengthTestCursor {
  LineCursor lines;
  StrengthTestHeader header;
};

// The version rule of the tool file: line 1 trimmed to at most 6 characters is the version line.
Outcome open_tool(const std::filesystem::path& path, ToolCursor& c);
Outcome open_tool_text(std::string_view text, ToolCursor& c);
bool next_tool(ToolCursor& c, ToolRecord& r);
Outcome open_electrical(const std::filesystem::path& path, ElectricalCursor& c);
Outcome open_electrical_text(std::string_view text, ElectricalCursor& c);
bool next_electrical(ElectricalCursor& c, ElectricalRecord& r);
// The header (version, counts, weld rows) is read on opening; a header that cannot be read, a negative
// count or counts needing more values than the text holds is Status::damaged.
Outcome open_weld(const std::filesystem::path& path, WeldCursor& c);
Outcome open_weld_text(std::string_view text, WeldCursor& c);
// A nugget count above NO keeps NO nuggets and skips the lines beyond; a negative count ends the records.
bool next_weld(WeldCursor& c, WeldStep& s);
Outcome open_strength_test(const std::filesystem::path& path, StrengthTestCursor& c);
Outcome open_strength_test_text(std::string_view text, StrengthTestCursor& c);
bool next_strength_test(StrengthTestCursor& c, StrengthTestRecord& r);

// ---- encoding: the exact text. Refused (Status::too_large) when a value does not fit its field;
// Status::damaged when the arrays do not match the counts (a nugget count above NO, rows not
// (NW + NT) x NO, a middle not 6 n).

Outcome encode_tool(const ToolFile& f, std::string& out);
Outcome encode_tool_record(const ToolRecord& r, double version, std::string& out);
Outcome encode_electrical(const ElectricalFile& f, std::string& out);
Outcome encode_electrical_record(const ElectricalRecord& r, std::string& out);
Outcome encode_weld(const WeldFile& f, std::string& out);
Outcome encode_weld_header(const WeldHeader& h, std::string& out);
Outcome encode_weld_step(const WeldHeader& h, const WeldStep& s, std::string& out);
Outcome encode_strength_test(const StrengthTestFile& f, std::string& out);
Outcome encode_strength_test_header(const StrengthTestHeader& h, std::string& out);
Outcome encode_strength_test_record(const StrengthTestHeader& h, const StrengthTestRecord& r, std::string& out);

// ---- writing: whole files, or one step's record appended (the file made with its header lines when it
// does not exist yet). Both replace the file atomically; the old file stays on failure.

Outcome write_tool(const std::filesystem::path& path, const ToolFile& f);
Outcome write_electrical(const std::filesystem::path& path, const ElectricalFile& f);
Outcome write_weld(const std::filesystem::path& path, const WeldFile& f);
Outcome write_strength_test(const std::filesystem::path& path, const StrengthTestFile& f);

Outcome append_tool(const std::filesystem::path& path, const ToolRecord& r);  // version line on a new file
Outcome append_electrical(const std::filesystem::path& path, const ElectricalRecord& r);
Outcome append_weld(const std::filesystem::path& path, const WeldHeader& h, const WeldStep& s);
Outcome append_strength_test(const std::filesystem::path& path, const StrengthTestHeader& h,
                             const StrengthTestRecord& r);

}  // namespace formats::process_files
