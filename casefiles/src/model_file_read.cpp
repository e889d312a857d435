/*
 * Reads a model file into the program's mesh, object table, node connection list and case values,
 * and turns a failed read into a failure code and a readable cause. read_model_file first reads
 * the whole file into a content record and commits it only on success, so a failed read leaves the
 * model as it was. commit moves each array across and keeps a one-entry placeholder for any array
 * the file left empty. It copies the tool tables entry by entry into the existing storage. The
 * result keeps the given path on failure and the content's own path on success.
 */
#include <array>
#include <string>

#include "casefiles/casefiles.hpp"
#include "sysio/fields.hpp"
#include "sysio/file_head.hpp"
#include "sysio/io_status.hpp"

namespace casefiles {

namespace {

using core::OneBased;
using formats::ModelFileContent;

// An array re-created from the file keeps at least one entry, as every model array does.
template <class T, int R>
void take_array(OneBased<T, R>& to, OneBased<T, R>& from, const T& fill = T{}) {
  // A non-empty array is moved, which leaves the content record's copy emptied.
  if (from.count() >= 1) {
    to = std::move(from);
    return;
  }
  // An empty array is replaced by one with the same leading extents and a last extent of 1, filled
  // with fill. For example, a 3×0 coordinate table becomes 3×1 holding T{}.
  std::array<int, R> e = from.extents();
  e[R - 1] = 1;
  to = OneBased<T, R>::filled(e, fill);
}

// Entries 1..n of a filled (not re-created) table.
template <class T>
void fill_entries(OneBased<T, 1>& to, const OneBased<T, 1>& from, int n) {
  // The target grows only when it holds fewer than n entries and never shrinks, so entries past n
  // keep their older values. from must hold entries 1..n.
  if (to.count() < n) to.resize(n);
  for (int i = 1; i <= n; ++i) to(i) = from(i);
}

// Copies the read content into the model. Header values are split between the mesh and the case
// values, and arrays are moved out of c, so c must not be used afterwards.
void commit(ModelFileContent& c, const formats::ModelFileReadInfo& info, core::ModelMesh& mesh,
            core::ObjectTable& objects, OneBased<std::int32_t, 1>& node_connections, ModelCaseValues& values) {
  const formats::ModelFileHeader& h = c.header;
  mesh.header_2_1 = h.header_2_1;
  values.time_step_count = h.time_step_count;
  values.time_step = h.time_step;
  mesh.header_2_4 = h.header_2_4;
  mesh.header_3_1 = h.header_3_1;
  mesh.header_3_2 = h.header_3_2;
  mesh.header_3_3 = h.header_3_3;
  mesh.header_3_4 = h.header_3_4;
  mesh.header_3_5 = h.header_3_5;
  mesh.header_4_1 = h.header_4_1;
  mesh.header_4_2 = h.header_4_2;
  mesh.header_4_3 = h.header_4_3;
  mesh.header_4_4 = h.header_4_4;
  mesh.header_4_5 = h.header_4_5;
  mesh.header_4_6 = h.header_4_6;
  mesh.header_4_7 = h.header_4_7;
  mesh.header_5_1 = h.header_5_1;
  mesh.header_5_2 = h.header_5_2;
  mesh.header_5_3 = h.header_5_3;
  mesh.header_5_4 = h.header_5_4;
  mesh.header_5_5 = h.header_5_5;
  mesh.header_6_1 = h.header_6_1;
  values.second_save_interval = h.second_save_interval;
  values.save_interval = h.save_interval;

  mesh.node_count = c.node_count;
  mesh.element_count = c.element_count;
  mesh.surface_node_count = c.surface_node_count;
  mesh.symmetry_coded_node_count = c.coded_node_count;
  take_array(mesh.NodeCoordinates, c.coordinates);
  take_array(mesh.ElementObjectIds, c.element_objects);
  take_array(mesh.ElementConnectivity, c.connectivity);
  take_array(mesh.surface_node_list, c.surface_nodes);
  take_array(mesh.node_symmetry_codes, c.surface_codes);
  take_array(mesh.NodeKindPairs, c.node_kinds);
  take_array(node_connections, c.node_connections);

  objects.case_object_count = c.object_count;
  objects.symmetry_xy = c.symmetry_xy;
  objects.symmetry_yz = c.symmetry_yz;
  objects.symmetry_zx = c.symmetry_zx;
  values.tool_count = c.tool_count;
  // Empty name tables become one entry holding the format's unnamed-object name rather than an
  // empty string.
  const std::string unnamed = formats::model_file_unnamed_object;
  take_array(objects.category_name, c.category_names, unnamed);
  take_array(objects.object_name, c.object_names, unnamed);
  take_array(objects.layer_links, c.layer_links);
  take_array(objects.object_origin, c.naming_codes);
  take_array(objects.join_partner, c.join_partners);
  take_array(mesh.ObjectCentroids, c.centroids);
  take_array(mesh.layer_settings, c.layer_settings);
  take_array(mesh.ObjectBoxes, c.boxes);

  const int nt = c.tool_count;
  fill_entries(mesh.tool_mechanical_connection, c.tool_mechanical_connection, nt);
  // The width table grows to 2 by nt when it is too small. Rows 1 and 2 are then copied for tools
  // 1..nt only.
  if (mesh.tool_widths.count() < nt) mesh.tool_widths.resize(2, nt);
  for (int t = 1; t <= nt; ++t) {
    mesh.tool_widths(1, t) = c.tool_widths(1, t);
    mesh.tool_widths(2, t) = c.tool_widths(2, t);
  }
  // The tool surface tables and their capacities are replaced only when the reader reports that it
  // read them; otherwise the model keeps its previous tool surfaces.
  if (info.tool_surfaces_read) {
    fill_entries(mesh.tool_surface_facet_counts, c.tool_facet_counts, nt);
    fill_entries(mesh.tool_surface_node_counts, c.tool_node_counts, nt);
    mesh.max_tool_surface_facets = c.facet_capacity;
    mesh.max_tool_surface_nodes = c.node_capacity;
    mesh.tool_surface_facets = std::move(c.tool_facets);
    mesh.tool_surface_nodes = std::move(c.tool_nodes);
  }
  // Set to 0 after every commit, whatever the file held.
  mesh.boundary_faces_valid = 0;
}

std::string read_cause(std::string_view path, const formats::Outcome& o, const formats::ModelFileReadInfo& info) {
  const std::string file(sysio::trim_right(path));
  if (!info.io.ok()) return sysio::read_failure_cause(info.io, file);
  if (o.detail.empty()) return {};
  if (o.line > 0) return "Reading stopped at line " + std::to_string(o.line) + " of " + file + ": " + o.detail;
  return file + ": " + o.detail;
}

}  // namespace

// Checks whether the file can be opened by reading its head. Returns an empty string when it can,
// and the sysio cause text when it cannot.
std::string model_file_open_cause(std::string_view path) {
  const std::string file(sysio::trim_right(path));
  std::string head;
  const sysio::IoStatus st = sysio::read_file_head(file, head, 0);
  return st.ok() ? std::string() : sysio::read_failure_cause(st, file);
}

ModelFileRead read_model_file(std::string_view path, core::ModelMesh& mesh, core::ObjectTable& objects,
                              OneBased<std::int32_t, 1>& node_connections, ModelCaseValues& values) {
  ModelFileRead r;
  r.stored_path = std::string(path);
  ModelFileContent c;
  formats::ModelFileReadInfo info;
  r.outcome = formats::model_file::read(std::string(sysio::trim_right(path)), c, info);
  if (!r.outcome) {
    // A reader failure code of 0 is reported as 1, so a failed read never carries code 0.
    r.failure_code = info.failure_code != 0 ? info.failure_code : 1;
    r.cause = read_cause(r.stored_path, r.outcome, info);
    return r;
  }
  r.centroid_flag = info.centroid_flag;
  r.box_flag = info.box_flag;
  r.stored_path = c.path;
  commit(c, info, mesh, objects, node_connections, values);
  return r;
}

}  // namespace casefiles
