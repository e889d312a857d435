// The binary step file into the loaded step, and what both readers share: the object numbering, the
// boundary faces, the progress bar, the menu items and the damaged-file box.
#include <algorithm>
#include <limits>
#include <type_traits>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/boundary_faces.hpp"
#include "formats/result_step_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/menu.hpp"
#include "sysio/memory.hpp"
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
using core::StepBlock;
using rsf::Records;

formats::Outcome damaged_at(const char* detail, std::int64_t record) {
  return formats::failed(formats::Status::damaged, detail, 0, 8 * (record - 1));
}

// The storage of `a`, emptied for `n` values that the caller appends in order a chunk at a time:
// each page is met once, by the chunk that fills it while that chunk is in cache. Room the array
// already has is kept; new room prefers huge pages.
template <class T, int R>
std::vector<T> take_for(core::OneBased<T, R>& a, std::size_t n) {
  std::vector<T> v = std::move(a.storage());
  v.clear();
  if (v.capacity() < n) {
    std::vector<T>().swap(v);
    v.reserve(n);
    sysio::prefer_huge_pages(v.data(), n * sizeof(T));
  }
  return v;
}

// n more values at the end of `v`, to be written.
template <class T>
T* grow(std::vector<T>& v, std::size_t n) {
  const std::size_t at = v.size();
  v.resize(at + n);
  return v.data() + at;
}

template <class T, int R>
void give_back(core::OneBased<T, R>& a, std::type_identity_t<std::array<int, R>> extents, std::vector<T>& v) {
  a.adopt(extents, std::move(v));
}

// A block of reals, in file order, narrowed to single precision through `put(double) -> float`.
template <int R, class Put>
formats::Outcome reals_into(rsf::OpenStep& f, std::int64_t first, core::OneBased<float, R>& a,
                            std::type_identity_t<std::array<int, R>> extents, Put&& put) {
  std::size_t n = 1;
  for (int e : extents) n *= std::size_t(e);
  std::vector<float> v = take_for(a, n);
  const formats::Outcome o = rsf::read_chunks(f, first, std::int64_t(n), [&](Records r, std::size_t) {
    float* out = grow(v, r.count);
    for (std::size_t k = 0; k < r.count; ++k) out[k] = put(r.real(k));
  });
  if (!o) return o;
  give_back(a, extents, v);
  return {};
}

template <int R>
formats::Outcome reals_into(rsf::OpenStep& f, std::int64_t first, core::OneBased<float, R>& a,
                            std::type_identity_t<std::array<int, R>> extents) {
  return reals_into(f, first, a, extents, [](double x) { return static_cast<float>(x); });
}

// A block of integers, each checked by `bad(value)`: the first that fails makes the file damaged at
// its record.
template <int R, class Bad>
formats::Outcome integers_into(rsf::OpenStep& f, std::int64_t first, core::OneBased<std::int32_t, R>& a,
                               std::type_identity_t<std::array<int, R>> extents, const char* fault, Bad&& bad) {
  std::size_t n = 1;
  for (int e : extents) n *= std::size_t(e);
  std::vector<std::int32_t> v = take_for(a, n);
  std::int64_t wrong = -1;
  const formats::Outcome o = rsf::read_chunks(f, first, std::int64_t(n), [&](Records r, std::size_t at) {
    std::int32_t* out = grow(v, r.count);
    bool any = false;
    for (std::size_t k = 0; k < r.count; ++k) {
      out[k] = r.integer(k);
      any |= bad(out[k]);
    }
    if (any && wrong < 0)
      for (std::size_t k = 0; k < r.count; ++k)
        if (bad(out[k])) {
          wrong = std::int64_t(at + k);
          break;
        }
  });
  if (!o) return o;
  if (wrong >= 0) return damaged_at(fault, first + wrong);
  give_back(a, extents, v);
  return {};
}

