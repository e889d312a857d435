/*
 * Resets a mesh to its starting state: fresh members, two case header values, and each array
 * created at its smallest extents, mostly one column or one entry per tool slot, filled with
 * zeros.
 */
#include "core/model_mesh.hpp"

#include <utility>

namespace core {

void init_model_mesh(ModelMesh& mesh, std::int32_t& case_header_2_2, std::int32_t& case_header_6_2) {
  // Header and editor values; the boundary face cache survives but is marked stale.
  BoundaryFaceList kept_faces = std::move(mesh.boundary_faces);
  // The face list is moved out first so that the fresh assignment does not discard it.
  mesh = ModelMesh{};
  mesh.boundary_faces = std::move(kept_faces);
  mesh.boundary_faces_valid = 0;
  case_header_2_2 = 100;
  case_header_6_2 = 1;

  mesh.ElementObjectIds.create(1, 0);
  mesh.tool_mechanical_connection.create(tool_slots, tool_fix_to_tool);
  // Reads max_tool_surface_facets from the reset mesh, so this must come after the assignment.
  mesh.tool_surface_facets.create(tool_slots, mesh.max_tool_surface_facets, 3, 0);
  mesh.ElementConnectivity.create(8, 1, 0);
  mesh.NodeKindPairs.create(2, 1, 0);
  mesh.tool_surface_facet_counts.create(tool_slots, 0);
  mesh.surface_node_list.create(1, 0);
  mesh.tool_surface_node_counts.create(tool_slots, 0);
  mesh.ObjectCentroids.create(3, 1, 0.0f);
  mesh.node_symmetry_codes.create(1, 0.0f);
  mesh.tool_surface_nodes.create(tool_slots, mesh.max_tool_surface_nodes, 3, 0.0f);
  mesh.NodeCoordinates.create(3, 1, 0.0f);
  mesh.tool_widths.create(2, tool_slots, 0.0f);
  mesh.layer_settings.create(8, 1, 0.0f);
  // Layer thickness is set over the zero fill.
  mesh.layer_settings(layer_setting_thickness, 1) = default_layer_thickness;
  mesh.ObjectBoxes.create(3, 2, 1, 0.0f);
  mesh.position_step.create(6, 0.0f);
}

}  // namespace core
