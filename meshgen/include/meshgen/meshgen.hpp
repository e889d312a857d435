#pragma once
// Block meshing: the building-block set and its files, the block mesh control file, the run of the
// block mesh generator and the placement of a generated mesh in the blocks' frames.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/building_block_set.hpp"
#include "core/one_based.hpp"
#include "formats/outcome.hpp"
#include "sysio/process.hpp"

namespace meshgen {

inline constexpr const char* damaged_file_text = "File is damaged or contain inappropriate data";
inline constexpr const char* mesh_file_title = "mesh3.gen...";
inline constexpr const char* open_title = "Open...";
inline constexpr const char* generate_title = "Generate mesh...";
inline constexpr const char* control_file_name = "mesh3.txt";
inline constexpr const char* generator_name = "grovik3";

// --- the set ---------------------------------------------------------------------------------------

// Brings the three arrays of a set to `new_count` blocks. Added blocks are Cartesian unit cubes with
// (5, 1, 2) in every direction, stacked 1.0 above mesh_top_z, which follows them up; a set without
// storage gets blocks of zero points instead. Same count: nothing changes.
void resize_meshgen_arrays(core::OneBased<std::int32_t, 1>& block_system,
                           core::OneBased<std::int32_t, 3>& block_mesh_control, int new_count,
                           core::OneBased<float, 3>& block_points, float& mesh_top_z);

// Moves a point of a block's frame into the global frame: turned about z, then y, then x by the
// rotations (degrees), then shifted by the origin. Single precision; a point within 0.001 mm of a
// turning axis lands on it.
void place_block_point(std::array<float, 3>& point, const std::array<float, 3>& origin,
                       const std::array<float, 3>& rotations);

// Atomic replace of the object file with the set's body; the old file stays on failure.
formats::Outcome write_building_block_object(std::string_view object_path, const core::BuildingBlockSet& set);

// Replaces the set's counts and arrays from the object file, all or nothing. On failure: the
// exclamation box "File is damaged or contain inappropriate data", title "Open...", and false.
bool read_building_block_object(std::string_view object_path, core::BuildingBlockSet& set);

// --- the generator run -----------------------------------------------------------------------------

// The relative element lengths of one direction, from its corner-1 end (single precision, as the
// generator expects them). Empty for a list that is not defined: n below 1, a factor below 1, or a
// kind outside 1..4 with more than one division.
std::vector<std::int32_t> build_concentration_list(int n, int kind, int r);

// The mesh file of an object file: only for a path ending in ".mob" or ".MOB" (a companion derived
// from any other path could name the object file itself).
std::optional<std::string> companion_mesh_path(std::string_view object_path);
// For readers: the companion, or the same path ending in ".GEN" when only that one exists.
std::optional<std::string> find_companion_mesh(std::string_view object_path);

// Why a set cannot go to the generator, in the words of a message; nullopt when it can.
std::optional<std::string> check_block_set_for_generator(const core::BuildingBlockSet& set);

// Writes <program folder>/mesh3.txt in place. Refused before anything is written: an object path not
// ending in .mob, a path over 256 bytes, a set check_block_set_for_generator refuses.
formats::Outcome write_block_mesh_control_file(const core::BuildingBlockSet& set, std::string_view object_path);

struct GeneratorRun {
  enum class Kind { ended, folder_failed, start_failed, abnormal_end, cancelled } kind = Kind::ended;
  int code = 0;  // exit code of a normal end (not used), signal of an abnormal one
  // The last line the generator wrote to its standard error (its own words for why it made no mesh),
  // for a line of its own below a failure's box; empty when it wrote none.
  std::string reason;
  bool ok() const { return kind == Kind::ended; }
};

// Makes the program folder current (checked) and runs <program folder>/grovik3 with no arguments,
// waiting without a time limit; `hook` runs every ~50 ms meanwhile, and `cancel` true ends the run.
// Its standard error is passed on and its last line kept as the run's reason.
GeneratorRun run_block_mesh_generator(const sysio::WaitHook& hook = {}, const sysio::CancelCheck& cancel = {});

enum class GenerateStatus { ok, refused, write_failed, generator_failed, no_mesh };

// The builders' whole run: checks, mesh3.txt, the object file, the generator (in the kit's busy wait:
// windows repaint, busy cursor, input dropped; `hook` runs at its ticks), a check that the new mesh
// reads back; mesh3.txt is always deleted. Every failure shows one exclamation box (a mesh that does
// not read back: the generator's reason below the text) and leaves
// the object file and its mesh as they were before the call.
GenerateStatus generate_block_mesh(std::string_view object_path, const core::BuildingBlockSet& set,
                                   const sysio::WaitHook& hook = {});
GenerateStatus generate_block_mesh(std::string_view object_path, int selected_block, int block_count,
                                   const core::OneBased<std::int32_t, 1>& block_system,
                                   const core::OneBased<std::int32_t, 3>& block_mesh_control,
                                   const core::OneBased<float, 3>& block_points);

// --- placing a generated mesh ----------------------------------------------------------------------

// Moves every used node from its block's frame into the global frame: four passes (turn about z, y,
// x, then shift), each node once per pass with the block of the lowest-numbered element holding it.
// origins and rotations are 3 x block_count. False, and nothing moved, when an element's block lies
// outside 1..block_count or it names a node outside the coordinates.
bool place_block_mesh_nodes(const core::OneBased<float, 2>& origins, const core::OneBased<float, 2>& rotations,
                            int block_count, const core::OneBased<std::int32_t, 1>& element_blocks,
                            const core::OneBased<std::int32_t, 2>& connectivity, core::OneBased<float, 2>& coordinates);

}  // namespace meshgen
