#pragma once
// Library objects swept from a 2D mesh of the sister program: one object of the ".msh" extruded over a
// width along +y, or revolved about the z axis, into 8-node hexahedra (mesh type 4). The 2D x-y plane
// becomes the x-z plane; for a revolution x is the radius.
#include <cstdint>
#include <string>
#include <vector>

#include "core/program_wide.hpp"
#include "core/view_state.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/planar_mesh_file.hpp"

namespace library {

struct LibraryContext;

inline constexpr const char* msh_title = "Select KALVEN 2D mesh file";
inline constexpr const char* msh_box_title = "Select KALVEN 2D mesh file...";
inline constexpr const char* msh_type_text = "File type must be *.msh";
inline constexpr const char* revolve_title = "Revolve -> Extrude";
inline constexpr const char* inner_radius_text =
    "The inner radius (minimum x-value) is too small. Extrusion is selected";
inline constexpr const char* similar_radii_text =
    "The inner and outer radii (minimum and maximum x-values) are similar. Extrusion is selected";
inline constexpr const char* sweep_save_title = "Extrude/revolve from KALVEN 2D mesh";

// The objects of a 2D mesh: each object's elements in file order, and its node count.
struct PlanarObjectIndex {
  std::int32_t object_count = 0;
  std::vector<std::int32_t> element_start;  // K + 2 entries: object j's elements are [start[j], start[j + 1])
  std::vector<std::int32_t> elements;       // element numbers grouped by object
  std::vector<std::int32_t> node_count;     // K + 1 entries: nodes of object j
  std::int32_t element_count(std::int32_t j) const { return element_start[j + 1] - element_start[j]; }
};

// Linear in the mesh size.
void index_planar_objects(const formats::planar_mesh::PlanarMesh& mesh, PlanarObjectIndex& index);

enum class SweepMode : int { extrude = 1, revolve = 2 };
enum class Concentration : int { uniform = 1, front = 2, back = 3, centre = 4 };

struct SweepSettings {
  std::int32_t object = 1;
  std::int32_t divisions = 5;
  std::int32_t density = 2;
  Concentration concentration = Concentration::uniform;
  float value = 10.0f;  // the width in mm or the angle in degrees
  SweepMode mode = SweepMode::extrude;
};

// Layer positions s(1)..s(n) (entries 0..n-1) ending at `value`: uniform, or divisions growing from 1
// to the density factor D towards the back (finest at the front), shrinking from D to 1, or D at both
// ends and finest in the middle.
std::vector<float> sweep_layer_positions(std::int32_t divisions, float value, Concentration concentration,
                                         std::int32_t density);

// Why a revolution of an object is not possible: 0 it is, 1 the inner radius is below 5 % of the
// outer one, 2 the radial width is below 3 % of the outer radius.
int revolution_refusal(const formats::planar_mesh::PlanarMesh& mesh, const PlanarObjectIndex& index,
                       std::int32_t object);

// The hexahedral mesh of the object `settings.object` (lowered to the object count first), object
// number 1 throughout. A revolution beyond 359.0001 degrees is a closed ring of 360 degrees whose
// last layer closes on the first; a revolution has at least 3 divisions. `settings` is left as used.
// Returns whether the ring is closed.
bool build_swept_mesh(const formats::planar_mesh::PlanarMesh& mesh, const PlanarObjectIndex& index,
                      SweepSettings& settings, formats::generated_mesh::GeneratedMesh& out);

// The preview scene: every 2D element of the other objects flat in the plane y = 0 in its object's
// colour, and the boundary faces of the swept mesh in the highlight colour (object 1's colour when the
// 2D mesh has one object).
void show_swept_preview(const formats::planar_mesh::PlanarMesh& mesh, std::int32_t object,
                        const formats::generated_mesh::GeneratedMesh& swept, core::ProgramWide& program,
                        core::ViewCamera& camera);

// What the extrusion dialog keeps for the life of the program.
struct SweepToolState {
  bool loaded = false;  // a complete 2D mesh is held
  std::string mesh_path;
  formats::planar_mesh::PlanarMesh planar;
  PlanarObjectIndex index;
  bool built = false;  // `swept` holds the mesh of the last build
  formats::generated_mesh::GeneratedMesh swept;
};

// The routine of dialog 1663 with an action: 1 choose and read a 2D mesh for a new object, 5 another
// one ("Change mesh file..."), 6 the object or the kind of sweep changed (labels and default value), 2
// build and preview from the dialog's values (view mode 7), 3 save the last build as the object
// `context.object_path`. Returns the status: 1 when actions 1 or 5 read nothing (after a damaged file
// the library is shown again), or when action 3 saved nothing; 0 otherwise.
int run_extrude_revolve_dialog(LibraryContext& context, int action);

}  // namespace library