// A block stored component by component (all entries of component 1, then of component 2, ...) as
// components x entries: each entry's components side by side.
formats::Outcome by_entry_into(rsf::OpenStep& f, std::int64_t first, core::OneBased<float, 2>& a, int components,
                               int entries) {
  std::vector<float> v = take_for(a, std::size_t(components) * std::size_t(entries));
  const std::size_t c = std::size_t(components);
  const formats::Outcome o =
      rsf::read_side_by_side(f, first, components, entries, [&](const Records* runs, std::size_t, std::size_t n) {
        float* out = grow(v, c * n);
        for (std::size_t j = 0; j < c; ++j) {
          const Records r = runs[j];
          for (std::size_t k = 0; k < n; ++k) out[k * c + j] = static_cast<float>(r.real(k));
        }
      });
  if (!o) return o;
  give_back(a, {components, entries}, v);
  return {};
}

float real_at(rsf::OpenStep& f, std::int64_t record, formats::Outcome& o) {
  std::array<float, 1> v{};
  if (o) o = rsf::read_reals(f, record, v);
  return v[0];
}

// The first stored number of records first .. first + count - 1 (every `stride`-th from the first)
// for which bad(value) holds, as a damaged file at its record.
template <class Bad>
formats::Outcome first_bad(rsf::OpenStep& f, std::int64_t first, std::int64_t count, std::size_t stride,
                           const char* fault, Bad&& bad) {
  std::int64_t wrong = -1;
  const formats::Outcome o = rsf::read_chunks(f, first, count, [&](Records r, std::size_t from) {
    if (wrong >= 0) return;
    for (std::size_t k = (stride - from % stride) % stride; k < r.count; k += stride)
      if (bad(r.integer(k))) {
        wrong = std::int64_t(from + k);
        return;
      }
  });
  if (!o) return o;
  if (wrong >= 0) return damaged_at(fault, first + wrong);
  return {};
}

// The file module's checks of the stored numbers, in file order and at the same records, with nothing
// stored: node numbers of the elements within the mesh, object numbers from 1, the contact count and
// the contact nodes of the node groups within the mesh, the tool facets' points within their tool.
formats::Outcome check_numbers(rsf::OpenStep& f) {
  const rsf::Header& h = f.header;
  const core::ResultStepLayout& l = f.layout;
  const auto at = [&](StepBlock b) { return l.start_of(b); };
  const std::int32_t N = h.node_count();
  formats::Outcome o;
  if (!(o = first_bad(f, at(StepBlock::connectivity), l.size_of(StepBlock::connectivity), 1,
                      "an element names a node outside the mesh", [N](std::int32_t v) { return v < 1 || v > N; })))
    return o;
  if (!(o = first_bad(f, at(StepBlock::element_objects), l.size_of(StepBlock::element_objects), 1,
                      "an element's object number is below 1", [](std::int32_t v) { return v < 1; })))
    return o;
  if (!(o = first_bad(f, at(StepBlock::contact_count), 1, 1,
                      "the contact node count is negative or above the node count",
                      [N](std::int32_t v) { return v < 0 || v > N; })))
    return o;
  const std::size_t group = std::size_t(4) + std::size_t(h.ints[37]);
  if (!(o = first_bad(f, at(StepBlock::node_groups), l.size_of(StepBlock::node_groups), group,
                      "a node group names a contact node outside the mesh",
                      [N](std::int32_t v) { return v < 0 || v > N; })))
    return o;
  std::int64_t r = at(StepBlock::tool_surfaces) + 13 * std::int64_t(f.tools.size());
  for (const rsf::Tool& t : f.tools) r += 3 * std::int64_t(t.point_count);
  for (const rsf::Tool& t : f.tools) {
    const std::int32_t points = t.point_count;
    if (!(o = first_bad(f, r, 3 * std::int64_t(t.facet_count), 1, "a tool facet names a point outside its tool",
                        [points](std::int32_t v) { return v < 1 || v > points; })))
      return o;
    r += 3 * std::int64_t(t.facet_count);
  }
  return {};
}

