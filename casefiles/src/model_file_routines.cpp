/*
 * Writes the program's model to a model file and reads one back into the model. It also updates
 * the time-step and node-connection values of an existing model file, counts the time steps of a
 * weld sequence, and writes the initial result file for a mesh. Writing builds a content record
 * from the mesh, object table, node connections and case values, and reading commits such a record
 * back through the same field mapping in reverse. After a successful write, the model's
 * coordinates are snapped as the writer snaps them. update_model_file reads the model file that
 * belongs to a data file, checks the weld tables, recounts the steps and writes the file back.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "casefiles/casefiles.hpp"
#include "formats/initial_result_file.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"

namespace casefiles {

namespace {

using core::OneBased;
using formats::ModelFileContent;
using formats::Outcome;
using formats::Status;

// Trailing blanks are removed, and the result is an owned string so it can be passed on as a file
// name.
std::string trimmed(std::string_view path) { return std::string(sysio::trim_right(path)); }

// The model's values as the file's content record. Arrays are copied whole: the writer reads
// entries 1..count only.
ModelFileContent content_of(std::string_view path, const core::ModelMesh& mesh, const core::ObjectTable& objects,
                            const OneBased<std::int32_t, 1>& node_connections, const ModelCaseValues& values) {
  ModelFileContent c;
  c.path = std::string(path);
  formats::ModelFileHeader& h = c.header;
  h.header_2_1 = mesh.header_2_1;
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
  c.tool_count = values.tool_count;
  c.layer_links = objects.layer_links;
  c.tool_mechanical_connection = mesh.tool_mechanical_connection;
  c.tool_widths = mesh.tool_widths;
  c.layer_settings = mesh.layer_settings;
  // The tool surface capacities travel with the tool tables so the writer knows their sizes.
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
  c.node_connections = node_connections;
  c.boxes = mesh.ObjectBoxes;
  return c;
}

// An array re-created from the file keeps at least one entry, as every model array does.
template <class T, int R>
void take_array(OneBased<T, R>& to, OneBased<T, R>& from, const T& fill = T{}) {
  // A non-empty array is moved across. An empty one becomes a one-entry array with the same
  // leading extents, so a 3×0 table turns into 3×1 filled with fill.
  if (from.count() >= 1) {
    to = std::move(from);
    return;
  }
  std::array<int, R> e = from.extents();
  e[R - 1] = 1;
  to = OneBased<T, R>::filled(e, fill);
}

// Entries 1..n of a filled (not re-created) table.
template <class T>
void fill_entries(OneBased<T, 1>& to, const OneBased<T, 1>& from, int n) {
  // Grows but never shrinks the target, so entries past n keep older values. from must hold
  // entries 1..n.
  if (to.count() < n) to.resize(n);
  for (int i = 1; i <= n; ++i) to(i) = from(i);
}

// Moves the read content into the model, splitting header values between the mesh and the case
// values. c is left with moved-out arrays.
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
  if (mesh.tool_widths.count() < nt) mesh.tool_widths.resize(2, nt);
  for (int t = 1; t <= nt; ++t) {
    mesh.tool_widths(1, t) = c.tool_widths(1, t);
    mesh.tool_widths(2, t) = c.tool_widths(2, t);
  }
  // The tool surfaces are replaced only when the reader reports that it read them.
  if (info.tool_surfaces_read) {
    fill_entries(mesh.tool_surface_facet_counts, c.tool_facet_counts, nt);
    fill_entries(mesh.tool_surface_node_counts, c.tool_node_counts, nt);
    mesh.max_tool_surface_facets = c.facet_capacity;
    mesh.max_tool_surface_nodes = c.node_capacity;
    mesh.tool_surface_facets = std::move(c.tool_facets);
    mesh.tool_surface_nodes = std::move(c.tool_nodes);
  }
  mesh.boundary_faces_valid = 0;
}

}  // namespace

Outcome write_model_file(std::string_view path, core::ModelMesh& mesh, const core::ObjectTable& objects,
                         const OneBased<std::int32_t, 1>& node_connections, const ModelCaseValues& values) {
  // The content keeps the trimmed path, and the file is written with default options. On failure
  // the model is returned to the caller unchanged.
  const std::string target = trimmed(path);
  ModelFileContent c = content_of(target, mesh, objects, node_connections, values);
  const formats::ModelFileWriteOptions options;
  if (Outcome o = formats::model_file::write(target, c, options); !o) return o;
  // The file holds the snapped coordinates; the model follows only now that the file is in place.
  float* xyz = mesh.NodeCoordinates.data();
  for (std::size_t i = 0; i < 3 * std::size_t(mesh.node_count); ++i)
    xyz[i] = formats::model_file::snapped(xyz[i], options.zero_below);
  return Outcome{};
}

// Like the write, it trims the path. On failure it reports a code of at least 1 without a cause
// text and leaves the model as it was.
ModelFileRead read_model_file(std::string_view path, core::ModelMesh& mesh, core::ObjectTable& objects,
                              OneBased<std::int32_t, 1>& node_connections, ModelCaseValues& values) {
  ModelFileRead r;
  r.stored_path = std::string(path);
  ModelFileContent c;
  formats::ModelFileReadInfo info;
  r.outcome = formats::model_file::read(trimmed(path), c, info);
  if (!r.outcome) {
    r.failure_code = info.failure_code != 0 ? info.failure_code : 1;
    return r;
  }
  r.centroid_flag = info.centroid_flag;
  r.box_flag = info.box_flag;
  r.stored_path = c.path;
  commit(c, info, mesh, objects, node_connections, values);
  return r;
}

// For each weld k, the program p = weld_programs(k) supplies squeeze, weld, hold, off and idle
// times. Their sum is divided by 1000 × time_step and rounded. With time_step 0.02 and a sum of
// 500, that is 500 / 20 = 25 steps, and a quotient of 40.5 counts as 41. Zero welds give 0.
std::int32_t count_time_steps(const ModelUpdateValues& v) {
  // The negated comparison also returns 0 when time_step is NaN.
  if (v.weld_count < 1 || !(v.time_step > 0.0f)) return 0;
  const float divisor = 1000.0f * v.time_step;
  std::int64_t total = 0;
  for (int k = 1; k <= v.weld_count; ++k) {
    const int p = (*v.weld_programs)(k);
    float sum = (*v.squeeze_times)(p) + (*v.weld_times)(p);
    sum = sum + (*v.hold_times)(p);
    sum = sum + (*v.off_times)(p);
    // The idle time of the last weld is left out only when exclude_idle is exactly 1.
    if (!(k == v.weld_count && v.exclude_idle == 1)) sum = sum + (*v.idle_times)(p);
    const float q = std::round(sum / divisor);  // halves away from zero
    // A NaN quotient adds nothing. Each finite quotient is clamped to ±2e9 before it is added, and
    // the 64-bit total is clamped to the int32 range.
    if (std::isnan(q)) continue;
    total += std::int64_t(std::clamp(q, -2.0e9f, 2.0e9f));
  }
  return std::int32_t(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

// The model file's path is derived from the data file's path. The file must read completely before
// any value is changed.
Outcome update_model_file(std::string_view data_file_path, const ModelUpdateValues& values,
                          std::int32_t& time_step_count, std::int32_t& second_save_interval) {
  const std::string model_path = sysio::model_file(sysio::trim_right(data_file_path));
  ModelFileContent c;
  formats::ModelFileReadInfo info;
  if (Outcome o = formats::model_file::read(model_path, c, info); !o) return o;
  if (!info.complete) return formats::failed(Status::damaged, "the model file ends early", 0);

  const int n = c.node_count;
  // The node connection list must exist and cover every node of the file, since entries 1..n are
  // copied from it.
  if (values.node_connections == nullptr || values.node_connections->count() < n)
    return formats::failed(Status::damaged, "the node connections hold fewer entries than the model file's nodes");
  // With no welds, neither the program list nor the time tables are checked.
  if (values.weld_count >= 1 && (values.weld_programs == nullptr || values.weld_programs->count() < values.weld_count))
    return formats::failed(Status::damaged, "fewer weld programme entries than welds");
  // Every weld's program must index into all five time tables, and any missing table fails. This
  // holds count_time_steps to valid entries.
  for (int k = 1; k <= values.weld_count; ++k) {
    const int p = (*values.weld_programs)(k);
    for (const OneBased<float, 1>* t :
         {values.squeeze_times, values.weld_times, values.hold_times, values.off_times, values.idle_times})
      if (t == nullptr || p < 1 || p > t->count())
        return formats::failed(Status::damaged, "a weld names a programme outside the table");
  }

  const std::int32_t steps = count_time_steps(values);
  c.header.time_step_count = steps;
  c.header.time_step = values.time_step;
  // Both save intervals in the header take values.save_interval.
  c.header.second_save_interval = values.save_interval;
  c.header.save_interval = values.save_interval;
  for (int k = 1; k <= n; ++k) c.node_connections(k) = (*values.node_connections)(k);
  // The tool tables of the content have room for nine tools; the tool plates as read.
  formats::ModelFileWriteOptions options;
  // Values below this threshold are written as snapped by the writer.
  options.zero_below = 0.00001f;
  if (Outcome o = formats::model_file::write(model_path, c, options); !o) return o;
  // The output counts are set only after the write succeeds; on any failure they keep their
  // previous values.
  time_step_count = steps;
  second_save_interval = values.save_interval;
  return Outcome{};
}

Outcome write_initial_result_file(std::string_view model_path, std::int32_t element_count, std::int32_t node_count,
                                  const OneBased<std::int32_t, 1>& element_objects,
                                  const OneBased<std::int32_t, 2>& connectivity,
                                  const OneBased<float, 2>& coordinates) {
  // Negative counts are rejected before anything else is built.
  if (node_count < 0 || element_count < 0) return formats::failed(Status::damaged, "negative node or element count");
  formats::initial_result_file::Content c;
  c.node_count = node_count;
  c.element_count = element_count;
  // The spans view the caller's whole arrays, so those arrays must outlive the write.
  c.coordinates = std::span<const float>(coordinates.data(), coordinates.size());
  c.connectivity = std::span<const std::int32_t>(connectivity.data(), connectivity.size());
  c.element_objects = std::span<const std::int32_t>(element_objects.data(), element_objects.size());
  // A coordinate table that exists must have 3 rows and a connectivity table 8 rows. Tables that
  // do not exist skip the check.
  if (coordinates.exists() && coordinates.extent(1) != 3)
    return formats::failed(Status::damaged, "node coordinates are not 3 per node");
  if (connectivity.exists() && connectivity.extent(1) != 8)
    return formats::failed(Status::damaged, "element connectivity is not 8 per element");
  // The result file's path is derived from the model path.
  return formats::initial_result_file::write(formats::initial_result_file::path_for_model(model_path), c);
}

}  // namespace casefiles
