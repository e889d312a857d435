// The binary step file into the loaded step, and what both readers share: the object numbering, the
// boundary faces, the progress bar, the menu items and the damaged-file box.
#include <algorithm>
#include <limits>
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
  core::BoundaryFaceList list;
  core::flag_boundary_faces(s.element_object, s.connectivity, list, s.element_count);
  s.boundary_faces = std::move(list.faces);
  s.face_owner = std::move(list.owners);
  s.boundary_face_count = list.face_count;
  if (show && progress) progress->put(85);
}

// Component-major (all entries of component 1, then of component 2, ...) to components x entries.
OneBased<float, 2> by_entry(const std::vector<float>& component_major, int components, int entries) {
  OneBased<float, 2> a(components, entries);
  if (component_major.size() != std::size_t(components) * std::size_t(entries)) return a;
  float* out = a.data();
  for (int c = 0; c < components; ++c) {
    const float* in = component_major.data() + std::size_t(c) * std::size_t(entries);
    for (int k = 0; k < entries; ++k) out[std::size_t(k) * std::size_t(components) + std::size_t(c)] = in[k];
  }
  return a;
}

OneBased<float, 2> vectors(std::vector<float>&& v, int entries, int per_entry) {
  OneBased<float, 2> a;
  if (!a.adopt({per_entry, entries}, std::move(v))) a.create({per_entry, entries});
  return a;
}

OneBased<float, 1> values(std::vector<float>&& v, int entries) {
  OneBased<float, 1> a;
  if (!a.adopt({entries}, std::move(v))) a.create({entries});
  return a;
}

void tool_tables(core::ResultStepFields& s, int tools, int point_capacity, int facet_capacity) {
  s.tool_count = tools;
  s.tool_point_capacity = point_capacity;
  s.tool_facet_capacity = facet_capacity;
  s.tool_point_count.create({s.tool_slots});
  s.tool_facet_count.create({s.tool_slots});
  s.tool_value.create({s.tool_slots});
  if (tools > 0) {
    s.tool_points.create({tools, point_capacity, 3});
    s.tool_facets.create({tools, facet_capacity, 3});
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
    a->create({nn});
  s.metallurgy_extra.create({nn, 3});
  s.contact_nodes.create({nn});
  s.node_kinds.create({2, nn});
  s.node_code.create({nn});
}

void object_tables(core::ResultStepFields& s, int objects) {
  s.object_kinds = OneBased<int32_t, 1>::filled({objects}, core::result_object_workpiece);
  s.object_view_values.create({objects});
  s.melting_point.create({objects});
}

}  // namespace detail

namespace {

using namespace detail;

formats::Outcome fill_from_step(const std::string& file, rsf::Content& c, core::ResultStepFields& s,
                                int progress_threshold, StepProgress* progress) {
  const rsf::Header& h = c.header;
  const int nn = h.node_count(), ne = h.element_count();
  const float revision = static_cast<float>(h.revision);
  const bool show = nn > progress_threshold;

  // The damage factor is 1 - v in double precision: the relative density is read again unnarrowed.
  std::vector<double> density(std::size_t(nn > 0 ? nn : 0));
  {
    rsf::OpenStep open;
    if (formats::Outcome o = rsf::open(file, open); !o) return o;
    if (formats::Outcome o = rsf::read_doubles(open, open.layout.start_of(core::StepBlock::relative_density), density);
        !o)
      return o;
  }

  s.file_kind = core::result_file_step;
  s.node_count = nn;
  s.element_count = ne;
  s.node_coords = vectors(std::move(c.coordinates), nn, 3);
  s.connectivity.adopt({8, ne}, std::move(c.connectivity));
  s.element_object.adopt({ne}, std::move(c.element_objects));
  s.velocity = vectors(std::move(c.velocity), nn, 3);
  s.force = vectors(std::move(c.force), nn, 3);
  s.damage.create({nn});
  for (int k = 0; k < nn; ++k) {
    const double d = 1.0 - density[std::size_t(k)];
    s.damage.data()[k] = d < 0.015 ? 0.0f : static_cast<float>(d);
  }
  s.strain_rate = by_entry(c.strain_rate, 8, nn);
  s.strain = by_entry(c.strain, 7, nn);
  if (show && progress) progress->put(25);
  s.stress = by_entry(c.stress, 8, nn);
  s.peak_temperature = values(std::move(c.peak_temperature), nn);
  s.temperature = values(std::move(c.temperature), nn);
  s.current_density = values(std::move(c.current_density), nn);
  s.element_extra.create({nn});
  s.element_code.create({nn});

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
  if (c.node_pairs.size() == 2 * std::size_t(nn)) s.node_kinds.adopt({2, nn}, std::move(c.node_pairs));
  if (c.node_integers.size() == std::size_t(nn)) s.node_code.adopt({nn}, std::move(c.node_integers));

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

  // Tools: none for a step of kind 6 or more, whatever the counts say.
  const int T = h.kind() >= 6 ? 0 : h.tool_count();
  tool_tables(s, T, h.ints[36], h.ints[35]);
  for (int t = 1; t <= T; ++t) {
    const rsf::Tool& tool = c.tools[std::size_t(t - 1)];
    s.tool_facet_count(t) = tool.facet_count;
    s.tool_point_count(t) = tool.point_count;
    s.tool_value(t) = tool.value;
    for (int i = 1; i <= tool.point_count; ++i)
      for (int x = 1; x <= 3; ++x) s.tool_points(t, i, x) = tool.points[std::size_t(3 * (i - 1) + x - 1)];
    for (int j = 1; j <= tool.facet_count; ++j)
      for (int x = 1; x <= 3; ++x) s.tool_facets(t, j, x) = tool.facets[std::size_t(3 * (j - 1) + x - 1)];
  }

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
    s.reference_coords = vectors(std::move(c.second_coordinates), nn, 3);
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
  return {};
}

}  // namespace

formats::Outcome load_result_step_file(const std::string& result_path, core::ResultStepFields& out,
                                       int progress_threshold, StepProgress* progress) {
  const std::string file = step_file_of(result_path);
  rsf::Content c;
  if (formats::Outcome o = rsf::read(file, c); !o) return o;
  core::ResultStepFields s;
  s.tool_slots = out.tool_slots;
  if (formats::Outcome o = fill_from_step(file, c, s, progress_threshold, progress); !o) return o;
  out = std::move(s);
  return {};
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