// The step straight from the open file into `s`, every block read once and each array written in
// order a chunk at a time. The checks are those of check_numbers again, for a file changed since; on
// failure `s` holds a part of the step.
formats::Outcome decode_step(rsf::OpenStep& f, core::ResultStepFields& s, int progress_threshold,
                             StepProgress* progress) {
  const rsf::Header& h = f.header;
  const core::ResultStepLayout& l = f.layout;
  const auto at = [&](StepBlock b) { return l.start_of(b); };
  const int nn = h.node_count(), ne = h.element_count();
  const float revision = static_cast<float>(h.revision);
  const bool show = nn > progress_threshold;
  const std::int32_t N = nn;
  formats::Outcome o;

  s.file_kind = core::result_file_step;
  s.node_count = nn;
  s.element_count = ne;
  // The room temperature first: the temperatures take its floor as they are decoded.
  s.room_temperature = 20.0f;
  if (core::step_has_room_temperature(revision)) s.room_temperature = real_at(f, at(StepBlock::room_temperature), o);
  if (!o) return o;
  const float floor = s.room_temperature + 273.0f;

  if (!(o = reals_into(f, at(StepBlock::node_coordinates), s.node_coords, {3, nn}))) return o;
  if (!(o = integers_into(f, at(StepBlock::connectivity), s.connectivity, {8, ne},
                          "an element names a node outside the mesh", [N](std::int32_t v) { return v < 1 || v > N; })))
    return o;
  if (!(o = integers_into(f, at(StepBlock::element_objects), s.element_object, {ne},
                          "an element's object number is below 1", [](std::int32_t v) { return v < 1; })))
    return o;
  if (!(o = reals_into(f, at(StepBlock::velocity), s.velocity, {3, nn}))) return o;
  if (!(o = reals_into(f, at(StepBlock::force), s.force, {3, nn}))) return o;
  // The damage factor 1 - v in double precision, 0 below 0.015 (negative values included).
  if (!(o = reals_into(f, at(StepBlock::relative_density), s.damage, {nn}, [](double v) {
          const double d = 1.0 - v;
          return d < 0.015 ? 0.0f : static_cast<float>(d);
        })))
    return o;
  if (!(o = by_entry_into(f, at(StepBlock::strain_rate), s.strain_rate, 8, nn))) return o;
  if (!(o = by_entry_into(f, at(StepBlock::strain), s.strain, 7, nn))) return o;
  if (show && progress) progress->put(25);
  if (!(o = by_entry_into(f, at(StepBlock::stress), s.stress, 8, nn))) return o;
  if (!(o = reals_into(f, at(StepBlock::peak_temperature), s.peak_temperature, {nn}))) return o;
  // Temperatures below the room temperature (as K, 273 not 273.15) are raised to it.
  if (!(o = reals_into(f, at(StepBlock::temperature), s.temperature, {nn},
                       [floor](double v) { return std::max(static_cast<float>(v), floor); })))
    return o;
  if (!(o = reals_into(f, at(StepBlock::current_density), s.current_density, {nn}))) return o;
  s.element_extra.refill({nn});
  s.element_code.refill({nn});

  // The contact count as stored; the list holds the non-zero first values of the node groups in order.
  {
    std::array<std::int32_t, 1> count{};
    if (!(o = rsf::read_integers(f, at(StepBlock::contact_count), count))) return o;
    if (count[0] < 0 || count[0] > N)
      return damaged_at("the contact node count is negative or above the node count", at(StepBlock::contact_count));
    s.contact_point_count = count[0];
  }
  s.contact_nodes.refill({nn});
  {
    const std::size_t group = std::size_t(4) + std::size_t(h.ints[37]);
    std::int32_t* list = s.contact_nodes.data();
    std::size_t appended = 0;
    std::int64_t wrong = -1;
    // The first record of a group lies at a multiple of the group length from the block's start.
    const auto take = [&](Records r, std::size_t from) {
      for (std::size_t k = (group - from % group) % group; k < r.count; k += group) {
        const std::int32_t v = r.integer(k);
        if ((v < 0 || v > N) && wrong < 0) wrong = std::int64_t(from + k);
        if (v != 0 && wrong < 0) list[appended++] = v;
      }
    };
    o = rsf::read_chunks(f, at(StepBlock::node_groups), l.size_of(StepBlock::node_groups), take);
    if (!o) return o;
    if (wrong >= 0)
      return damaged_at("a node group names a contact node outside the mesh", at(StepBlock::node_groups) + wrong);
  }
  const auto any = [](std::int32_t) { return false; };
  if (h.ints[42] == 1) {
    if (!(o = integers_into(f, at(StepBlock::node_pairs), s.node_kinds, {2, nn}, "", any))) return o;
  } else {
    s.node_kinds.refill({2, nn});
  }
  if (h.ints[43] == 1) {
    if (!(o = integers_into(f, at(StepBlock::node_values), s.node_code, {nn}, "", any))) return o;
  } else {
    s.node_code.refill({nn});
  }

  // Melting temperatures: per object from the object block, else 1500 for each of the K objects.
  const int K = h.object_count();
  object_tables(s, K);
  if (h.ints[54] == 1) {
    if (!(o = rsf::read_reals(f, at(StepBlock::object_values) + rsf::object_head_records,
                              std::span<float>(s.melting_point.data(), std::size_t(K)))))
      return o;
  } else {
    s.melting_point.fill(1500.0f);
  }
  float highest = -std::numeric_limits<float>::max();
  for (float m : s.melting_point) highest = std::max(highest, m);
  s.melting_point_max = highest;

  // Tools: every tool's facets are checked; a step of kind 6 or more has none, whatever the counts say.
  // The tables are as large as the tools' own counts need; records 35 and 36 only bound them.
  const int file_tools = int(f.tools.size());
  const int T = h.kind() >= 6 ? 0 : file_tools;
  int point_extent = 0, facet_extent = 0;
  for (int t = 0; t < T; ++t) {
    point_extent = std::max(point_extent, int(f.tools[std::size_t(t)].point_count));
    facet_extent = std::max(facet_extent, int(f.tools[std::size_t(t)].facet_count));
  }
  tool_tables(s, T, point_extent, facet_extent);
  {
    std::int64_t r = at(StepBlock::tool_surfaces) + 13 * std::int64_t(file_tools);
    std::vector<float> xyz;
    for (int t = 1; t <= file_tools; ++t) {
      const rsf::Tool& tl = f.tools[std::size_t(t - 1)];
      if (t <= T) {
        s.tool_point_count(t) = tl.point_count;
        s.tool_value(t) = tl.value;
        xyz.resize(3 * std::size_t(tl.point_count));
        if (!(o = rsf::read_reals(f, r, xyz))) return o;
        for (int i = 1; i <= tl.point_count; ++i)
          for (int x = 1; x <= 3; ++x) s.tool_points(t, i, x) = xyz[std::size_t(3 * (i - 1) + x - 1)];
      }
      r += 3 * std::int64_t(tl.point_count);
    }
    std::vector<std::int32_t> corners;
    for (int t = 1; t <= file_tools; ++t) {
      const rsf::Tool& tl = f.tools[std::size_t(t - 1)];
      corners.resize(3 * std::size_t(tl.facet_count));
      if (!(o = rsf::read_integers(f, r, corners))) return o;
      for (std::size_t k = 0; k < corners.size(); ++k)
        if (corners[k] < 1 || corners[k] > tl.point_count)
          return damaged_at("a tool facet names a point outside its tool", r + std::int64_t(k));
      if (t <= T) {
        s.tool_facet_count(t) = tl.facet_count;
        for (int j = 1; j <= tl.facet_count; ++j)
          for (int x = 1; x <= 3; ++x) s.tool_facets(t, j, x) = corners[std::size_t(3 * (j - 1) + x - 1)];
      }
      r += 3 * std::int64_t(tl.facet_count);
    }
  }

  // Metallurgy fields m1 .. m10, field by field, each straight into its array; m1, m2 and m9 side by
  // side in the one array of the fields no view shows.
  if (l.size_of(StepBlock::metallurgy) == 10 * std::int64_t(nn) && f.extension.metallurgy() == 1) {
    const auto field = [&](int m) { return at(StepBlock::metallurgy) + std::int64_t(m - 1) * nn; };
    const std::pair<int, core::OneBased<float, 1>*> shown[] = {
        {3, &s.cooling_time}, {4, &s.cooling_rate}, {5, &s.austenite}, {6, &s.martensite},
        {7, &s.bainite},      {8, &s.pearlite},     {10, &s.hardness}};
    for (const auto& [m, a] : shown)
      if (!(o = reals_into(f, field(m), *a, {nn}))) return o;
    std::vector<float> v = take_for(s.metallurgy_extra, 3 * std::size_t(nn));
    for (int m : {1, 2, 9})
      if (!(o = rsf::read_chunks(f, field(m), nn, [&](Records r, std::size_t) {
              float* out = grow(v, r.count);
              for (std::size_t k = 0; k < r.count; ++k) out[k] = static_cast<float>(r.real(k));
            })))
        return o;
    give_back(s.metallurgy_extra, {nn, 3}, v);
  } else {
    for (core::OneBased<float, 1>* a :
         {&s.cooling_rate, &s.cooling_time, &s.austenite, &s.martensite, &s.bainite, &s.pearlite, &s.hardness})
      a->refill({nn});
    s.metallurgy_extra.refill({nn, 3});
  }

  // Reference coordinates and tool points: from the file from revision 3.429 on when it has them, else
  // copies of the step's own.
  if (l.size_of(StepBlock::second_coordinates) == 3 * std::int64_t(nn) && nn > 0) {
    if (!(o = reals_into(f, at(StepBlock::second_coordinates), s.reference_coords, {3, nn}))) return o;
  } else {
    s.reference_coords = s.node_coords;
  }
  s.reference_tool_points = s.tool_points;
  if (const std::int64_t size = l.size_of(StepBlock::second_tool_nodes); size > 0 && T > 0) {
    std::vector<float> points(std::size_t(size - 1));
    if (!(o = rsf::read_reals(f, at(StepBlock::second_tool_nodes) + 1, points))) return o;
    std::size_t next = 0;
    for (int t = 1; t <= T; ++t)
      for (int i = 1; i <= s.tool_point_count(t); ++i)
        for (int x = 1; x <= 3; ++x)
          if (next < points.size()) s.reference_tool_points(t, i, x) = points[next++];
  }

  number_and_face(s, progress, show);
  // The per-object tables hold the header's K objects; a mesh with more distinct objects gets room for
  // each (workpieces without a melting point), so that no view indexes beyond them.
  if (s.object_count > K) {
    s.object_kinds.resize({s.object_count}, core::result_object_workpiece);
    s.object_view_values.resize({s.object_count});
    s.melting_point.resize({s.object_count});
  }
  return {};
}

