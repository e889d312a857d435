// The input data file "<case>.i3d" as a run reads and rewrites it: every value of a file of any
// revision, held as read (integers as 32-bit, reals as 64-bit, the two names), laid out as the
// current revision lays them out, so that it can be written back in revision 4.00 with nothing
// converted. Older revisions get the defaults of the case reader for what they lack; the revision
// tests are the shared ones of input_data_revisions.hpp (32-bit, "strictly above").
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::run_data_file {

inline constexpr int max_tools = 9;
inline constexpr int max_table_rows = 50;  // rows of one material table
inline constexpr int movement_slots = 11;  // reals after a movement's time

struct Movement {
  double time = 0;
  std::array<double, movement_slots> values{};
  std::vector<std::int32_t> moved;  // object count + tool count + 1 entries
};
struct Weld {
  std::int32_t program = 1, flag = 0;
  std::vector<Movement> movements;
};
struct ToolSteps {
  std::int32_t third = 0;  // the tool line's third value
  std::vector<std::array<double, 4>> steps;
};
struct ToolEntries {
  std::int32_t kind = 0;
  std::vector<std::array<double, 3>> entries;
};
struct Pulse {
  std::array<double, 4> values{};
  std::vector<std::array<double, 2>> points;
};
struct Program {
  std::array<std::int32_t, 3> head{};  // the second is the pulse count
  std::int32_t machine_type = -1;
  std::vector<ToolSteps> tool_steps;      // one per tool
  std::vector<ToolEntries> tool_entries;  // one per tool
  std::int32_t line_integer = 0;          // the programme line's integer
  double line_third = 0;                  // and its third value
  std::vector<Pulse> pulses;
  std::array<double, 5> closing{};
};
struct Material {
  std::array<double, 3> head{};  // the last three values of its first line (the first is 0.0)
  std::array<std::vector<std::array<double, 2>>, 8> tables;
  std::vector<std::array<double, 5>> ninth_table;
  std::array<double, 17> constants{};  // the lines of 3, 4, 3 and 7 reals
};
struct TabulatedCurve {
  double parameter = 0;
  std::vector<std::array<double, 2>> points;
};
struct TabulatedFile {
  std::vector<TabulatedCurve> curves;
};
struct ToolConnection {
  std::int32_t code = 0;
  std::array<double, 3> velocity{};
  std::array<double, 10> faces{};
};
struct ExistingConnection {
  std::int32_t type = 1;
  std::array<double, 9> values{};
};
struct ObjectLine {
  std::int32_t kind = 0, second = 0;
  std::array<double, 3> reals{};
  std::array<std::int32_t, 3> integers{};  // the integer pair, then the eighth value
  double ninth = 0;
  std::int32_t tenth = 0;
};
struct ObjectExtra {
  std::int32_t kind = 0;
  std::array<double, 3> values{};
};

// Lines are named by their place in a file of the current revision.
struct Content {
  float revision = 0;  // as read; written back as 4.00
  std::int32_t simulation_type = 1;
  std::string path;                         // line 3 as read (not used)
  std::array<std::int32_t, 5> first{};      // line 4: section flag, restart step, three more
  std::array<std::int32_t, 3> second{};     // line 5
  std::array<std::int32_t, 9> third{};      // line 6: 3 objects W, 4 tools U, 8 material entries M
  std::array<std::int32_t, 9> nine{};       // line 7: 1 tabulated files C, 6 selector K
  std::array<std::int32_t, 2> line8{};      // line 8
  double line8_real = 1000000;              //
  std::array<double, 4> four{};             // line 9: 3 the initial temperature, 4 the room temperature
  std::array<std::int32_t, 7> fourth{};     // line 10: 4 the length L of the per-weld real list
  std::array<std::int32_t, 6> weld_line{};  // line 11: 2 welds, 4 programmes, 5 movement limit, 6 step limit
  std::int32_t step_control_integer = 1;    // line 12
  std::array<double, 5> step_control{};
  std::vector<std::array<double, 2>> pairs;
  struct TableLine {
    std::int32_t number = 0;
    std::array<double, 3> values{};
  };
  std::vector<TableLine> table_lines;
  std::vector<ObjectLine> objects;
  std::vector<ObjectExtra> object_extras;
  std::vector<Weld> welds;
  std::vector<double> weld_reals;  // the last weld's list, written for every weld
  std::vector<Program> programs;
  std::array<std::int32_t, max_tools> tool_first{};         // the first value of each tool line (last programme)
  double program_line_second = 0, program_line_fourth = 0;  // of the last programme's line
  std::vector<Material> materials;
  std::vector<std::array<double, 4>> material_rows;  // min(M, W) rows
  std::vector<std::array<double, 6>> selector_rows;  // when K is 3
  std::vector<std::int32_t> object_files;            // when C >= 1: one per object
  std::vector<TabulatedFile> tabulated;              // C files
  std::string names[2];                              // blank for files that hold none
  std::vector<std::int32_t> contact_modes;           // one per object
  std::array<std::int32_t, 2> testing_integers{};    // the testing line: option and connection count n
  std::array<double, 2> testing_reals{};
  std::array<std::int32_t, 2> testing_flags{1, 1};
  std::array<double, 3> testing_vector{1.0, 0.0, 0.0};
  std::vector<ToolConnection> tool_connections;  // n
  std::array<std::int32_t, 2> existing_head{};   // the first two values of the connection counts
  std::int32_t existing_count = 0;               // m as read
  std::vector<ExistingConnection> existing;      // max(m, 1) entries
  std::vector<std::int32_t> object_groups;       // objects + 1
  std::array<std::int32_t, max_tools> tool_electrical{};
};

// Reads a whole file; never throws. `out` changes only on success. A file that cannot be read to its
// last value, a tool count above 9, a count above its table's limit (a movement count above the
// movement limit, a step count above the step limit, more than 50 rows in a material table, more
// pulses or points than the head allows) or beyond what the file holds is Status::damaged with the
// line.
Outcome parse(std::string text, Content& out);
Outcome read(const std::filesystem::path& path, Content& out);

// The exact bytes in the current revision's layout, with the path line `path` and every value as
// held, except where the rewrite for a run derives it: the per-material rows (third value at least
// 1.2 times the second, fourth at least 0.1 or else 1.0) and the constants that no reading keeps.
Outcome encode(const Content& c, const std::string& path, std::string& out);

}  // namespace formats::run_data_file
