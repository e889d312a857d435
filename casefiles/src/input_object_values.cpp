/*
 * Reads selected values back from the input data file that belongs to a result file, walking its
 * records in order and discarding whatever is not kept. result_data_file derives the file name and
 * open_walk opens it. walk_head then reads records 1 to 14 into a Head, whose revision and counts
 * decide how many groups each later step reads or skips. A Walk latches its first failure, so
 * every later read also fails and callers only need to check once. read_input_object_values stops
 * after the object records, while read_input_object_parameters continues through walk_to_materials
 * to the material records to gather melting values.
 */
#include "casefiles/input_object_values.hpp"

#include <cstdlib>
#include <vector>

#include "formats/input_data_revisions.hpp"
#include "sysio/list_reader.hpp"

namespace casefiles {

namespace rev = formats::input_data_file::revision;
using sysio::Discard;

namespace {

// A walk that reads each group and drops what it does not keep; any failure ends it.
struct Walk {
  sysio::ListReader in;
  bool ok = true;
  template <class... Items>
  bool read(Items&&... items) {
    // Once ok is false the reader is never touched again, so a failed group cannot be followed by
    // misaligned reads.
    if (ok && !in.read(std::forward<Items>(items)...)) ok = false;
    return ok;
  }
  // Skipping reads the values as floats and discards them, so integer groups can be skipped the
  // same way.
  bool skip(int values) { return read(Discard<float>{values}); }
  bool skip_groups(int count, int values) {
    // A count of zero or less skips nothing; the loop also stops at the first failure.
    for (int i = 0; i < count && ok; ++i) skip(values);
    return ok;
  }
  // A group of `values` whose `which`-th value (1-based) counts the groups of `each` that follow. The
  // count is stored as a real: one that is not a count (negative, beyond an integer, not a number)
  // ends the walk as damaged.
  bool counted(int values, int which, int each) {
    std::vector<float> v(static_cast<std::size_t>(values));
    if (!read(v)) return false;
    const float n = v[static_cast<std::size_t>(which - 1)];
    // The real is truncated toward zero, so 3.0 skips three groups and 2.7 skips two; a negative
    // value or NaN fails both comparisons and ends the walk.
    if (!(n >= 0.0f && n < 2147483648.0f)) return ok = false;
    return skip_groups(static_cast<int>(n), each);
  }
};

// What records 1 to 14 tell the rest of the walk.
struct Head {
  float revision = 0.0f;
  std::int32_t case_mode = 0, table_rows = 0, objects = 0, tools = 0, max_pulses = 0, materials = 0;
  // Welds and programmes default to 1 for revisions whose record 11 carries no process counts.
  std::int32_t old_movements = 0, extra = 0, pairs = 0, welds = 1, programmes = 1;
};

bool open_walk(const std::string& result_path, Walk& w) {
  const std::string data = result_data_file(result_path);
  // A result path without a usable underscore gives an empty name, and the walk fails without
  // opening anything.
  return !data.empty() && sysio::ListReader::open(data, w.in, formats::input_data_file::max_read_bytes).ok();
}

// Records 1 to 6, the object count check, then 7 to 14.
bool walk_head(Walk& w, Head& h, std::int32_t object_count) {
  if (!w.read(h.revision)) return false;
  const float v = h.revision;
  // Each rev::above test gates a group that is only present in revisions later than the named one.
  if (rev::above(v, rev::simulation_type) && !w.skip(1)) return false;
  if (!w.read()) return false;  // the path line
  if (!w.read(h.case_mode, Discard<std::int32_t>{4}) || !w.skip(3)) return false;
  if (!w.read(h.table_rows, Discard<std::int32_t>{1}, h.objects, h.tools, h.max_pulses, Discard<std::int32_t>{2},
              h.materials, Discard<std::int32_t>{1}))
    return false;
  // The file's object count must match the caller's, so the per-object arrays later indexed by it
  // are the expected size.
  if (h.objects != object_count || h.objects < 0) return false;
  if (const int n = rev::model_option_values(v); n > 0 && !w.skip(n)) return false;
  if (rev::above(v, rev::option_record) && !w.skip(3)) return false;
  if (!w.skip(4)) return false;
  std::int32_t ten[7] = {};
  // The number of counts read depends on the revision; slots it does not reach stay 0, which gives
  // zero old movements, extras or pairs.
  std::span<std::int32_t> g(ten, static_cast<std::size_t>(rev::sequence_count_values(v)));
  if (!w.read(g)) return false;
  h.old_movements = ten[2];
  h.extra = ten[3];
  h.pairs = ten[5];
  if (const int n = rev::process_count_values(v); n > 0) {
    std::int32_t eleven[6] = {};
    std::span<std::int32_t> e(eleven, static_cast<std::size_t>(n));
    if (!w.read(e) || !w.skip(6)) return false;
    h.welds = eleven[1];
    h.programmes = eleven[3];
  }
  // Pairs are groups of 2 values and table rows groups of 4; these close the head of the file.
  return w.skip_groups(h.pairs, 2) && w.skip_groups(h.table_rows, 4);
}

// Records 16 to 19, the weld block and the programme block.
bool walk_to_materials(Walk& w, const Head& h) {
  const float v = h.revision;
  const int O = h.objects, T = h.tools;
  if (!w.skip_groups(O - 1, 12) || !w.skip_groups(2 * (O - 1), 9)) return false;
  if (rev::above(v, rev::cooling) && !w.skip_groups(O, 4)) return false;
  // From this revision on, welds and programmes are separate blocks; older files keep one combined
  // block per weld, handled below.
  if (rev::above(v, rev::programme_block)) {
    for (int k = 1; k <= h.welds; ++k) {
      std::int32_t n = 0;
      if (!w.skip(rev::weld_head_values(v)) || !w.read(n)) return false;
      for (int m = 1; m <= n; ++m)
        if (!w.skip(1 + rev::movement_values(v)) || !w.skip(rev::moved_items(v, O, T))) return false;
      if (!w.skip_groups(h.extra, 1)) return false;
    }
    for (int p = 1; p <= h.programmes; ++p) {
      std::int32_t head[3] = {};
      if (!w.read(head[0], head[1], head[2])) return false;
      if (rev::above(v, rev::machine_type_line) && !w.skip(1)) return false;
      for (int t = 1; t <= T; ++t)
        if (!w.counted(3, 2, 4)) return false;
      for (int t = 1; t <= T; ++t)
        if (!w.counted(3, 2, 4)) return false;
      if (!w.skip(4)) return false;
      // head[1] from the programme's first line counts the 5-value lines, each of whose first
      // value counts 3-value groups.
      for (int k = 1; k <= head[1]; ++k)
        if (!w.counted(5, 1, 3)) return false;
      if (!w.skip(5)) return false;
    }
    return w.ok;
  }
  for (int k = 1; k <= h.welds; ++k) {
    if (rev::above(v, rev::step_counts))
      for (int t = 1; t <= T; ++t)
        if (!w.counted(3, 2, 4)) return false;
    for (int t = 1; t <= T; ++t)
      if (!w.counted(3, 2, 4)) return false;
    // Later revisions give the movement count per weld; older ones use the single count from
    // record 10 for every weld.
    if (rev::above(v, rev::old_movement_counts)) {
      std::int32_t n = 0;
      if (!w.read(n)) return false;
      for (int m = 1; m <= n; ++m)
        if (!w.skip(4) || !w.skip(T + O)) return false;
    } else if (!w.skip_groups(h.old_movements, 5) || !w.skip_groups(h.old_movements, T + O)) {
      return false;
    }
    if (!w.skip_groups(h.extra, 1) || !w.skip(4)) return false;
    for (int k2 = 1; k2 <= h.max_pulses; ++k2)
      if (!w.counted(5, 1, 3)) return false;
    if (!w.skip(5)) return false;
  }
  return w.ok;
}

}  // namespace

std::string result_data_file(std::string_view result_path) {
  // Cuts at the last underscore: "case_01" gives "case.i3d" and "a_b_c" gives "a_b.i3d"; no
  // underscore, or one at the start, gives an empty name.
  const std::size_t cut = result_path.rfind('_');
  if (cut == std::string_view::npos || cut == 0) return {};
  return std::string(result_path.substr(0, cut)) + ".i3d";
}

std::int32_t read_input_object_values(const std::string& result_path, std::int32_t object_count,
                                      core::OneBased<std::int32_t, 1>& kinds) {
  Walk w;
  Head h;
  // Any failure in the head, or a non-zero case mode, returns 1 without touching kinds.
  if (!open_walk(result_path, w) || !walk_head(w, h, object_count) || h.case_mode != 0) return 1;
  if (object_count > 0 && (!kinds.exists() || kinds.extent() < object_count)) return 1;
  const int n = rev::object_values(h.revision);
  for (int i = 1; i <= h.objects; ++i) {
    std::int32_t kind = 0;
    // Each object record has n values; the first is read as the kind and the rest are discarded.
    if (!w.read(kind, Discard<float>{n - 1})) return 1;
    kinds(i) = kind;
  }
  return 0;
}

void read_input_object_parameters(const std::string& result_path, std::int32_t& found, std::int32_t object_count,
                                  core::OneBased<float, 1>& melting, float& largest) {
  // found is set to 1 only at the very end, so every early return leaves it 0. largest is only
  // ever raised, never reset, so the caller's starting value acts as a floor.
  found = 0;
  Walk w;
  Head h;
  if (!open_walk(result_path, w) || !walk_head(w, h, object_count) || h.case_mode != 0) return;
  const int O = h.objects;
  if (O > 0 && (!melting.exists() || melting.extent() < O)) return;
  struct Object {
    std::int32_t kind = 0, material = 0, base = 0, opposite = 0;
  };
  std::vector<Object> objects(static_cast<std::size_t>(O));
  const int n = rev::object_values(h.revision);
  for (Object& o : objects)
    if (!w.read(o.kind, o.material, Discard<float>{3}, o.base, o.opposite, Discard<float>{n - 7})) return;
  if (!walk_to_materials(w, h)) return;
  for (int j = 1; j <= h.materials; ++j) {
    float a[4] = {};
    if (!w.read(a[0], a[1], a[2], a[3])) return;
    // The second value of each material's first line is taken as its melting value.
    const float m = a[1];
    if (m > largest) largest = m;
    for (int i = 1; i <= O; ++i)
      if (objects[static_cast<std::size_t>(i - 1)].kind > 0 && objects[static_cast<std::size_t>(i - 1)].material == j)
        melting(i) = m;
    for (int t = 1; t <= 9; ++t)
      if (!w.counted(1, 1, t == 9 ? 6 : 3)) return;
    if (rev::above(h.revision, rev::material_constants))
      if (!w.skip(3) || !w.skip(4) || !w.skip(3) || !w.skip(7)) return;
  }
  auto inside = [O](int k) { return k >= 1 && k <= O; };
  for (int i = 1; i <= O; ++i) {
    const Object& o = objects[static_cast<std::size_t>(i - 1)];
    // An object of kind -1 takes the mean of its base object and its opposite object. If the
    // opposite is also kind -1, that object's base is used instead: with values 1400 and 1500 the
    // result is 1450. These objects were skipped in the material loop, so their value is not
    // assigned there.
    if (o.kind != -1) continue;
    const int a = o.base;
    int b = std::abs(o.opposite);
    if (inside(b) && objects[static_cast<std::size_t>(b - 1)].kind == -1)
      b = objects[static_cast<std::size_t>(b - 1)].base;
    if (inside(a) && inside(b)) melting(i) = (melting(a) + melting(b)) / 2.0f;
  }
  found = 1;
}

}  // namespace casefiles
