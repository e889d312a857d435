// Neutral result files (.neu): the text form of one result step, beside each step file and from the
// field transfer (fem99999.neu). Records begin on a new line; values are separated by blanks, commas
// or line ends, a record may go on over several lines and the rest of its last line is skipped.
// Node, element, point and facet records start with the number that selects their entry. Element
// quantities are per element. Written with CR LF line ends in fixed columns (I5 numbers, D18.7 reals).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::neutral_result_file {

inline constexpr std::size_t title_width = 256;
inline constexpr int max_tools = 9;
inline constexpr int max_count = 99999;  // node, element, tool point and facet numbers fit I5

struct Tool {
  std::int32_t facet_count = 0;
  std::int32_t point_count = 0;
  float value = 0;
  std::array<float, 6> parameters_1{};  // record 11b
  std::array<float, 4> parameters_2{};  // record 11c
  std::vector<float> points;            // 3 x point_count, x y z of point i at 3(i-1)
  std::vector<std::int32_t> facets;     // 3 x facet_count, point numbers 1..point_count
};

// Every array is in entry order (entry k at k - 1), whatever order the file's records came in.
struct Content {
  std::string title;  // record 1, as read (up to 256 characters, not padded)
  std::int32_t node_count = 0, element_count = 0;
  std::vector<float> coordinates;             // 3N
  std::vector<float> velocity;                // 3N
  std::vector<float> force;                   // 3N
  std::vector<std::int32_t> element_objects;  // E
  std::vector<std::int32_t> connectivity;     // 8E
  std::vector<std::int32_t> element_code;     // E
  std::vector<float> current_density;         // E
  std::vector<float> relative_density;        // E: the value v (the damage factor is 1 - v)
  std::vector<float> element_extra;           // E: the last real of record 5
  std::vector<float> strain_rate;             // 8E, element-major (8 components per element)
  std::vector<float> strain;                  // 7E, element-major
  std::vector<float> stress;                  // 8E, element-major
  std::vector<float> peak_temperature;        // N, K
  std::vector<float> temperature;             // N, K (as stored, no floor)
  std::vector<float> node_extra;              // 2N: the last two reals of record 9
  std::vector<Tool> tools;                    // record 10 gives the count
  float closing_value = 0;                    // record 12
  // The optional tail: each part is present only when the file holds its count record.
  bool has_contacts = false;
  std::vector<std::int32_t> contact_nodes;  // records 14
  bool has_node_pairs = false;
  std::vector<std::int32_t> node_pairs;  // 2 per record 16
  bool has_node_integers = false;
  std::vector<std::int32_t> node_integers;  // records 18
};

// Reads a whole file. Never throws; on any failure `out` is unchanged. Status::missing for no file,
// Status::damaged for anything the reader cannot take, with `line` naming the line: a value missing
// or of the wrong kind, a count negative or too large for the file (checked before the arrays are
// made), a node, element, point or facet number outside its range or repeated, a tool number other
// than its position, more than 9 tools, an object number below 1, a connectivity or contact node
// outside 1..N, a facet point outside 1..P_t, or a tail count above N.
Outcome read(const std::filesystem::path& path, Content& out);
Outcome read_text(std::string_view text, Content& out);
// The same, reading into the arrays of `scratch` and swapping it with `out` at the end: `scratch` then
// holds what `out` held (after a failure: anything, and `out` is unchanged).
Outcome read(const std::filesystem::path& path, Content& out, Content& scratch);

// Record 1 and 2 alone: the title and the counts (what the opening reads before the body).
Outcome read_head(const std::filesystem::path& path, std::string& title, std::int32_t& nodes, std::int32_t& elements);

// Arrays sized to the counts, numbers in range (as read checks them, except that an element's object
// number may be 0, which read refuses) and every count within I5. Status::too_large for a count above
// 99999, Status::damaged for anything else.
Outcome check(const Content& c);

// The exact text into `out` (its room is reused; empty after a failure): the title line (a blank
// and the title padded to 256), the counts, the blocks in record order numbered 1, 2, 3 ..., the
// tools, record 12, and the tail parts that are present (an absent part in front of a present one as
// a count of 0).
Outcome encode(const Content& c, std::string& out);
// check, encode, atomic replace.
Outcome write(const std::filesystem::path& path, const Content& c);

}  // namespace formats::neutral_result_file