formats::Outcome load_step(const std::string& result_path, core::ResultStepFields& out, int progress_threshold,
                           StepProgress* progress, StepReadBuffers* buffers) {
  StepReadBuffers local;
  StepReadBuffers& b = buffers ? *buffers : local;
  rsf::OpenStep f;
  f.scratch = std::move(b.chunk);
  // The header has placed every block within the file and the stored numbers are checked before the
  // step on show changes; then the step is read into its own arrays, which keep their room.
  formats::Outcome o = rsf::open(step_file_of(result_path), f);
  if (o) o = check_numbers(f);
  if (o) {
    try {
      o = decode_step(f, out, progress_threshold, progress);
    } catch (const std::bad_alloc&) {
      o = formats::failed(formats::Status::damaged, "not enough memory for the step");
    }
    // Only a file changed under the read (or memory run out) fails here: half a step is worse than
    // none, and the views then see no step at all.
    if (!o) clear_step(out);
  }
  b.chunk = std::move(f.scratch);
  return o;
}

}  // namespace

formats::Outcome load_result_step_file(const std::string& result_path, core::ResultStepFields& out,
                                       int progress_threshold, StepProgress* progress, StepReadBuffers* buffers) {
  // A step too large for the memory left is refused like a damaged one; the step on show stays.
  try {
    return load_step(result_path, out, progress_threshold, progress, buffers);
  } catch (const std::bad_alloc&) {
    return formats::failed(formats::Status::damaged, "not enough memory for the step");
  }
}

int read_result_step_file(const std::string& result_path, core::ResultStepFields& out, int progress_threshold,
                          StepProgress* progress, StepReadBuffers* buffers) {
  if (!load_result_step_file(result_path, out, progress_threshold, progress, buffers)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, "Open...");
    return -1;
  }
  enable_result_view_items();
  return 1;
}

}  // namespace results
