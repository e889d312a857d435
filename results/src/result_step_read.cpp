// The binary step file into the loaded step, and what both readers share: the object numbering, the
// boundary faces, the progress bar, the menu items and the damaged-file box.
#include <algorithm>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/boundary_faces.hpp"
#include "formats/result_step_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/menu.hpp"
#include "results/result_step_read.hpp"
#include "step_fill.hpp"

namespace results {

namespace rsf = formats::result_step_file;
using core::OneBased;
using std::int32_t;

void StepProgress::put(int percent) {
  if (!shown || percent == last) return;
  last = percent;
  kit::DialogRef{102}.put_progress(1078, percent);
}

std::string step_file_of(const std::string& result_path) {
  std::string p = result_path;
  while (!p.empty() && p.back() == ' ') p.pop_back();
  p.erase(p.size() < 4 ? 0 : p.size() - 3);
  return p + "r3d";
}

int renumber_objects(OneBased<int32_t, 1>& element_object, int element_count) {
  const int ne = std::min(element_count, element_object.exists() ? element_object.count() : 0);
  if (ne <= 0) return 0;
  int32_t* obj = element_object.data();
  const int32_t largest = *std::max_element(obj, obj + ne);
  // Dense numbers need a table as long as the largest number; a sparse set of large numbers a hash map.
  const bool dense = largest >= 1 && std::int64_t{largest} <= 4 * std::int64_t{ne} + 1024;
  int count = 0;
  if (dense) {
    std::vector<int32_t> rank(std::size_t(largest) + 1, 0);
    for (int e = 0; e < ne; ++e)
      if (obj[e] >= 1 && rank[std::size_t(obj[e])] == 0) rank[std::size_t(obj[e])] = ++count;
    if (count < largest)
      for (int e = 0; e < ne; ++e)
        if (obj[e] >= 1) obj[e] = rank[std::size_t(obj[e])];
    return count;
  }
  std::unordered_map<int32_t, int32_t> rank;
  rank.reserve(64);
  for (int e = 0; e < ne; ++e) rank.try_emplace(obj[e], int32_t(rank.size() + 1));
  count = int(rank.size());
  if (count < largest)
    for (int e = 0; e < ne; ++e) obj[e] = rank[obj[e]];
  return count;
}

void enable_result_view_items() {
  for (int id : {6268, 6801, 40004, 40024, 6378, 6379, 6650}) kit::set_menu_enabled(id, true);
}

namespace detail {

void number_and_face(core::ResultStepFields& s, StepProgress* progress, bool show) {
  if (show && progress) progress->put(50);
  s.object_count = renumber_objects(s.element_object, s.element_count);
  if (show && progress) progress->put(65);
  // The face list works in the step's own arrays, which keep their room from the step before.
  core::BoundaryFaceList list;
  list.faces = std::move(s.boundary_faces);
  list.owners = std::move(s.face_owner);
  core::flag_boundary_faces(s.element_object, s.connectivity, list, s.element_count);
  s.boundary_faces = std::move(list.faces);
  s.face_owner = std::move(list.owners);
  s.boundary_face_count = list.face_count;
  if (show && progress) progress->put(85);
}

void by_entry(OneBased<float, 2>& a, const std::vector<float>& component_major, int components, int entries) {
  a.refill({components, entries});
  if (component_major.size() != std::size_t(components) * std::size_t(entries)) return;
  float* out = a.data();
  for (int c = 0; c < components; ++c) {
    const float* in = component_major.data() + std::size_t(c) * std::size_t(entries);
    for (int k = 0; k < entries; ++k) out[std::size_t(k) * std::size_t(components) + std::size_t(c)] = in[k];
  }
}

void vectors(OneBased<float, 2>& a, std::vector<float>& v, int entries, int per_entry) {
  if (!a.swap_storage({per_entry, entries}, v)) a.refill({per_entry, entries});
}

void tool_tables(core::ResultStepFields& s, int tools, int point_capacity, int facet_capacity) {
  s.tool_count = tools;
  s.tool_point_capacity = point_capacity;
  s.tool_facet_capacity = facet_capacity;
  s.tool_point_count.refill({s.tool_slots});
  s.tool_facet_count.refill({s.tool_slots});
  s.tool_value.refill({s.tool_slots});
  if (tools > 0) {
    s.tool_points.refill({tools, point_capacity, 3});
    s.tool_facets.refill({tools, facet_capacity, 3});
  } else {
    s.tool_points.release();
    s.tool_facets.release();
  }
}

// The arrays every step has whatever its file kind, zero until a reader fills them.
void node_tables(core::ResultStepFields& s) {
  const int nn = s.node_count;
  for (OneBased<float, 1>* a :
       {&s.cooling_rate, &s.cooling_time, &s.austenite, &s.martensite, &s.bainite, &s.pearlite, &s.hardness})
    a->refill({nn});
  s.metallurgy_extra.refill({nn, 3});
  s.contact_nodes.refill({nn});
  s.node_kinds.refill({2, nn});
  s.node_code.refill({nn});
}

void clear_step(core::ResultStepFields& s) {
  // Half a step is worse than none: the views then see no step at all.
  const int slots = s.tool_slots;
  s = core::ResultStepFields{};
  s.tool_slots = slots;
}

void object_tables(core::ResultStepFields& s, int objects) {
  s.object_kinds.refill({objects}, core::result_object_workpiece);
  s.object_view_values.refill({objects});
  s.melting_point.refill({objects});
}

}  // namespace detail

namespace {

using namespace detail;

// The step from a whole, checked file content; nothing here can fail. `density` holds the relative
// densities unnarrowed.
void fill_from_step(rsf::Content& c, const std::vector<double>& density, core::ResultStepFields& s,
                    int progress_threshold, StepProgress* progress) {
  const rsf::Header& h = c.header;
  const int nn = h.node_count(), ne = h.element_count();
  const float revision = static_cast<float>(h.revision);
  const bool show = nn > progress_threshold;

  s.file_kind = core::result_file_step;
  s.node_count = nn;
  s.element_count = ne;
  vectors(s.node_coords, c.coordinates, nn, 3);
  if (!s.connectivity.swap_storage({8, ne}, c.connectivity)) s.connectivity.refill({8, ne});
  values(s.element_object, c.element_objects, ne);
  vectors(s.velocity, c.velocity, nn, 3);
  vectors(s.force, c.force, nn, 3);
  s.damage.refill({nn});
  for (int k = 0; k < nn; ++k) {
    const double d = 1.0 - density[std::size_t(k)];
    s.damage.data()[k] = d < 0.015 ? 0.0f : static_cast<float>(d);
  }
  by_entry(s.strain_rate, c.strain_rate, 8, nn);
  by_entry(s.strain, c.strain, 7, nn);
  if (show && progress) progress->put(25);
  by_entry(s.stress, c.stress, 8, nn);
  values(s.peak_temperature, c.peak_temperature, nn);
  values(s.temperature, c.temperature, nn);
  values(s.current_density, c.current_density, nn);
  s.element_extra.refill({nn});
  s.element_code.refill({nn});

  node_tables(s);
  // The contact count as stored; the list holds the non-zero first values of the node groups in order.
  s.contact_point_count = c.contact_count;
  {
    const std::size_t group = nn > 0 ? c.node_groups.size() / std::size_t(nn) : 0;
    int appended = 0;
    for (int k = 0; k < nn && group > 0; ++k) {
      const int32_t v = c.node_groups[std::size_t(k) * group];
      if (v != 0) s.contact_nodes(++appended) = v;
    }
  }
  if (c.node_pairs.size() == 2 * std::size_t(nn)) s.node_kinds.swap_storage({2, nn}, c.node_pairs);
  if (c.node_integers.size() == std::size_t(nn)) s.node_code.swap_storage({nn}, c.node_integers);

  // Melting temperatures: per object from the object block, else 1500 for each of the K objects.
  const int K = h.object_count();
  const bool object_block = h.ints[54] == 1;
  object_tables(s, K);
  float highest = -std::numeric_limits<float>::max();
  for (int i = 1; i <= K; ++i) {
    const float m = object_block && std::size_t(i) <= c.melting_temperatures.size()
                        ? c.melting_temperatures[std::size_t(i - 1)]
                        : 1500.0f;
    s.melting_point(i) = m;
    highest = std::max(highest, m);
  }
  s.melting_point_max = highest;

  // Tools: none for a step of kind 6 or more, whatever the counts say. The tables are as large as the
  // tools' own counts need; records 35 and 36 only bound them.
  const int T = h.kind() >= 6 ? 0 : h.tool_count();
  int point_extent = 0, facet_extent = 0;
  for (int t = 0; t < T; ++t) {
    point_extent = std::max(point_extent, c.tools[std::size_t(t)].point_count);
    facet_extent = std::max(facet_extent, c.tools[std::size_t(t)].facet_count);
  }
  tool_tables(s, T, point_extent, facet_extent);
  for (int t = 1; t <= T; ++t) put_tool(s, t, c.tools[std::size_t(t - 1)]);

  s.room_temperature = core::step_has_room_temperature(revision) ? c.room_temperature : 20.0f;

  // Metallurgy fields m1 .. m10, field by field.
  if (core::step_has_extension_header(revision) && c.extension.metallurgy() == 1 &&
      c.metallurgy.size() == 10 * std::size_t(nn)) {
    auto field = [&](int m, float* to) {
      std::copy_n(c.metallurgy.data() + std::size_t(m - 1) * std::size_t(nn), nn, to);
    };
    field(1, s.metallurgy_extra.data());
    field(2, s.metallurgy_extra.data() + nn);
    field(3, s.cooling_time.data());
    field(4, s.cooling_rate.data());
    field(5, s.austenite.data());
    field(6, s.martensite.data());
    field(7, s.bainite.data());
    field(8, s.pearlite.data());
    field(9, s.metallurgy_extra.data() + 2 * std::size_t(nn));
    field(10, s.hardness.data());
  }

  // Reference coordinates and tool points: from the file from revision 3.429 on when it has them, else
  // copies of the step's own.
  const bool tail = core::step_has_extension_counts(revision);
  if (tail && c.extension.second_coordinates() == 1 && c.second_coordinates.size() == 3 * std::size_t(nn))
    vectors(s.reference_coords, c.second_coordinates, nn, 3);
  else
    s.reference_coords = s.node_coords;
  s.reference_tool_points = s.tool_points;
  if (tail && c.extension.second_tool_nodes() == 1 && T > 0) {
    std::size_t at = 0;
    for (int t = 1; t <= T; ++t)
      for (int i = 1; i <= s.tool_point_count(t); ++i)
        for (int x = 1; x <= 3; ++x)
          if (at < c.second_tool_points.size()) s.reference_tool_points(t, i, x) = c.second_tool_points[at++];
  }

  // Temperatures below the room temperature (as K, 273 not 273.15) are raised to it.
  const float floor = s.room_temperature + 273.0f;
  for (float& t : s.temperature) t = std::max(t, floor);

  number_and_face(s, progress, show);
  // The per-object tables hold the header's K objects; a mesh with more distinct objects gets room for
  // each (workpieces without a melting point), so that no view indexes beyond them.
  if (s.object_count > K) {
    s.object_kinds.resize({s.object_count}, core::result_object_workpiece);
    s.object_view_values.resize({s.object_count});
    s.melting_point.resize({s.object_count});
  }
}

}  // namespace

namespace {

formats::Outcome load_step(const std::string& result_path, core::ResultStepFields& out, int progress_threshold,
                           StepProgress* progress, StepReadBuffers* buffers) {
  const std::string file = step_file_of(result_path);
  rsf::Content local;
  rsf::Content& c = buffers ? buffers->content : local;
  if (formats::Outcome o = buffers ? rsf::read(file, c, buffers->scratch) : rsf::read(file, c); !o) return o;
  // The damage factor is 1 - v in double precision: the relative density is read again unnarrowed.
  const int nn = c.header.node_count();
  std::vector<double> density(std::size_t(nn > 0 ? nn : 0));
  {
    rsf::OpenStep open;
    if (formats::Outcome o = rsf::open(file, open); !o) return o;
    const std::int64_t first = open.layout.start_of(core::StepBlock::relative_density);
    if (formats::Outcome o = rsf::read_doubles(open, first, density); !o) return o;
  }
  try {
    fill_from_step(c, density, out, progress_threshold, progress);
  } catch (const std::bad_alloc&) {
    clear_step(out);
    throw;
  }
  return {};
}

}  // namespace

formats::Outcome load_result_step_file(const std::string& result_path, core::ResultStepFields& out,
                                       int progress_threshold, StepProgress* progress, StepReadBuffers* buffers) {
  // A step too large for the memory left is refused like a damaged one. Everything is read before the
  // step on show changes, so only running out while the read step is stored loses it.
  try {
    return load_step(result_path, out, progress_threshold, progress, buffers);
  } catch (const std::bad_alloc&) {
    return formats::failed(formats::Status::damaged, "not enough memory for the step");
  }
}

int read_result_step_file(const std::string& result_path, core::ResultStepFields& out, int progress_threshold,
                          StepProgress* progress) {
  if (!load_result_step_file(result_path, out, progress_threshold, progress)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, "Open...");
    return -1;
  }
  enable_result_view_items();
  return 1;
}

}  // namespace results
