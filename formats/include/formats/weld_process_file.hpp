// The weld process file <case>.wld: version, counts (NW NO NI, and NT above version 3.209), the weld
// rows, then step blocks: a step line, per weld its nugget count (above version 3.669) and nugget lines,
// and one nugget line per further row. A block cut short is dropped whole.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/process_file_common.hpp"

namespace formats::process_files {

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

struct WeldCursor {
  LineCursor lines;
  WeldHeader header;
};

// The header (version, counts, weld rows) is read on opening; a header that cannot be read, a negative
// count or counts needing more values than the text holds is Status::damaged.
Outcome open_weld(const std::filesystem::path& path, WeldCursor& c);
Outcome open_weld_text(std::string_view text, WeldCursor& c);
// A nugget count above NO keeps NO nuggets and skips the lines beyond; a negative count ends the records.
bool next_weld(WeldCursor& c, WeldStep& s);
Outcome read_weld(const std::filesystem::path& path, WeldFile& out);
Outcome read_weld_text(std::string_view text, WeldFile& out);
Outcome encode_weld_header(const WeldHeader& h, std::string& out);
Outcome encode_weld_step(const WeldHeader& h, const WeldStep& s, std::string& out);
Outcome encode_weld(const WeldFile& f, std::string& out);
Outcome write_weld(const std::filesystem::path& path, const WeldFile& f);
Outcome append_weld(const std::filesystem::path& path, const WeldHeader& h, const WeldStep& s);
Outcome append_weld(const std::filesystem::path& path, const WeldHeader& h, std::span<const WeldStep> steps);

}  // namespace formats::process_files
