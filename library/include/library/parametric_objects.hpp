#pragma once
// Library objects defined by a few dimensions: ISO electrode caps (types A0, B0, C0, F1, G0; D0 is
// listed but not built) and standard sheet workpieces (squared or rectangular, with a fine round mesh
// around one corner). Each is laid out as building blocks and meshed by the block mesh generator.
//
// All arithmetic is single precision in the order the formulas are written: the block points, and so
// the stored object files, must come out the same to the last bit for the same dimensions.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/building_block_set.hpp"

namespace library {

inline constexpr const char* save_to_library_title = "Save to library...";
inline constexpr const char* d0_not_available_text = "This function is not yet available for type D0";
inline constexpr const char* cannot_mesh_text = "The dimensions cannot be meshed; please change them.";

// The nine dimensions of a cap, in the order of the dialog's fields (mm; a in degrees).
struct IsoElectrodeParameters {
  float d1 = 16.0f, d2 = 6.0f, d3 = 12.0f, R1 = 40.0f, R2 = 8.0f, l1 = 20.0f, l2 = 10.5f, e = 3.0f, a = 30.0f;
};

// Position of the cap type in the dialog's type list.
enum IsoCapType : int { iso_a0 = 1, iso_b0 = 2, iso_c0 = 3, iso_d0 = 4, iso_f1 = 5, iso_g0 = 6 };

// Sheet shapes in the dialog's list; the dimensions are l1, l2, t, R (the first four of the library's
// shape parameters).
enum SheetShape : int { squared_sheet = 1, rectangular_sheet = 2 };
struct SheetDimensions {
  float l1 = 12.0f, l2 = 6.0f, t = 1.0f, R = 4.5f;
};

// ---- checks -----------------------------------------------------------------------------------------

// The message of the first dimension check of the type that holds, in table order; nullopt when all
// pass. D0 answers its "not yet available" text; a type outside 1..6 nullopt (the caller ignores it).
std::optional<std::string> check_iso_electrode(int type, const IsoElectrodeParameters& p);
std::optional<std::string> check_standard_sheet(const SheetDimensions& d);

// ---- layouts ----------------------------------------------------------------------------------------

// The 20 blocks of a cap of type A0, B0, C0, F1 or G0 (empty set for any other type).
core::BuildingBlockSet lay_out_iso_electrode(int type, const IsoElectrodeParameters& p);
// The 30 blocks of the squared sheet, or 32 of the rectangular one.
core::BuildingBlockSet lay_out_standard_sheet(int shape, const SheetDimensions& d);

// Whether every block of a Cartesian set can be meshed: every point finite and the 20-point map of
// each block (a mid-side point at (0, 0, 0) meaning a straight edge) with a positive Jacobian
// determinant at its 8 corners and 12 mid-side points. `bad_block` receives the first refused block.
bool blocks_can_be_meshed(const core::BuildingBlockSet& set, int* bad_block = nullptr);

// ---- builders ---------------------------------------------------------------------------------------

// Lays out the object, refuses a layout blocks_can_be_meshed refuses (message "The dimensions cannot
// be meshed; please change them." under "Save to library..."), then writes the object and has its
// mesh generated. True only when the generator produced the mesh; every failure has shown its message
// and left the object's files as they were.
bool build_iso_electrode(std::string_view object_path, int type, const IsoElectrodeParameters& p);
bool build_iso_electrode_a0(std::string_view object_path, const IsoElectrodeParameters& p);
bool build_iso_electrode_b0(std::string_view object_path, const IsoElectrodeParameters& p);
bool build_iso_electrode_c0(std::string_view object_path, const IsoElectrodeParameters& p);
bool build_iso_electrode_f1(std::string_view object_path, const IsoElectrodeParameters& p);
bool build_iso_electrode_g0(std::string_view object_path, const IsoElectrodeParameters& p);
bool build_squared_sheet(std::string_view object_path, const SheetDimensions& d);
bool build_rectangular_sheet(std::string_view object_path, const SheetDimensions& d);

// ---- "Save to library" of the two definition dialogs ---------------------------------------------------

// Dialog 1675 (selected by the caller): reads the type and the nine fields (hidden ones included)
// into `shape_parameters`, checks them and builds the cap; `built` becomes 1 only when the object and
// its mesh were written, and stays as it was otherwise.
void save_iso_electrode_to_library(std::string_view object_path, int& built, std::array<float, 9>& shape_parameters);
// Dialog 1676: the shape and l1, l2, t, R into the first four `shape_parameters`, then the same.
void define_standard_workpiece(std::string_view object_path, int& built, std::array<float, 9>& shape_parameters);

// The type or shape list changed: picture and field states of the chosen entry; values stay.
void show_iso_electrode_type(int type);
void show_standard_sheet_shape(int shape);

}  // namespace library
