#pragma once
// The loaded result step: what the result readers fill and the views, picks and result routines read.

#include <cstdint>
#include <string>

#include "core/one_based.hpp"

namespace core {

// Object kinds of a result step (`object_kinds`); opening a result file sets every object to workpiece.
inline constexpr std::int32_t result_object_electrode = 1;
inline constexpr std::int32_t result_object_workpiece = 2;
inline constexpr std::int32_t result_object_coating = 3;
inline constexpr std::int32_t result_object_interface = -1;

// Counts are 0 and the arrays empty until a result file is loaded; the readers size and fill them.
struct ResultStepFields {
  int node_count = 0;
  int element_count = 0;
  int object_count = 0;
  int boundary_face_count = 0;
  int tool_count = 0;
  int tool_point_capacity = 0;  // second extents of the tool tables
  int tool_facet_capacity = 0;
  OneBased<float, 2> node_coords;            // 3 x node_count, mm
  OneBased<float, 2> reference_coords;       // 3 x node_count: displacements are scaled against these
  OneBased<std::int32_t, 2> connectivity;    // 8 x element_count
  OneBased<std::int32_t, 1> element_object;  // object number per element
  OneBased<std::int32_t, 2> boundary_faces;  // 4 x boundary_face_count, corner nodes
  OneBased<std::int32_t, 1> face_owner;      // owner element per boundary face
  OneBased<std::int32_t, 2> node_kinds;      // 2 x node_count: kind code and object
  OneBased<std::int32_t, 1> node_code;       // one code per node
  int contact_point_count = 0;
  OneBased<std::int32_t, 1> contact_nodes;  // node numbers of the contact points
  OneBased<std::int32_t, 1> tool_point_count;
  OneBased<std::int32_t, 1> tool_facet_count;
  OneBased<float, 3> tool_points;            // (tool, point, x/y/z)
  OneBased<float, 3> reference_tool_points;  // (tool, point, x/y/z)
  OneBased<std::int32_t, 3> tool_facets;     // (tool, facet, corner): point numbers within that tool
  OneBased<std::int32_t, 1> object_kinds;    // per object, result_object_*
  // What opening a result file adds: the kind of the file, the per-tool slots and the result quantities.
  // Element quantities (damage, strain rate, strain, stress, current density, element_extra) hold one
  // entry per node for a step file and one per element for a neutral file; the component arrays are
  // components x entries. Every array is 1-based and zero where the file gives nothing.
  int file_kind = 1;   // result_file_neutral or result_file_step
  int tool_slots = 9;  // extent of the per-tool tables
  float melting_point_max = 0.0f;
  float room_temperature = 20.0f;          // degrees Celsius; 273 + it floors the step file's temperatures
  OneBased<float, 2> velocity;             // 3 x node_count, mm/s
  OneBased<float, 2> force;                // 3 x node_count
  OneBased<float, 1> damage;               // 1 - relative density, 0 below 0.015
  OneBased<float, 2> strain_rate;          // 8 x entries: X Y Z XY YZ ZX effective volumetric
  OneBased<float, 2> strain;               // 7 x entries: X Y Z XY YZ ZX effective
  OneBased<float, 2> stress;               // 8 x entries: X Y Z XY YZ ZX effective average
  OneBased<float, 1> peak_temperature;     // K
  OneBased<float, 1> temperature;          // K
  OneBased<float, 1> current_density;      // A/mm2
  OneBased<float, 1> element_extra;        // neutral files: the last real of each element's record
  OneBased<std::int32_t, 1> element_code;  // neutral files: the code of each element
  OneBased<float, 1> cooling_rate;         // log of the cooling rate at 700 C
  OneBased<float, 1> cooling_time;         // t8/5, s
  OneBased<float, 1> austenite;            // fractions
  OneBased<float, 1> martensite;
  OneBased<float, 1> bainite;
  OneBased<float, 1> pearlite;
  OneBased<float, 1> hardness;            // HV
  OneBased<float, 2> metallurgy_extra;    // node_count x 3: the first, second and ninth metallurgy field
  OneBased<float, 1> object_view_values;  // per object, for the distribution views
  OneBased<float, 1> melting_point;       // per object, degrees Celsius
  OneBased<float, 1> tool_value;          // per tool slot
};

inline constexpr int result_file_neutral = 1;
inline constexpr int result_file_step = 2;

// The distribution on show in the main view. The colour-scale limits themselves, "Max melting point" and
// the visibility of objects and tools are display options.
struct ResultFieldSelection {
  int command = 0;                    // the distribution command; 0: none (the mesh alone)
  OneBased<float, 1> display_values;  // one value per node, allocated with the step
  std::string legend_name, legend_unit;
  int legend_code = 0;                     // the quantity on the legend (1 peak temperature .. 17); 3 no field shown
  int component = 0;                       // component of the quantity
  int temperature_kind = 0;                // above 0 for the temperature fields
  float data_min = 0.0f, data_max = 0.0f;  // range of the display values
  float full_range_min = 0.0f, full_range_max = 1.0f;  // scale limits before the melting-point cap ("Reset")
  int melting_marking = 0;  // 1: melting temperatures are known and may cap the scale and mark molten zones
};

}  // namespace core
