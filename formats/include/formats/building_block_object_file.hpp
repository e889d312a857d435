#pragma once
// The body of a building-block library object file (mesh type 1): the blocks' systems, their 22
// points and their mesh control. The writer puts no revision line and no mesh; the reader also takes
// the body behind a revision line and ignores what follows it.
//
//   "   1"                         mesh type                 (1X,I3)
//   block count, selected block                               (2(1X,I3))
//   n lines: system of each block                             (1X,I3)
//   22 n lines: x, y, z of point j of block b                 (1X,3(1X,E16.9))
//   3 n lines: divisions, kinds, factors of directions 1..3   (1X,3(1X,I5))
#include <filesystem>
#include <string>
#include <string_view>

#include "core/building_block_set.hpp"
#include "formats/outcome.hpp"
#include "sysio/list_reader.hpp"

namespace formats::building_block_object {

// Never throws. Replaces block_count, selected_block and the three arrays of `set` on success only
// (mesh_top_z is not in the file). Damage: a missing or unconvertible value, a block count outside
// 1..999, a system outside 1..3, a kind outside 1..4, divisions or density factors below 1. A
// selected block outside 1..count is clamped into it.
Outcome read(const std::filesystem::path& path, core::BuildingBlockSet& set);
Outcome parse(std::string_view text, core::BuildingBlockSet& set);

// The body from the block count record on, for readers of files that carry it behind their own head
// (the library object file). Same checks as `parse`; allow_no_blocks takes a block count of 0 with no
// block records. Replaces the same members of `set` on success only.
Outcome parse_body(sysio::ListReader& in, core::BuildingBlockSet& set, bool allow_no_blocks = false);

// The exact bytes. too_large for a count over 999, a value that does not fit its field or a point
// that is not a finite number; damaged for a set whose arrays do not hold block_count blocks.
Outcome encode(const core::BuildingBlockSet& set, std::string& out);

// Atomic replace; the old file stays on any failure.
Outcome write(const std::filesystem::path& path, const core::BuildingBlockSet& set);

}  // namespace formats::building_block_object
