#pragma once
// The object table of a case: everything the case knows about each object apart from its mesh,
// and the keeping resize routines that bring the per-object arrays (and the node and element
// arrays of the model mesh) to new counts.
//
// Objects are numbered 1..case_object_count. A new case has case_object_count 0 while every
// per-object array already holds one entry; that entry becomes the first object added.

#include <cstdint>
#include <string>

#include "core/model_mesh.hpp"
#include "core/one_based.hpp"

namespace core {

// object_kind
inline constexpr std::int32_t object_kind_electrode = 1;
inline constexpr std::int32_t object_kind_workpiece = 2;
inline constexpr std::int32_t object_kind_coating = 3;
inline constexpr std::int32_t object_kind_interface = -1;

// object_origin
inline constexpr std::int32_t object_origin_unset = 0;
inline constexpr std::int32_t object_origin_solid = 1;
inline constexpr std::int32_t object_origin_layer = 2;

// Fields of a layer_links record.
inline constexpr int layer_link_limit_x = 1;
inline constexpr int layer_link_limit_y = 2;
inline constexpr int layer_link_limit_z = 3;
inline constexpr int layer_link_below = 4;
inline constexpr int layer_link_above = 5;

// Values of a cooling_settings entry.
inline constexpr int cooling_flow_rate = 1;    // L/min
inline constexpr int cooling_temperature = 2;  // deg C
inline constexpr int cooling_diameter = 3;     // mm

// The name new objects get until a library object names them.
inline constexpr const char* unidentified_object_name = "Not identified in current version";

// Surface condition of a new interface: slider position 250, factor 1.0.
inline constexpr std::int32_t default_surface_condition = 250;
inline constexpr std::int32_t default_material_number = 25;

struct ObjectTable {
  std::int32_t case_object_count = 0;
  // Symmetry planes that cut the model, 1 = on (the values of a new case).
  std::int32_t symmetry_xy = 0;
  std::int32_t symmetry_yz = 1;
  std::int32_t symmetry_zx = 1;

  // Texts are held without their trailing blanks (a blank 256-character field is "").
  OneBased<std::string, 1> category_name;        // per object
  OneBased<std::string, 1> object_name;          // per object
  OneBased<std::string, 1> tabulated_data_file;  // per object, "" when none

  OneBased<std::int32_t, 2> interface_objects;  // n x 2: (object, 1) base, (object, 2) opposing
  OneBased<std::int32_t, 2> layer_links;        // 5 x n: limit x, y, z flags; below; above
  OneBased<std::int32_t, 1> object_kind;
  OneBased<std::int32_t, 1> surface_condition;  // slider position of an interface
  OneBased<std::int32_t, 1> contact_mode;       // 0..3
  OneBased<std::int32_t, 1> object_origin;      // 0 unset, 1 solid, 2 layer
  OneBased<std::int32_t, 1> join_partner;       // 0 none
  OneBased<std::int32_t, 1> cooling_kind;       // 1 air, 2 water, <= 0 none
  OneBased<std::int32_t, 1> material_number;    // number in the material database
  OneBased<std::int32_t, 1> uses_tabulated_data;
  OneBased<std::int32_t, 1> coating_parent;
  OneBased<float, 2> hill_coefficients;         // 6 x n
  OneBased<float, 2> squeeze_out_temperatures;  // 2 x n, deg C; negative = automatic
  OneBased<float, 1> layer_thickness;           // mm
  OneBased<float, 2> cooling_settings;          // 3 x n: flow rate, temperature, diameter
  OneBased<float, 2> electrode_centres;         // 2 x k, not indexed by object
  OneBased<std::int32_t, 1> object_groups;      // objects + 1: group of each object, then count

  bool operator==(const ObjectTable&) const = default;
};

// The surface-condition factor that a slider position v of an interface stands for.
inline float surface_condition_factor(std::int32_t v) {
  return v >= 250 ? 0.036f * static_cast<float>(v) - 8.0f : 0.0036f * static_cast<float>(v) + 0.1f;
}

// Brings every per-object array of the table except the names, layer links, origins and join
// partners (and the groups, which are renumbered elsewhere) to case_object_count, keeping objects
// 1..min(old, new); new objects get the new-entry values. The old count is the extent of
// object_kind; when that already equals case_object_count nothing at all changes.
// `moved_object_flags` (welds x movements x objects + 10) changes in its third extent only: slots
// 1..min(old, new) + 10 keep their index, so the caller moves the tool slots and the flag after
// them itself. `electrode_centres` is only created, as one pair (0, 0), when it is missing.
void resize_all_object_arrays(ObjectTable& objects, std::int32_t max_movements, std::int32_t weld_count,
                              OneBased<std::int32_t, 3>& moved_object_flags);

// Brings the two names, the layer links, the origins and join partners of the table and the
// per-object arrays of the model mesh (centroids, layer settings, boxes) to case_object_count,
// keeping objects 1..min(old, new). The old count is the number of layer_links records; when it
// already equals case_object_count nothing at all changes.
void resize_object_name_arrays(ObjectTable& objects, ModelMesh& mesh);

// Grows or shrinks the element arrays (new elements: object 1, all eight nodes 1) and the node
// arrays (new nodes: code 0, kind pair (0, 0), point (0, 0, 0)) of the model mesh from the old
// to the new counts, keeping entries 1..min(old, new). The caller has already set the mesh's
// counts and fills the new entries afterwards. `node_codes` is the case's per-node tool
// connection number.
void resize_object_arrays(std::int32_t new_element_count, std::int32_t old_element_count, std::int32_t new_node_count,
                          std::int32_t old_node_count, ModelMesh& mesh, OneBased<std::int32_t, 1>& node_codes);

}  // namespace core
