#pragma once
// Library object files (".mob"): one object of the electrode or workpiece library.
//
//   revision line, optional                   (1X,F5.2)   present when line 1 holds 4 or more
//                                                         characters once blanks around it are gone
//   mesh type                                 (1X,I3)
//   type 1: the building-block body (building_block_object_file.hpp), then, above revision 2.549,
//     node count N, element count E, cooling node count C            (1X,3(1X,I7))
//     N lines: number, x, y, z                                       (1X,I7,3(1X,E16.9))
//     E lines: number, object number, eight node numbers             (10(1X,I7))
//     C lines: cooling node number                                   (1X,I7)
//   type 2 only: seven surface meshing records
//     cells, nodes, elements                  (3(1X,I7))
//     surface loaded, hexahedral meshing done (2(1X,I3))
//     edge repair rounds, second count        (2(1X,I3))
//     edges lost, condition failed, view      (3(1X,I3))
//     box kind, xy, yz, zx symmetry, angular  (5(1X,I3))
//     symmetry angle                          (1X,E18.7)
//     edge angle, vertex tuning angle         (2(1X,F5.1))
//   types 2..8, above revision 2.549:
//     cooling node count C                    (1X,I7), (1X,I3) from refinement and element deletion
//     when C > 0: the mesh's node count       (1X,I7)
//     C lines: cooling node number            (1X,I7)
//
// Every other mesh (type 1 up to 2.549, every other type) is in the companion ".gen". Lines end in
// CR LF when written; LF alone reads the same.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/building_block_set.hpp"
#include "core/one_based.hpp"
#include "formats/outcome.hpp"

namespace formats::library_object {

// The revision the writers put, and the last one whose type-1 mesh is in the ".gen".
inline constexpr float current_revision = 4.00f;
inline constexpr float last_revision_without_mesh = 2.549f;
// The I7 fields hold numbers up to 9999999.
inline constexpr int max_count = 9999999;

// True when a first line (as read, CR and all) is a revision line.
bool is_revision_line(std::string_view first_line);
// True when a type-1 file of this revision carries its own mesh (single-precision comparison).
inline bool mesh_in_object_file(float revision) { return revision > last_revision_without_mesh; }

struct SurfaceSettings {  // the seven records of mesh type 2, kept as read
  std::array<std::int32_t, 3> counts{};
  std::array<std::int32_t, 2> state{};
  std::array<std::int32_t, 2> edge_repair{3, 3};
  std::array<std::int32_t, 3> result{};
  std::array<std::int32_t, 5> symmetry{};
  float symmetry_angle = 0.0f;
  std::array<float, 2> edge_angles{};
};

struct LibraryObject {
  bool has_revision = false;
  float revision = 0.0f;  // 0 without a revision line
  std::int32_t mesh_type = 0;
  core::BuildingBlockSet blocks;  // type 1; block_count may be 0
  SurfaceSettings surface;        // type 2
  // The mesh of a type-1 file above 2.549: 3 x N, 8 x E, E.
  bool has_mesh = false;
  core::OneBased<float, 2> coordinates;
  core::OneBased<std::int32_t, 2> connectivity;
  core::OneBased<std::int32_t, 1> object_ids;
  // Cooling nodes in file order (all types above 2.549), and for types 2..8 the node count they were
  // written for (0 when C is 0).
  core::OneBased<std::int32_t, 1> cooling_nodes;
  std::int32_t cooling_size = 0;
  bool short_cooling_count = false;  // write the cooling count as (1X,I3)
  int node_count() const { return coordinates.exists() ? coordinates.count() : 0; }
  int element_count() const { return connectivity.exists() ? connectivity.count() : 0; }
  int cooling_count() const { return cooling_nodes.exists() ? cooling_nodes.count() : 0; }
};

// Never throws; `out` is replaced only on success. Mesh types 0, 7 and anything outside 0..8 have no
// body that any writer gives them: only the two head records are read. Damage: a missing record or a value that does
// not convert, the building-block body's own checks (a block count of 0 is allowed), a negative count or one that the
// lines left in the file cannot hold, node or element numbers outside 1..N and 1..E or given twice,
// corner nodes outside 1..N, cooling nodes outside 1..N (type 1) or 1..size (types 2..8), a cooling
// size below 1 when C > 0.
Outcome read(const std::filesystem::path& path, LibraryObject& out);
Outcome parse(std::string_view text, LibraryObject& out);

// The exact bytes (CR LF records). too_large for a value that does not fit its field; damaged when
// the arrays do not hold the counts.
Outcome encode(const LibraryObject& object, std::string& out);

// Atomic replace; the old file stays on any failure.
Outcome write(const std::filesystem::path& path, const LibraryObject& object);

}  // namespace formats::library_object
