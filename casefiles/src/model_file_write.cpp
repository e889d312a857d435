/*
 * Writes a whole model file from a mesh, the object table, node connections and a case's values.
 * content_of copies each header field and array into the content record. write_model_file writes
 * that record, then brings the mesh's own coordinates in line with it using the same options.
 */
#include "casefiles/casefiles.hpp"
#include "sysio/fields.hpp"

namespace casefiles {

namespace {

using core::OneBased;
using formats::ModelFileContent;
using formats::Outcome;

// The model's values as the file's content record. Arrays are copied whole: the writer reads
// entries 1..count only.
ModelFileContent content_of(std::string_view path, const core::ModelMesh& mesh, const core::ObjectTable& objects,
                            const OneBased<std::int32_t, 1>& node_connections, const ModelCaseValues& values) {
  ModelFileContent c;
  c.path = std::string(path);
  formats::ModelFileHeader& h = c.header;
  h.header_2_1 = mesh.header_2_1;
  // The step count, the time step and both save intervals come from the case values, not from the
  // mesh.
  h.time_step_count = values.time_step_count;
  h.time_step = values.time_step;
  h.header_2_4 = mesh.header_2_4;
  h.header_3_1 = mesh.header_3_1;
  h.header_3_2 = mesh.header_3_2;
  h.header_3_3 = mesh.header_3_3;
  h.header_3_4 = mesh.header_3_4;
  h.header_3_5 = mesh.header_3_5;
  h.header_4_1 = mesh.header_4_1;
  h.header_4_2 = mesh.header_4_2;
  h.header_4_3 = mesh.header_4_3;
  h.header_4_4 = mesh.header_4_4;
  h.header_4_5 = mesh.header_4_5;
  h.header_4_6 = mesh.header_4_6;
  h.header_4_7 = mesh.header_4_7;
  h.header_5_1 = mesh.header_5_1;
  h.header_5_2 = mesh.header_5_2;
  h.header_5_3 = mesh.header_5_3;
  h.header_5_4 = mesh.header_5_4;
  h.header_5_5 = mesh.header_5_5;
  h.header_6_1 = mesh.header_6_1;
  h.second_save_interval = values.second_save_interval;
  h.save_interval = values.save_interval;

  c.node_count = mesh.node_count;
  c.element_count = mesh.element_count;
  c.surface_node_count = mesh.surface_node_count;
  c.coded_node_count = mesh.symmetry_coded_node_count;
  c.coordinates = mesh.NodeCoordinates;
  c.element_objects = mesh.ElementObjectIds;
  c.connectivity = mesh.ElementConnectivity;
  c.surface_nodes = mesh.surface_node_list;
  c.surface_codes = mesh.node_symmetry_codes;
  c.object_count = objects.case_object_count;
  c.symmetry_xy = objects.symmetry_xy;
  c.symmetry_yz = objects.symmetry_yz;
  c.symmetry_zx = objects.symmetry_zx;
  // The tool count is the case's own and is not taken from the mesh.
  c.tool_count = values.tool_count;
  c.layer_links = objects.layer_links;
  c.tool_mechanical_connection = mesh.tool_mechanical_connection;
  c.tool_widths = mesh.tool_widths;
  c.layer_settings = mesh.layer_settings;
  c.facet_capacity = mesh.max_tool_surface_facets;
  c.node_capacity = mesh.max_tool_surface_nodes;
  c.tool_facet_counts = mesh.tool_surface_facet_counts;
  c.tool_node_counts = mesh.tool_surface_node_counts;
  c.tool_nodes = mesh.tool_surface_nodes;
  c.tool_facets = mesh.tool_surface_facets;
  c.naming_codes = objects.object_origin;
  c.join_partners = objects.join_partner;
  c.centroids = mesh.ObjectCentroids;
  c.category_names = objects.category_name;
  c.object_names = objects.object_name;
  c.node_kinds = mesh.NodeKindPairs;
  // Node connections come from the caller, not from the mesh or the object table.
  c.node_connections = node_connections;
  c.boxes = mesh.ObjectBoxes;
  return c;
}

}  // namespace

Outcome write_model_file(std::string_view path, core::ModelMesh& mesh, const core::ObjectTable& objects,
                         const OneBased<std::int32_t, 1>& node_connections, const ModelCaseValues& values) {
  // Trailing spaces are removed, and the trimmed path is both the write target and the path stored
  // in the content record.
  const std::string target(sysio::trim_right(path));
  ModelFileContent c = content_of(target, mesh, objects, node_connections, values);
  // These are default options, and the snapping below reads the same zero_below, so the model and
  // the file agree.
  const formats::ModelFileWriteOptions options;
  if (Outcome o = formats::model_file::write(target, c, options); !o) return o;
  // The file holds the snapped coordinates; the model follows only now that the file is in place.
  float* xyz = mesh.NodeCoordinates.data();
  // Coordinates are taken as 3 * node_count contiguous floats from the start of NodeCoordinates'
  // storage.
  for (std::size_t i = 0; i < 3 * std::size_t(mesh.node_count); ++i)
    xyz[i] = formats::model_file::snapped(xyz[i], options.zero_below);
  return Outcome{};
}

}  // namespace casefiles
