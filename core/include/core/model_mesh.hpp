#pragma once
// The finite-element mesh of the case being edited (8-node hexahedra, see hexahedron.hpp), the
// per-object geometry the model editor keeps, the plate surfaces of the tools, the header values
// that travel with the mesh in the model file, and the model editor's working state.
//
// Every array always exists with at least one entry, even while a count is 0; extents may exceed
// the counts. The callers keep them in step with node_count, element_count and the object count
// of the case.

#include <cstdint>

#include "core/boundary_face_list.hpp"
#include "core/one_based.hpp"

namespace core {

// The model editor allows at most nine tools; the tool arrays have exactly this many slots.
inline constexpr int tool_slots = 9;

// Codes of tool_mechanical_connection.
inline constexpr std::int32_t tool_allow_sliding = 1;
inline constexpr std::int32_t tool_fix_to_tool = 2;
inline constexpr std::int32_t tool_gap = 3;

struct ModelMesh {
  // --- mesh and per-object arrays ---
  OneBased<float, 2> NodeCoordinates;                    // 3 x nodes: x, y, z in mm
  OneBased<std::int32_t, 2> ElementConnectivity;         // 8 x elements, hexahedron order
  OneBased<std::int32_t, 1> ElementObjectIds;            // elements: object number of each element
  OneBased<std::int32_t, 2> NodeKindPairs;               // 2 x nodes: cooling flag, cooling object
  OneBased<std::int32_t, 1> surface_node_list;           // nodes: surface nodes before a model write
  OneBased<float, 1> node_symmetry_codes;                // nodes: units xy, tens zx, hundreds yz
  OneBased<float, 3> ObjectBoxes;                        // 3 x 2 x objects: min xyz, then max xyz
  OneBased<float, 2> ObjectCentroids;                    // 3 x objects
  OneBased<float, 2> layer_settings;                     // 8 x objects, see layer_setting_* below
  OneBased<float, 3> tool_surface_nodes;                 // 9 x max_tool_surface_nodes x 3 (x, y, z)
  OneBased<std::int32_t, 3> tool_surface_facets;         // 9 x max_tool_surface_facets x 3 point numbers
  OneBased<std::int32_t, 1> tool_surface_node_counts;    // 9
  OneBased<std::int32_t, 1> tool_surface_facet_counts;   // 9
  OneBased<std::int32_t, 1> tool_mechanical_connection;  // 9: 1 sliding, 2 fixed, 3 gap
  OneBased<float, 2> tool_widths;                        // 2 x 9: width 1, width 2 in mm
  OneBased<float, 1> position_step;                      // 6: dx, dy, dz mm; rotation about z, y, x deg
  BoundaryFaceList boundary_faces;                       // cache, valid while boundary_faces_valid = 1

  // --- header values of the model file (record.item) ---
  std::int32_t header_2_1 = 0;
  float header_2_4 = 0.0f;
  float header_3_1 = 1.0e-4f;
  float header_3_2 = 1.0e6f;
  float header_3_3 = 0.0f;
  float header_3_4 = 1.0f;
  float header_3_5 = 293.0f;  // K
  float header_4_1 = 0.01f;
  std::int32_t header_4_2 = 50;
  float header_4_3 = 0.001f;
  float header_4_4 = 0.001f;
  std::int32_t header_4_5 = 0;
  float header_4_6 = 0.001f;
  std::int32_t header_4_7 = 50;
  std::int32_t header_5_1 = 8;
  std::int32_t header_5_2 = 0;
  std::int32_t header_5_3 = 0;
  std::int32_t header_5_4 = 1;
  std::int32_t header_5_5 = 1;
  std::int32_t header_6_1 = 0;
  std::int32_t node_count = 0;                 // 7.1
  std::int32_t element_count = 0;              // 7.2
  std::int32_t surface_node_count = 0;         // 8.1
  std::int32_t symmetry_coded_node_count = 0;  // 8.2
  std::int32_t max_tool_surface_facets = 2;
  std::int32_t max_tool_surface_nodes = 4;

  // --- model editor state, reset with the mesh ---
  std::int32_t active_object = 1;
  std::int32_t active_tool = 0;
  std::int32_t object_transparency = 0;
  std::int32_t nugget_transparency = 1;
  std::int32_t boundary_faces_valid = 0;
  std::int32_t highlight_object_1 = 0;
  std::int32_t highlight_object_2 = 0;
  std::int32_t highlight_partner = 0;
  std::int32_t selected_material_entry = 1;
  std::int32_t tool_add_direction = 1;  // 1..6
};

// Values of one layer_settings entry.
inline constexpr int layer_setting_face_range = 1;  // degrees
inline constexpr int layer_setting_x_from = 2;
inline constexpr int layer_setting_x_to = 3;
inline constexpr int layer_setting_y_from = 4;
inline constexpr int layer_setting_y_to = 5;
inline constexpr int layer_setting_z_from = 6;
inline constexpr int layer_setting_z_to = 7;
inline constexpr int layer_setting_thickness = 8;  // mm
inline constexpr float default_layer_thickness = 0.05f;

// Gives the empty model of a new case: every header and editor value to its default, every array
// re-created at its smallest extent (one node, element and object; nine tool slots; 4 plate
// points and 2 plate triangles per tool). The two case values of the model-file header that the
// wizard controller holds (record 2 item 2 and record 6 item 2) become 100 and 1. The boundary
// face cache is left as it is and marked stale.
void init_model_mesh(ModelMesh& mesh, std::int32_t& case_header_2_2, std::int32_t& case_header_6_2);

}  // namespace core
