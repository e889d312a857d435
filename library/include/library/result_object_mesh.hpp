#pragma once
// Library objects saved from a result: the deformed mesh of one object of a result step (a neutral
// file ".neu" or a binary step file ".r3d") becomes a new object of mesh type 3.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/one_based.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/outcome.hpp"

namespace library {

struct LibraryContext;

inline constexpr const char* result_choose_title = "Select result file";
inline constexpr const char* result_type_title = "Select result file...";
inline constexpr const char* result_type_text = "File type must be *.neu";
inline constexpr const char* result_open_title = "Open result file...";
inline constexpr const char* result_save_title = "Save object mesh";
inline constexpr const char* empty_object_text = "The chosen object has no elements.";

// Object numbers a result step may carry.
inline constexpr std::int32_t max_result_object = 99999;

// The mesh of one result step, as far as an object is taken from it.
struct ResultMesh {
  core::OneBased<float, 2> coordinates;          // 3 x N, the deformed geometry
  core::OneBased<std::int32_t, 2> connectivity;  // 8 x E
  core::OneBased<std::int32_t, 1> object_ids;    // E
  std::int32_t object_limit = 0;                 // the largest object number present
  int node_count() const { return coordinates.exists() ? coordinates.count() : 0; }
  int element_count() const { return connectivity.exists() ? connectivity.count() : 0; }
};

enum class ResultFileKind { other, neutral, step };

// From the last four characters of the path: ".neu" or ".NEU", ".r3d" or ".R3D"; no other spelling.
ResultFileKind result_file_kind(std::string_view path);

// Reads the mesh of a result step. Never throws; `out` is replaced only on success. Damage: counts
// that are negative or larger than the file can hold, a node or element number of a neutral file
// outside 1..count or given twice, a node reference outside 1..N, an object number outside
// 1..max_result_object.
formats::Outcome read_result_mesh(const std::filesystem::path& path, ResultFileKind kind, ResultMesh& out);
// The same, reading into the arrays of `spare` (their room reused) and exchanging it with `out` on
// success, so a second read takes no fresh memory; after a failure `spare` holds anything.
formats::Outcome read_result_mesh(const std::filesystem::path& path, ResultFileKind kind, ResultMesh& out,
                                  ResultMesh& spare);

// The elements of `object` in their order with their nodes renumbered in order of first use, object
// number 1 throughout (an empty mesh when no element carries the number).
formats::generated_mesh::GeneratedMesh object_mesh_of(const ResultMesh& mesh, std::int32_t object);

// The preview: the whole mesh's boundary faces, each in its object's display colour, the chosen
// object's in the highlight colour when the result holds more than one object.
void show_result_mesh_preview(const ResultMesh& mesh, std::int32_t object, LibraryContext& context);

// What dialog 121 keeps for the life of the program.
struct ResultMeshToolState {
  bool loaded = false;      // `mesh` holds a completely read step
  std::string result_path;  // the file chosen last
  ResultMesh mesh;
  ResultMesh spare;  // the arrays the next read fills
};

// The routine of dialog 121 with an action: 1 choose and read a result for a new object, 5 another
// result ("Change result file..."), 2 preview the object of field 1638 (view mode 6), 3 save it as the
// object `context.object_path`. Returns 1 when actions 1 or 5 read nothing (after a damaged file, and
// for action 1 always, the library is shown again), or when action 3 saved nothing; 0 otherwise.
int save_object_mesh_from_result(LibraryContext& context, int action);

}  // namespace library
