#pragma once
// Generated mesh files (".gen"): the plain-text 8-node hexahedral mesh of one object that the mesh
// generators, the mesh tools and the step programs exchange.
//
//   line 1        the title, a 256-byte field
//   line 2        node count N, element count M               (2X,I5,2X,I5)
//   N node lines  number, x, y, z                             (2X,I5,3(2X,E18.7))
//   M elements    number, object number, eight node numbers   (2X,10(5X,I5))
//
// The step-program layout differs only in columns: two blanks before the title and four (not two)
// before x. Both read the same: after the title every record is one list-directed read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"

namespace formats::generated_mesh {

// The I5 fields hold numbers up to 99999.
inline constexpr int max_count = 99999;
inline constexpr std::size_t title_width = 256;

struct GeneratedMesh {
  std::string title;                             // trailing blanks removed
  core::OneBased<float, 2> coordinates;          // 3 x N
  core::OneBased<std::int32_t, 2> connectivity;  // 8 x M
  core::OneBased<std::int32_t, 1> object_ids;    // M; writers without ids write 1
  int node_count() const { return coordinates.exists() ? coordinates.count() : 0; }
  int element_count() const { return connectivity.exists() ? connectivity.count() : 0; }
};

enum class Layout { program, step_programs };

// Never throws; `out` is replaced only on success. Damage: a missing record, a value that does not
// convert, a negative count or more records than the file has lines, a node or element number
// outside 1..count or given twice, a node reference outside 1..N.
Outcome read(const std::filesystem::path& path, GeneratedMesh& out);
Outcome parse(std::string_view text, GeneratedMesh& out);
// The same, with the coordinates also kept as read in double precision (3 x N); on failure neither
// `out` nor `coordinates` changes.
Outcome read_exact(const std::filesystem::path& path, GeneratedMesh& out, core::OneBased<double, 2>& coordinates);
Outcome parse_exact(std::string_view text, GeneratedMesh& out, core::OneBased<double, 2>& coordinates);
// The reading of the step that assembles objects: a node's number is its position in the file and
// an element's its position among the elements; the numbers read are not used or checked (they
// must still be integers). Element references outside 1..N are damage as above.
Outcome read_positional(const std::filesystem::path& path, GeneratedMesh& out, core::OneBased<double, 2>& coordinates);
Outcome parse_positional(std::string_view text, GeneratedMesh& out, core::OneBased<double, 2>& coordinates);

// The exact bytes (CR LF records). too_large for more than 99999 nodes or elements, an object
// number above 99999, a title over 256 bytes or one holding a line break, a non-finite coordinate.
Outcome encode(const GeneratedMesh& mesh, std::string& out, Layout layout = Layout::program);
// The same with the coordinates taken from `coordinates` (3 x N, double precision) in place of the
// mesh's single-precision ones.
Outcome encode_exact(const GeneratedMesh& mesh, const core::OneBased<double, 2>& coordinates, std::string& out,
                     Layout layout = Layout::step_programs);

// Checks everything before the file is touched, then replaces it atomically.
Outcome write(const std::filesystem::path& path, const GeneratedMesh& mesh, Layout layout = Layout::program);

// The companion rule: the path without trailing blanks, its last three characters dropped (all of a
// shorter path), then "gen".
std::string companion_path(std::string_view object_path);

}  // namespace formats::generated_mesh
