// Where the blocks of a result step file (.r3d) lie: 8-byte records numbered from 1, a header of 57
// records, then the body blocks one after another without gaps. A block that is absent takes no
// records. Record numbers are 64-bit: a step of a large mesh has more than 2^31 bytes.
#pragma once

#include <array>
#include <cstdint>

namespace core {

// The body blocks, by number. The stress block follows the strain block (block 11) and the strain
// rate comes first (block 8): every reader and the calculation module use this order.
enum class StepBlock : int {
  node_coordinates = 1,  // 3N reals, node-major
  connectivity,          // 8E integers
  element_objects,       // E integers
  velocity,              // 3N
  force,                 // 3N
  element_value,         // E
  relative_density,      // N
  strain_rate,           // 8N, component-major
  element_values,        // 7E
  strain,                // 7N
  stress,                // 8N
  peak_temperature,      // N
  temperature,           // N
  current_density,       // N
  contact_count,         // 1 integer
  node_groups,           // (4 + F(37)) N integers
  optional_region_1,     // F(38) N + (F(39) + F(40) + F(41)) E + F(32) + 2 F(33)
  node_pairs,            // 2 F(42) N
  node_values,           // F(43) N
  optional_region_2,     // (F(44) + F(47) + F(51)) N + (F(45) + F(46) + F(49) + F(50)) E + 8 F(48) E + 18 F(52) E
  node_positions,        // F(53) N
  object_values,         // F(54) (66 + F(57))
  tool_surfaces,         // F(56)
  room_temperature,      // 1 real, revisions above 2.909
  element_values_25,     // F(55) E (revisions above 2.909)
  extension_header,      // 12 integers, revisions above 3.309
  metallurgy,            // 10N when M = 1
  extension_counts,      // 2 integers P, Q, revisions above 3.429
  extension_region,      // K (F(57) (P + Q + 9) + 4P + 2)
  second_coordinates,    // 3N when C = 1
  second_tool_nodes,     // 1 + 3 (tool node total) when D = 1
};
inline constexpr int step_block_count = 31;
inline constexpr int step_header_records = 57;
inline constexpr double step_file_revision = 4.0;

struct ResultStepHeader {
  float revision = 4.0f;             // record 1, kept in single precision as the readers do
  std::array<std::int64_t, 58> f{};  // f[k]: integer header record k (2..17, 30..57); f[0], f[1] unused
};

// The values that decide the blocks behind the tool surfaces; they are known only once the
// extension header (M, K, C, D) and the counts (P, Q) have been read.
struct ResultStepTail {
  std::int64_t metallurgy = 0;          // M
  std::int64_t extension_count = 0;     // K
  std::int64_t second_coordinates = 0;  // C
  std::int64_t second_tool_nodes = 0;   // D
  std::int64_t count_p = 0;
  std::int64_t count_q = 0;
  std::int64_t tool_node_total = 0;  // sum of the node counts of all tool surfaces
};

struct ResultStepLayout {
  // First record of block b (index b = 1..31) and its size in records; an absent block has size 0
  // and starts where it would begin.
  std::array<std::int64_t, step_block_count + 1> start{};
  std::array<std::int64_t, step_block_count + 1> size{};
  std::int64_t last = 0;  // last record of the last present block (57 when the body is empty)
  bool valid = true;      // false: a negative count, or a size beyond 64-bit record numbers

  std::int64_t start_of(StepBlock b) const { return start[static_cast<int>(b)]; }
  std::int64_t size_of(StepBlock b) const { return size[static_cast<int>(b)]; }
};

// Revision gates of the tail: the room temperature and what follows it, the extension header, and
// the counts P, Q with the blocks behind them.
inline bool step_has_room_temperature(float revision) { return revision > 2.909f; }
inline bool step_has_extension_header(float revision) { return revision > 3.309f; }
inline bool step_has_extension_counts(float revision) { return revision > 3.429f; }

// Records of the tool-surface block: three per surface, ten more per surface, x y z per node and
// three node numbers per facet.
inline std::int64_t tool_surface_block_size(std::int64_t tools, std::int64_t node_total, std::int64_t facet_total) {
  return 13 * tools + 3 * node_total + 3 * facet_total;
}

// The layout from the header and, for the blocks behind the room temperature, the tail values.
// The header values of the optional blocks multiply their sizes as given (1 = present, 0 = absent in
// the files this system writes). A negative count or an overflow makes the layout invalid; a reader
// also checks the sizes against the file length.
ResultStepLayout result_step_layout(const ResultStepHeader& h, const ResultStepTail& tail = {});

}  // namespace core
