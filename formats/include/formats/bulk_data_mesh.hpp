#pragma once
// Hexahedral meshes in NASTRAN bulk data (".bdf"), read only: the GRID and CHEXA cards of a file in
// any mix of the three field forms.
//
//   small field  name in columns 1-8, data fields of 8 columns from column 9 (fields 2..9)
//   large field  "GRID*" / "CHEXA*": fields 2..5 of 16 columns from column 9, four more per
//                continuation line
//   free field   a comma right after the name; the items between commas are fields 2..9 of the line
//
//   GRID    ID CP X1 X2 X3                   small: X1..X3 in fields 4..6; large: X3 on the continuation
//   CHEXA   EID PID G1..G6, G7 G8 on the continuation (large: G1 G2, then G3..G6, then G7 G8)
//
// Card names are recognised in capitals or all in lower case, after leading blanks; the columns of a
// card line count from its first non-blank character. A continuation is the next line that is not a
// "$" comment, taken as it stands (fixed form), or when it begins with "+", "*" or "," (free form, and
// any line holding a comma). Further continuations of a 20-node CHEXA are passed over, as are every
// other card and comment. A blank field reads 0. Numbers: integers, and reals with an E or D exponent
// or the short form 1.5-3; blanks around a number are ignored.
//
// Every GRID and GRID* card is a node, numbered from 1 in file order; elements are numbered in the
// order of their CHEXA cards. A node reference names the first node with that identifier.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::bulk_data {

// Fewer node cards than this cannot make one hexahedron.
inline constexpr int min_nodes = 8;

struct HexMesh {
  std::vector<std::int64_t> node_ids;  // per node, its identifier on the GRID card
  std::vector<float> coordinates;      // x, y, z per node
  std::vector<std::int32_t> elements;  // eight node numbers (1..N) per element
  std::int64_t node_count() const { return std::int64_t(node_ids.size()); }
  std::int64_t element_count() const { return std::int64_t(elements.size() / 8); }
};

// Never throws; `out` is replaced only on success. Damage (Status::damaged, with the line where it
// has one): "field 5 of GRID is not a number", "CHEXA names node 912, which no GRID card defines",
// "fewer than 8 GRID cards", "no CHEXA card". A missing file: Status::missing.
Outcome read(const std::filesystem::path& path, HexMesh& out);
Outcome parse(std::string_view text, HexMesh& out);

}  // namespace formats::bulk_data
