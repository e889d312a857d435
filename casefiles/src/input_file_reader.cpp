/*
 * Reads a list-directed case input file, whose layout depends on the revision in its first record,
 * into a case and derives what the file does not hold. read_input_file counts the file's lines and
 * passes a Reader to read_groups, which fills a copy of the case and keeps values that are not
 * case fields in a Scratch. Declared counts and extents are checked against the lines left before
 * storage is made for them. The Reader's ok flag makes the first failure fail every later read.
 * complete_case then derives option words, table texts, tool steps and object settings, and only
 * then does the copy replace the caller's case.
 */
#include "casefiles/input_file_reader.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <type_traits>
#include <vector>

#include "core/option_words.hpp"
#include "formats/input_data_revisions.hpp"
#include "kit/box.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"

namespace casefiles {

namespace rev = formats::input_data_file::revision;
using sysio::Discard;

namespace {

// Upper bound on the length of the text that join_rows builds for each simulation table.
constexpr std::size_t table_width = core::simulation_table_width;
// Re-created arrays larger than this many entries are taken for a damaged count.
constexpr std::int64_t max_entries = std::int64_t{1} << 26;

// A real that stands for an integer code must round to one before it is cast (NaN does not).
bool rounds_to_int32(float x) { return x > -2147483648.5f && x < 2147483647.5f; }

// The interface factor becomes a track-bar position; a factor that is not a number or lies far
// beyond any position (about 0.1 to 10) is damage, never a cast out of range.
bool interface_factor_fits(float x) { return x > -1.0e6f && x < 1.0e6f; }

// One point of a tool's mechanical profile. read_profile stores time in seconds, and
// convert_profiles turns kind and value into tool-step columns 1 and 4.
struct ProfilePoint {
  float time = 0.0f, kind = 0.0f, value = 0.0f;
};

// What one pass keeps outside the case.
struct Scratch {
  // Compared against the rev thresholds to choose which records and how many values each group
  // has.
  float revision = 0.0f;
  std::int32_t case_mode = 0, electrical = 0, thermal = 0;
  std::int32_t value_b1 = 0;
  std::int32_t table_1_rows = 0, tools = 0, profile_points = 0, material_blocks = 0;
  // These defaults stand when the revision's group 7 is absent; elastic = 1 gives elastic_loading
  // 0 in complete_case.
  std::int32_t tabulated = 0, elastic = 1, code_o = 0, code_h = 0, code_t = 0, code_u = 1;
  std::int32_t code_v = 0, code_ab = 0, code_aa = 0;
  // The default 1.0e6 becomes option_real[1] = 1.0 in complete_case, which scales by 1.0e-6.
  float option_scale = 1.0e6f;
  // From group 10; old_movements and old_programme are used only by the old weld layout in
  // read_welds.
  std::int32_t old_movements = 0, single_values = 0, table_2_rows = 0, old_programme = 0;
  // Table 1 rows are kept here until complete_case turns them into text.
  std::vector<TableOneRow> table_1;
  std::vector<float> interface_values;              // per object
  std::vector<std::vector<ProfilePoint>> profiles;  // programme 1, per tool
};

// The file as list-directed reads, with the checks every count goes through.
struct Reader {
  sysio::ListReader in;
  // Total line count, set by read_input_file as the newline count plus one; together with the
  // current line number it bounds every count.
  std::int64_t lines = 0;
  // Sticky failure flag: once false, read and text return false without reading, and read_groups
  // returns it at the end.
  bool ok = true;

  // Lines still unread, used as the upper bound for declared record counts.
  std::int64_t lines_left() const { return lines - in.line_number(); }
  template <class... Items>
  bool read(Items&&... items) {
    if (!ok) return false;
    // The underlying read's failure is latched into ok, so callers may chain reads and test once.
    if (!in.read(std::forward<Items>(items)...)) ok = false;
    return ok;
  }
  // A count of records that follow, each at least `per_record` lines... of which at least one line.
  bool count(std::int32_t n, std::int64_t lines_each = 1) {
    // The product is formed in 64 bits so a huge n cannot overflow. For example, n = 5 with
    // lines_each = 2 needs at least 10 lines left.
    if (n < 0 || static_cast<std::int64_t>(n) * lines_each > lines_left()) ok = false;
    return ok;
  }
  // An extent of an array the file declares: not negative, not beyond the file.
  bool extent(std::int32_t n) {
    // An extent may be at most one more than the lines left; with 0 lines left, extents 0 and 1
    // still pass.
    if (n < 0 || n > lines_left() + 1) ok = false;
    return ok;
  }
  // Caps the entry count of an array about to be created, against max_entries (2^26).
  bool entries(std::int64_t n) {
    if (n > max_entries) ok = false;
    return ok;
  }
  bool text(std::string& s) {
    if (!ok) return false;
    sysio::TextLine l = in.line(256, 1);
    // Any status other than Ok clears ok, so text failures also stop later reads.
    if (l.status != sysio::ReadStatus::Ok) return ok = false;
    s = std::move(l.text);
    return true;
  }
};

// Re-creates a one-based array with the given extents, filled with v. Negative extents are clamped
// to 0 first, and the old storage is released before creation. type_identity_t keeps T and R
// deduced from the array alone, so a braced extent list and a literal fill value are accepted.
template <class T, int R>
void make(core::OneBased<T, R>& a, std::type_identity_t<std::array<int, R>> ext,
          const std::type_identity_t<T>& v = T{}) {
  for (int& e : ext) e = std::max(e, 0);
  a.release();
  a.create(ext, v);
}

// True when every per-object array exists and reaches at least n along its object dimension; for
// the 2D arrays that is dimension 2. An n of 0 or less passes without looking at the arrays.
bool holds_objects(const core::ObjectTable& o, int n) {
  auto has = [n](const auto& a, int d) { return n <= 0 || (a.exists() && a.extent(d) >= n); };
  return has(o.object_kind, 1) && has(o.surface_condition, 1) && has(o.contact_mode, 1) && has(o.cooling_kind, 1) &&
         has(o.material_number, 1) && has(o.uses_tabulated_data, 1) && has(o.coating_parent, 1) &&
         has(o.hill_coefficients, 2) && has(o.squeeze_out_temperatures, 2) && has(o.layer_thickness, 1) &&
         has(o.cooling_settings, 2) && has(o.interface_objects, 1) && has(o.tabulated_data_file, 1);
}

// The mechanical profile of one tool: head line, then its points (times stored in seconds).
bool read_profile(Reader& r, const Scratch& s, std::vector<ProfilePoint>& out) {
  std::int32_t k = 0;
  // The head line's count k sits between two discarded values and must fit in the lines left.
  if (!r.read(Discard<std::int32_t>{1}, k, Discard<float>{1}) || !r.count(k)) return false;
  // k may not exceed the profile_points extent from group 6, with a negative extent counting as 0.
  if (k > std::max(s.profile_points, 0)) return r.ok = false;
  out.assign(static_cast<std::size_t>(k), {});
  for (ProfilePoint& p : out) {
    if (!r.read(Discard<std::int32_t>{1}, p.time, p.kind, p.value)) return false;
    // Stored in thousandths in the file; for example, 250 becomes 0.25 s.
    p.time /= 1000.0f;
  }
  return true;
}

// One movement of weld w: its time and `values` movement reals, then its moved-items list.
bool read_movement(Reader& r, core::CaseData& c, int w, int m, int values, int items) {
  core::MovementTable& mv = c.movements;
  std::vector<float> v(static_cast<std::size_t>(values));
  if (!r.read(mv.movement_time(w, m), v)) return false;
  for (int i = 1; i <= values; ++i) mv.movement_parameters(w, m, i) = v[static_cast<std::size_t>(i - 1)];
  std::vector<std::int32_t> list(static_cast<std::size_t>(items));
  if (!r.read(list)) return false;
  for (int i = 1; i <= items; ++i) mv.moved_object_flags(w, m, i) = list[static_cast<std::size_t>(i - 1)];
  return true;
}

// The tool lines of programme p: control value, step count and mixed flag, then the steps.
bool read_tool_steps(Reader& r, core::CaseData& c, const Scratch& s, int p) {
  for (int t = 1; t <= s.tools; ++t) {
    std::int32_t action = 0, steps = 0, mixed = 0;
    if (!r.read(action, steps, mixed) || !r.count(steps)) return false;
    // The tool_steps array has only max_tool_steps slots per tool, so a larger step count is
    // damage.
    if (steps > c.tool_steps.max_tool_steps) return r.ok = false;
    c.tool_mechanical_action(t) = action;
    c.programs.tool_control(p, t, core::tool_control_step_count) = steps;
    c.programs.tool_control(p, t, core::tool_control_mixed) = mixed;
    for (int st = 1; st <= steps; ++st)
      if (!r.read(c.tool_steps.tool_steps(p, t, st, 1), c.tool_steps.tool_steps(p, t, st, 2),
                  c.tool_steps.tool_steps(p, t, st, 3), c.tool_steps.tool_steps(p, t, st, 4)))
        return false;
  }
  return true;
}

// A profile is read for every tool of every programme to keep the reader aligned, but only
// programme 1's profiles are kept, for convert_profiles.
bool read_profiles(Reader& r, Scratch& s, int p) {
  for (int t = 1; t <= s.tools; ++t) {
    std::vector<ProfilePoint> pts;
    if (!read_profile(r, s, pts)) return false;
    if (p == 1) s.profiles[static_cast<std::size_t>(t - 1)] = std::move(pts);
  }
  return true;
}

bool read_programme_line(Reader& r, core::CaseData& c, int p) {
  // The electrical input and the frequency of programme p; the real after each one is dropped.
  return r.read(c.programs.electrical_input(p), Discard<float>{1}, c.programs.frequency(p), Discard<float>{1});
}

// The pulses of programme p with their rows; row currents come in thousandths.
bool read_pulses(Reader& r, core::CaseData& c, int p, bool old_layout) {
  core::WeldPulseTable& pu = c.pulses;
  const int n = c.programs.pulse_count(p);
  // Pulse arrays are created with max_pulses per programme, so a larger pulse count is damage.
  if (n > pu.max_pulses) return r.ok = false;
  for (int k = 1; k <= n; ++k) {
    std::int32_t rows = 0;
    if (!r.read(rows, pu.pulse_end_time(p, k), pu.cool_time(p, k), pu.conduction_angle(p, k), pu.rms_value(p, k)) ||
        !r.count(rows))
      return false;
    // A row count above the per-pulse point capacity would index past pulse_profile.
    if (rows > pu.pulse_point_capacity) return r.ok = false;
    pu.pulse_point_count(p, k) = rows;
    for (int d = 1; d <= rows; ++d) {
      if (!r.read(Discard<std::int32_t>{1}, pu.pulse_profile(p, core::pulse_profile_time, d, k),
                  pu.pulse_profile(p, core::pulse_profile_value, d, k)))
        return false;
      // For example, 12500 in the file becomes 12.5.
      pu.pulse_profile(p, core::pulse_profile_value, d, k) /= 1000.0f;
    }
    if (old_layout)  // the old files kept the first and last point at zero current
      for (int d : {1, 4})
        if (d <= pu.pulse_point_capacity) pu.pulse_profile(p, core::pulse_profile_value, d, k) = 0.0f;
  }
  return true;
}

bool read_closing(Reader& r, core::CaseData& c, int p) {
  core::WeldProgramTable& g = c.programs;
  // The five phase times of programme p, in this fixed order.
  return r.read(g.squeeze_time(p), g.weld_time(p), g.hold_time(p), g.off_time(p), g.idle_time(p));
}

// Group 18: the welds and programmes, in the layout of the revision.
bool read_welds(Reader& r, core::CaseData& c, Scratch& s) {
  const float v = s.revision;
  const int O = c.objects.case_object_count, T = s.tools, W = c.welds.weld_count, P = c.programs.program_count;
  core::WeldSequence& ws = c.welds;
  // Newer layout: all welds first, then all programmes.
  if (rev::above(v, rev::programme_block)) {
    for (int w = 1; w <= W; ++w) {
      // When the revision gives only one head value, room_temperature_start keeps its default of
      // 0.
      std::int32_t head[2] = {1, 0};
      std::span<std::int32_t> h(head, static_cast<std::size_t>(rev::weld_head_values(v)));
      std::int32_t n = 0;
      if (!r.read(h) || !r.read(n) || !r.count(n)) return false;
      if (n > ws.max_movements) return r.ok = false;
      // The programme number is clamped into 1..P, with P taken as at least 1. For example, 7 with
      // P = 3 gives 3, and 0 gives 1.
      ws.weld_program(w) = std::clamp(head[0], 1, std::max(P, 1));
      ws.room_temperature_start(w) = head[1];
      ws.movement_count(w) = n;
      for (int m = 1; m <= n; ++m)
        if (!read_movement(r, c, w, m, rev::movement_values(v), rev::moved_items(v, O, T))) return false;
      // Each weld is followed by single_values reals that are dropped.
      for (int i = 1; i <= s.single_values; ++i)
        if (!r.read(Discard<float>{1})) return false;
    }
    for (int p = 1; p <= P; ++p) {
      // Per programme: time unit, pulse count and machine number, then an optional machine-type
      // value that is dropped. The order of the calls below follows the order of the records in
      // the file.
      if (!r.read(c.programs.time_unit(p), c.programs.pulse_count(p), c.programs.machine_number(p))) return false;
      if (rev::above(v, rev::machine_type_line) && !r.read(Discard<std::int32_t>{1})) return false;
      if (!read_tool_steps(r, c, s, p) || !read_profiles(r, s, p) || !read_programme_line(r, c, p) ||
          !read_pulses(r, c, p, false) || !read_closing(r, c, p))
        return false;
    }
    return true;
  }
  // Old layout: one block per weld, each stored into programme 1.
  if (P < 1) return W < 1;
  for (int w = 1; w <= W; ++w) {
    // Each old weld block overwrites programme 1, so the last weld's values are the ones that
    // remain.
    c.programs.time_unit(1) = s.old_programme;
    // Old blocks carry no pulse count, so read_pulses reads every pulse slot.
    c.programs.pulse_count(1) = c.pulses.max_pulses;
    if (rev::above(v, rev::step_counts) && !read_tool_steps(r, c, s, 1)) return false;
    if (!read_profiles(r, s, 1)) return false;
    if (rev::above(v, rev::old_movement_counts)) {
      std::int32_t n = 0;
      if (!r.read(n) || !r.count(n)) return false;
      if (n > ws.max_movements) return r.ok = false;
      ws.movement_count(w) = n;
      for (int m = 1; m <= n; ++m)
        if (!read_movement(r, c, w, m, 3, O + T)) return false;
    } else {
      // Oldest layout: the movement count comes from group 10, all movement reals come before all
      // flag lists, and the second real of each movement is dropped.
      const int n = s.old_movements;
      if (!r.count(n)) return false;
      if (n > ws.max_movements) return r.ok = false;
      for (int m = 1; m <= n; ++m) {
        core::MovementTable& mv = c.movements;
        if (!r.read(mv.movement_time(w, m), Discard<float>{1}, mv.movement_parameters(w, m, 1),
                    mv.movement_parameters(w, m, 2), mv.movement_parameters(w, m, 3)))
          return false;
      }
      for (int m = 1; m <= n; ++m) {
        std::vector<std::int32_t> list(static_cast<std::size_t>(O + T));
        if (!r.read(list)) return false;
        for (int i = 1; i <= O + T; ++i)
          c.movements.moved_object_flags(w, m, i) = list[static_cast<std::size_t>(i - 1)];
      }
    }
    for (int i = 1; i <= s.single_values; ++i)
      if (!r.read(Discard<float>{1})) return false;
    if (!read_programme_line(r, c, 1) || !read_pulses(r, c, 1, true)) return false;
    if (rev::above(v, rev::process_counts)) {
      if (!read_closing(r, c, 1)) return false;
    } else {
      core::WeldProgramTable& g = c.programs;
      // Before process_counts the fourth value is an integer that is dropped, and no idle time is
      // read.
      if (!r.read(g.squeeze_time(1), g.weld_time(1), g.hold_time(1), Discard<std::int32_t>{1}, g.off_time(1)))
        return false;
    }
  }
  return true;
}

// Group 19: the material blocks, read and dropped.
bool skip_material_blocks(Reader& r, const Scratch& s) {
  if (!r.count(s.material_blocks)) return false;
  for (int b = 1; b <= s.material_blocks; ++b) {
    if (!r.read(Discard<float>{4})) return false;
    // Nine tables per block; the ninth has five reals per row and the others have two.
    for (int t = 1; t <= 9; ++t) {
      std::int32_t n = 0;
      if (!r.read(n) || !r.count(n)) return false;
      for (int i = 1; i <= n; ++i)
        if (!r.read(Discard<std::int32_t>{1}, Discard<float>{t == 9 ? 5 : 2})) return false;
    }
    if (rev::above(s.revision, rev::material_constants))
      if (!r.read(Discard<float>{3}) || !r.read(Discard<float>{4}) || !r.read(Discard<float>{3}) ||
          !r.read(Discard<float>{7}))
        return false;
  }
  return true;
}

// Group 20: the derived limits, the contact values and the tabulated material data, in the layout
// the writer gives them; all dropped.
bool skip_material_data(Reader& r, const Scratch& s, int objects) {
  // Only as many limit lines as both objects and material blocks allow; each line's real count
  // depends on the revision.
  const int limits = std::min(objects, s.material_blocks);
  for (int i = 1; i <= limits; ++i)
    if (!r.read(Discard<std::int32_t>{1}, Discard<float>{rev::limit_line_reals(s.revision)})) return false;
  // Contact lines are present only when code_h is 3, one per material block.
  if (s.code_h == 3)
    for (int i = 1; i <= s.material_blocks; ++i)
      if (!r.read(Discard<std::int32_t>{1}, Discard<float>{6})) return false;
  if (s.tabulated > 0) {
    if (!r.count(s.tabulated)) return false;
    // Tabulated data starts with one integer per object, then each file's curves and their points.
    for (int i = 1; i <= objects; ++i)
      if (!r.read(Discard<std::int32_t>{1})) return false;
    for (int f = 1; f <= s.tabulated; ++f) {
      std::int32_t curves = 0;
      if (!r.read(curves, Discard<std::int32_t>{1}) || !r.count(curves)) return false;
      for (int cv = 1; cv <= curves; ++cv) {
        std::int32_t points = 0;
        if (!r.read(points, Discard<float>{1}) || !r.count(points)) return false;
        for (int k = 1; k <= points; ++k)
          if (!r.read(Discard<std::int32_t>{1}, Discard<float>{2})) return false;
      }
    }
  }
  return true;
}

// Groups 1 to 30 into `c` (a copy of the case) and `s`.
bool read_groups(Reader& r, core::CaseData& c, Scratch& s, float preferred_test_duration) {
  core::SimulationParameters& sp = c.simulation;
  core::ObjectTable& o = c.objects;
  if (!r.read(s.revision)) return false;  // 1
  const float v = s.revision;
  // Defaults to 1 for revisions whose files have no group 2.
  c.simulation_type = 1;
  if (rev::above(v, rev::simulation_type) && !r.read(c.simulation_type)) return false;                        // 2
  if (!r.read()) return false;                                                                                // 3
  if (!r.read(s.case_mode, c.restart_step, Discard<std::int32_t>{1}, s.electrical, s.thermal)) return false;  // 4
  if (!r.read(s.value_b1, sp.processor_count, c.force_control)) return false;                                 // 5
  std::int32_t objects = 0;
  std::int32_t max_pulses = 0, pulse_points = 0;
  if (!r.read(s.table_1_rows, Discard<std::int32_t>{1}, objects, s.tools, max_pulses, s.profile_points,  // 6
              pulse_points, s.material_blocks, Discard<std::int32_t>{1}))
    return false;
  // The object count must match the case, because group 15 writes into the case's existing object
  // arrays. holds_objects confirms those arrays are large enough.
  if (objects != o.case_object_count || s.tools < 0 || s.tools > core::case_tool_slots || !r.extent(max_pulses) ||
      !r.extent(pulse_points) || !r.extent(s.profile_points) || !r.count(s.material_blocks) ||
      !r.count(s.table_1_rows) || !holds_objects(o, objects))
    return r.ok = false;
  const int O = objects, T = s.tools;
  // One slot per tool, so read_profiles can store programme 1's profile at index t - 1.
  s.profiles.assign(static_cast<std::size_t>(T), {});
  // The revision decides between 9 and 8 values for group 7, which differ only in how many
  // integers are dropped. Without group 7, default_contact becomes 1 and the Scratch defaults
  // stand.
  if (const int n = rev::model_option_values(v); n == 9) {  // 7
    if (!r.read(s.tabulated, Discard<std::int32_t>{2}, s.elastic, s.code_o, s.code_h, sp.default_contact, s.code_t,
                s.code_u))
      return false;
  } else if (n == 8) {
    if (!r.read(s.tabulated, Discard<std::int32_t>{1}, s.elastic, s.code_o, s.code_h, sp.default_contact, s.code_t,
                s.code_u))
      return false;
  } else {
    sp.default_contact = 1;
  }
  if (s.tabulated < 0) return r.ok = false;
  if (rev::above(v, rev::option_record) && !r.read(s.code_v, s.code_ab, s.option_scale)) return false;           // 8
  if (!r.read(sp.option_real[2], sp.option_real[3], sp.initial_temperature, sp.room_temperature)) return false;  // 9
  {
    std::int32_t ten[7] = {0, 0, 0, 0, 0, 0, 0};  // 10; up to 2.309 the old programme value is 0
    // The span covers only as many values as the revision gives; the rest keep 0.
    std::span<std::int32_t> g(ten, static_cast<std::size_t>(rev::sequence_count_values(v)));
    if (!r.read(g)) return false;
    c.connections.first_connected_tool = ten[0];
    c.connections.second_connected_tool = ten[1];
    s.old_movements = ten[2];
    s.single_values = ten[3];
    s.code_aa = ten[4];
    s.table_2_rows = ten[5];
    s.old_programme = ten[6];
    if (!r.extent(s.old_movements) || !r.count(s.single_values) || !r.count(s.table_2_rows)) return false;
  }
  if (const int n = rev::process_count_values(v); n > 0) {  // 11
    // The last entry defaults to 1, so max_tool_steps is 1 when fewer values are read; eleven[2]
    // is read but not kept.
    std::int32_t eleven[6] = {0, 0, 0, 0, 0, 1};
    std::span<std::int32_t> g(eleven, static_cast<std::size_t>(n));
    if (!r.read(g)) return false;
    sp.option_word_10 = eleven[0];
    c.welds.weld_count = eleven[1];
    c.programs.program_count = eleven[3];
    c.welds.max_movements = eleven[4];
    c.tool_steps.max_tool_steps = eleven[5];
    if (!r.read(c.welds.exclude_last_idle_time, sp.time_step_squeeze, sp.time_step_weld, sp.time_step_hold,  // 12
                sp.time_step_off, sp.time_step_idle))
      return false;
  } else {
    // Revisions without group 11 describe a single weld and programme. Squeeze, weld and hold
    // steps become 0.001, and off and idle steps become 0.01.
    sp.option_word_10 = 1;
    c.welds.weld_count = 1;
    c.programs.program_count = 1;
    c.welds.max_movements = std::max(s.old_movements, 1);
    c.welds.exclude_last_idle_time = 1;
    sp.time_step_squeeze = sp.time_step_weld = sp.time_step_hold = 0.001f;
    sp.time_step_off = sp.time_step_idle = 0.01f;
  }
  if (!r.count(c.welds.weld_count) || !r.extent(c.welds.max_movements) || !r.count(c.programs.program_count) ||
      !r.extent(c.tool_steps.max_tool_steps))
    return r.ok = false;
  // A 2 by rows array, columns being pairs, filled from group 13.
  make(c.pairs, {2, s.table_2_rows});  // 13
  c.pair_count = s.table_2_rows;
  for (int i = 1; i <= s.table_2_rows; ++i)
    if (!r.read(c.pairs(1, i), c.pairs(2, i))) return false;
  s.table_1.assign(static_cast<std::size_t>(s.table_1_rows), {});  // 14
  for (TableOneRow& row : s.table_1)
    if (!r.read(row.number, row.flags, row.value_1, row.value_2)) return false;

  // Sized for every object even when groups 15 to 19 are absent, because complete_case indexes it
  // for each object.
  s.interface_values.assign(static_cast<std::size_t>(O), 0.0f);
  // Objects, welds and material blocks appear only when case_mode is 0; otherwise the object and
  // weld data already in the case are kept.
  if (s.case_mode == 0) {
    if (!r.count(O)) return false;
    for (int i = 1; i <= O; ++i) {  // 15
      std::int32_t parent = 0;
      float& factor = s.interface_values[static_cast<std::size_t>(i - 1)];
      // A 10-value record adds the material number at the end.
      const bool numbered = rev::object_values(v) == 10;
      if (numbered ? !r.read(o.object_kind(i), Discard<std::int32_t>{1}, factor, o.squeeze_out_temperatures(1, i),
                             o.squeeze_out_temperatures(2, i), o.interface_objects(i, 1), o.interface_objects(i, 2),
                             parent, o.layer_thickness(i), o.material_number(i))
                   : !r.read(o.object_kind(i), Discard<std::int32_t>{1}, factor, o.squeeze_out_temperatures(1, i),
                             o.squeeze_out_temperatures(2, i), o.interface_objects(i, 1), o.interface_objects(i, 2),
                             parent, o.layer_thickness(i)))
        return false;
      // A factor that is NaN or beyond ±1.0e6 fails the read without clearing ok.
      if (!interface_factor_fits(factor)) return false;
      // A parent of 0 means the first interface object. For example, parent 0 with interface
      // objects (4, 6) gives 4.
      o.coating_parent(i) = parent == 0 ? o.interface_objects(i, 1) : parent;
    }
    // Group 16 has records only for objects after the first, and all of them are dropped.
    for (int i = 2; i <= O; ++i)  // 16
      if (!r.read(Discard<std::int32_t>{9}, Discard<float>{3})) return false;
    for (int pass = 0; pass < 2; ++pass)
      for (int i = 2; i <= O; ++i)
        if (!r.read(Discard<float>{9})) return false;
    if (rev::above(v, rev::cooling))  // 17
      for (int i = 1; i <= O; ++i)
        if (!r.read(o.cooling_kind(i), o.cooling_settings(1, i), o.cooling_settings(2, i), o.cooling_settings(3, i)))
          return false;

    // The weld and programme arrays, re-created for the counts just read.
    const int W = c.welds.weld_count, M = c.welds.max_movements, P = c.programs.program_count;
    const int S = c.tool_steps.max_tool_steps;
    // Limits the product of each array family's extents before any storage is made. For example, W
    // = 2, M = 3 and O = 4 gives 2 × 3 × 25 = 150 movement entries.
    if (!r.entries(std::int64_t{W} * std::max(M, 1) * (O + 10 + 11)) ||
        !r.entries(std::int64_t{P} * 9 * std::max(S, 1) * 4) ||
        !r.entries(std::int64_t{P} * std::max(max_pulses, 1) * (2 * std::max(pulse_points, 1) + 5)))
      return r.ok = false;
    c.pulses.max_pulses = max_pulses;
    c.pulses.pulse_point_capacity = pulse_points;
    make(c.welds.weld_program, {W}, 1);
    make(c.welds.room_temperature_start, {W});
    make(c.welds.movement_count, {W});
    make(c.movements.movement_time, {W, M});
    make(c.movements.movement_parameters, {W, M, 11});
    // The flag dimension has room for every object plus the fixed extra slots.
    make(c.movements.moved_object_flags, {W, M, O + core::movement_extra_slots});
    core::WeldProgramTable& g = c.programs;
    make(g.tool_control, {P, core::programme_tool_slots, 2});
    make(c.tool_steps.tool_steps, {P, core::programme_tool_slots, S, 4});
    for (auto* a : {&g.time_unit, &g.pulse_count, &g.machine_number, &g.electrical_input}) make(*a, {P});
    for (auto* a : {&g.frequency, &g.squeeze_time, &g.weld_time, &g.hold_time, &g.off_time, &g.idle_time})
      make(*a, {P});
    make(c.pulses.pulse_point_count, {P, max_pulses});
    for (auto* a : {&c.pulses.pulse_end_time, &c.pulses.cool_time, &c.pulses.conduction_angle, &c.pulses.rms_value})
      make(*a, {P, max_pulses});
    make(c.pulses.pulse_profile, {P, 2, pulse_points, max_pulses});
    // Groups 18 and 19 need the arrays just created, so they are read only after them.
    if (!read_welds(r, c, s) || !skip_material_blocks(r, s)) return false;  // 18, 19
  }
  // Group 20 is present whatever the case_mode.
  if (rev::above(v, rev::model_options) && !skip_material_data(r, s, O)) return false;  // 20
  if (rev::above(v, rev::problem_name))                                                 // 21
    if (!r.text(c.header.problem_name) || !r.text(c.header.note)) return false;
  if (rev::above(v, rev::programme_value_line)) {  // 22
    std::int32_t value = 0;
    if (!r.read(value)) return false;
    // Only older layouts store this value, into programme 1 when that programme exists.
    if (!rev::above(v, rev::programme_block) && c.programs.machine_number.exists() &&
        c.programs.machine_number.extent() >= 1)
      c.programs.machine_number(1) = value;
  }
  // Contact modes are reset first, so files without group 23 leave every object at 0.
  for (int i = 1; i <= O; ++i) o.contact_mode(i) = 0;  // 23
  if (rev::above(v, rev::contact_modes)) {
    if (!r.count(O)) return false;
    for (int i = 1; i <= O; ++i) {
      float mode = 0.0f;
      // Stored as reals and rounded. For example, 2.0 gives 2; NaN or an out-of-range value fails.
      if (!r.read(mode) || !rounds_to_int32(mode)) return false;
      o.contact_mode(i) = static_cast<std::int32_t>(std::lround(mode));
    }
  }
  core::ConnectionTables& cn = c.connections;
  std::int32_t tool_connections = 0;
  c.test_option = 1;
  c.damage_criterion = 1;
  if (const int n = rev::testing_values(v); n > 0) {  // 24
    std::int32_t option = 1, damage = 1;
    // The revision gives 6, 5 or 4 values; absent options keep their default of 1.
    bool read_ok =
        n == 6 ? r.read(c.include_strength_testing, tool_connections, c.test_duration, c.test_time_step, option, damage)
        : n == 5 ? r.read(c.include_strength_testing, tool_connections, c.test_duration, c.test_time_step, option)
                 : r.read(c.include_strength_testing, tool_connections, c.test_duration, c.test_time_step);
    // Each tool connection takes at least two lines: its velocities and its ten values.
    if (!read_ok || !r.count(tool_connections, 2)) return false;
    c.test_option = option;
    c.damage_criterion = damage;
    if (rev::above(v, rev::connection_codes) && !r.read(c.test_vector[0], c.test_vector[1], c.test_vector[2]))
      return false;  // 25
  } else {
    c.include_strength_testing = 0;
    c.test_vector = {1.0f, 0.0f, 0.0f};
    c.test_duration = 0.0f;
    c.test_time_step = 0.0f;
  }
  const int C = tool_connections;  // 26
  cn.tool_connection_count = C;
  // Connection arrays are at least one column wide even when there are no connections.
  make(cn.tool_connections, {10, std::max(C, 1)});
  make(cn.tool_connection_velocities, {3, std::max(C, 1)});
  make(cn.tool_connection_codes, {std::max(C, 1)});
  for (int i = 1; i <= C; ++i) {
    if (rev::above(v, rev::connection_codes) && !r.read(cn.tool_connection_codes(i))) return false;
    std::vector<float> ten(10);
    if (!r.read(cn.tool_connection_velocities(1, i), cn.tool_connection_velocities(2, i),
                cn.tool_connection_velocities(3, i)) ||
        !r.read(ten))
      return false;
    for (int j = 1; j <= 10; ++j) cn.tool_connections(j, i) = ten[static_cast<std::size_t>(j - 1)];
  }
  // A duration below 0.01 is replaced with the caller's preferred duration, whether it was read or
  // defaulted to 0.
  if (c.test_duration < 0.01f) c.test_duration = preferred_test_duration;
  std::int32_t existing = 0;  // 27
  c.existing_connection_word = 0;
  c.include_existing_connections = 0;
  if (rev::above(v, rev::existing_connections) &&
      (!r.read(c.existing_connection_word, c.include_existing_connections, Discard<std::int32_t>{1}, existing) ||
       !r.count(existing)))
    return false;
  cn.existing_connection_count = existing;  // 28
  // The type defaults to 1 for revisions that give no type per connection.
  make(cn.existing_connection_type, {std::max(existing, 1)}, 1);
  make(cn.existing_connections, {9, std::max(existing, 1)});
  if (existing < 1) {
    // With no existing connections, column 1 holds these defaults, with room temperature as the
    // ninth value.
    const float defaults[9] = {0, 0, 1, 0, 0, 0, 6, 1, sp.room_temperature};
    for (int j = 1; j <= 9; ++j) cn.existing_connections(j, 1) = defaults[j - 1];
  }
  for (int i = 1; i <= existing; ++i) {
    if (rev::above(v, rev::connection_types) && !r.read(cn.existing_connection_type(i))) return false;
    // Older revisions give 8 values; the resize fills the ninth with room temperature.
    std::vector<float> nine(rev::above(v, rev::connection_temperature) ? 9 : 8);
    if (!r.read(nine)) return false;
    nine.resize(9, sp.room_temperature);
    for (int j = 1; j <= 9; ++j) cn.existing_connections(j, i) = nine[static_cast<std::size_t>(j - 1)];
  }
  // One more entry than there are objects; the entries stay 0 unless the revision has group 29.
  make(o.object_groups, {O + 1});  // 29
  if (rev::above(v, rev::object_groups))
    for (int i = 1; i <= O + 1; ++i) {
      float g = 0.0f;
      if (!r.read(g) || !rounds_to_int32(g)) return false;
      o.object_groups(i) = static_cast<std::int32_t>(std::lround(g));
    }
  // Every tool slot starts insulated. Older revisions mark as connected only the two tools named
  // in group 10, when they lie within the slots.
  make(c.tool_electrical_connection, {core::case_tool_slots}, core::tool_insulated);  // 30
  if (rev::above(v, rev::tool_selection)) {
    for (int t = 1; t <= T; ++t)
      if (!r.read(c.tool_electrical_connection(t))) return false;
  } else {
    for (int t : {cn.first_connected_tool, cn.second_connected_tool})
      if (t >= 1 && t <= core::case_tool_slots) c.tool_electrical_connection(t) = core::tool_connected;
  }
  return r.ok;
}

// --- Completion --------------------------------------------------------------------------------------

// A value in a field of `width` with `decimals`, or wider when it needs more room.
std::string fixed(float x, int width, int decimals) {
  char buf[64];
  // The width is a minimum. For example, 3.14159 with width 9 and 2 decimals gives five spaces and
  // "3.14", while longer output is cut at 63 characters by the buffer.
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, static_cast<double>(x));
  return buf;
}

// Joins rows with ";" CR LF, leaving out whole rows that would pass the text's width.
std::string join_rows(const std::vector<std::string>& rows, bool& left_out) {
  std::string text;
  for (const std::string& row : rows) {
    // The 3 counts the ";\r\n" separator, which is added only after the first kept row.
    const std::size_t need = (text.empty() ? 0 : 3) + row.size();
    if (text.size() + need > table_width) {
      left_out = true;
      // A row that does not fit is skipped, but later shorter rows may still be kept.
      continue;
    }
    if (!text.empty()) text += ";\r\n";
    text += row;
  }
  return std::string(sysio::trim_right(text));
}

// Turns programme 1's profile points into tool steps for old revisions. A tool whose values are
// all below 1.0e-4 gets mechanical action 2 and no steps. Otherwise step 1 starts at the first
// non-zero point and later points open further steps. At the end, times go back to thousandths and
// ramp values (kind 1) are scaled by 0.001.
void convert_profiles(core::CaseData& c, const Scratch& s) {
  core::ToolStepTable& ts = c.tool_steps;
  const int P = c.programs.program_count;
  for (int t = 1; t <= s.tools; ++t) {
    const std::vector<ProfilePoint>& pts = s.profiles[static_cast<std::size_t>(t - 1)];
    const int n = static_cast<int>(pts.size());
    auto tau = [&](int i) { return pts[static_cast<std::size_t>(i - 1)].time; };
    auto kap = [&](int i) { return pts[static_cast<std::size_t>(i - 1)].kind; };
    auto y = [&](int i) { return pts[static_cast<std::size_t>(i - 1)].value; };
    bool any = false;
    for (int i = 1; i <= n; ++i) any = any || std::fabs(y(i)) >= 1.0e-4f;
    if (n < 1 || !any) {
      c.tool_mechanical_action(t) = 2;
      continue;
    }
    c.tool_mechanical_action(t) = 1;
    int S = 1;
    c.programs.tool_control(1, t, core::tool_control_step_count) = 1;
    if (ts.max_tool_steps < 1) {
      const int old = ts.max_tool_steps;
      ts.max_tool_steps = 1;
      // The step table is grown to at least one step before step 1 is written.
      core::resize_tool_step_table(1, old, P, ts);
    }
    auto step = [&](int st, int e) -> float& { return ts.tool_steps(1, t, st, e); };
    if (n == 1) {
      step(1, 1) = kap(1), step(1, 2) = 0.0f, step(1, 3) = 0.02f, step(1, 4) = y(1);
      continue;
    }
    step(1, 1) = kap(1);
    // A zero first value is skipped: step 1 then takes the second point's value and starts at that
    // point's time.
    const int j = std::fabs(y(1)) < 1.0e-4f ? 2 : 1;
    step(1, 2) = j == 2 ? tau(2) : 0.0f;
    step(1, 4) = y(j);
    int cur = 0;
    if (j == n) {
      step(1, 3) = 0.02f;
      cur = n;
    } else {
      cur = j + 1;
      // When the next point keeps the value, the gap becomes step 1's hold time. For example,
      // points at 0, 0.1 and 0.3 s with values 0, 5 and 5 give a start of 0.1, value 5 and hold
      // 0.2, written later as 100 and 200.
      step(1, 3) = std::fabs(y(cur) - y(j)) < 1.0e-4f ? tau(cur) - tau(j) : 0.0f;
    }
    // Adds a step for point `at`, growing the table when the count passes max_tool_steps. Its
    // start is the time since the previous point.
    auto open = [&](int at, float kind) {
      ++S;
      c.programs.tool_control(1, t, core::tool_control_step_count) = S;
      if (S > ts.max_tool_steps) {
        const int old = ts.max_tool_steps;
        ts.max_tool_steps = S;
        core::resize_tool_step_table(S, old, P, ts);
      }
      step(S, 1) = kind, step(S, 2) = tau(at) - tau(at - 1), step(S, 3) = 0.0f, step(S, 4) = y(at);
    };
    if (cur < n) {
      ++cur;
      open(cur, kap(cur));
      bool compare = true;
      // Alternation: after a step opens, an equal next value sets its hold and the point after
      // that opens a new step. An unequal value closes the step with no hold and opens a ramp of
      // kind 1.
      while (cur + 1 <= n) {
        ++cur;
        if (!compare) {
          open(cur, kap(cur));
          compare = true;
        } else if (std::fabs(y(cur) - step(S, 4)) < 1.0e-4f) {
          step(S, 3) = tau(cur) - tau(cur - 1);
          compare = false;
        } else {
          step(S, 3) = 0.0f;
          open(cur, 1.0f);
        }
      }
      // A step still waiting for a comparison gets a 0.02 s hold.
      if (compare) step(S, 3) = 0.02f;
    }
    for (int st = 1; st <= S; ++st) {
      // Negative times become 0; others go from seconds to thousandths.
      for (int e : {2, 3}) step(st, e) = step(st, e) < 0.0f ? 0.0f : step(st, e) * 1000.0f;
      if (std::lround(step(st, 1)) == 1) step(st, 4) *= 0.001f;
    }
    // The programme is marked mixed when any step's kind differs from step 1's kind.
    for (int st = 2; st <= S; ++st)
      if (std::lround(step(st, 1)) != std::lround(step(1, 1)))
        c.programs.tool_control(1, t, core::tool_control_mixed) = 1;
  }
}

// Fills the values that follow from the file rather than being in it. Rows left out of either
// table raise a single message. The interface factors kept in the Scratch become surface
// conditions. Old revisions get default material numbers. Tabulated data and Hill coefficients are
// reset for every object.
void complete_case(core::CaseData& c, const Scratch& s) {
  core::SimulationParameters& sp = c.simulation;
  // A restart step of 0 gives start mode 1; any other value gives 2.
  sp.start_mode = c.restart_step == 0 ? 1 : 2;
  // The option words from their places in the file (option word 10 was read as it stands).
  const std::int32_t option_values[] = {s.case_mode, s.code_h, s.code_o, s.code_t, s.code_u,
                                        s.code_v,    s.value_b1, s.code_ab, s.code_aa};
  // Word w takes option_values[w - 1], so the array's order is the word order.
  for (int word = 1; word <= 9; ++word) core::set_option_from_file(sp, word, option_values[word - 1]);
  sp.option_real[1] = s.option_scale * 1.0e-6f;
  sp.option_real[2] = 10.0f;
  sp.mechanical_model = 1;
  sp.electrical_model = s.electrical;
  sp.thermal_model = s.thermal;
  // Only an elastic value of 2 turns elastic loading on.
  sp.elastic_loading = s.elastic == 2 ? 1 : 0;

  bool left_out = false;
  c.simulation_table_1 = table_one_text(s.table_1, left_out);
  c.simulation_table_2 = table_two_text(c.pair_count, c.pairs, left_out);
  if (left_out) kit::message_box(kit::bb_ok, kit::bi_exclamation, table_rows_left_out_text, table_rows_left_out_title);

  // Tool steps are built from profiles only when the file predates profile steps and has tools and
  // a programme.
  if (s.revision < rev::profile_steps && s.tools >= 1 && c.programs.program_count >= 1) convert_profiles(c, s);
  const bool has_programme = c.programs.frequency.exists() && c.programs.frequency.extent() >= 1;
  // Machine kind 1 needs programme 1 with a frequency above 1.0e-4; otherwise it is 2.
  sp.machine_kind = has_programme && c.programs.frequency(1) > 1.0e-4f ? 1 : 2;

  core::ObjectTable& o = c.objects;
  const int O = o.case_object_count;
  // Objects with a negative kind get a code from their interface factor; all others get 250.
  for (int i = 1; i <= O; ++i)
    o.surface_condition(i) =
        o.object_kind(i) < 0 ? interface_code(s.interface_values[static_cast<std::size_t>(i - 1)]) : 250;
  if (!rev::above(s.revision, rev::material_number)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, old_material_text, old_material_title);
    for (int i = 1; i <= O; ++i)
      o.material_number(i) = o.object_kind(i) == core::object_kind_interface ? 0 : core::default_material_number;
  }
  for (int i = 1; i <= O; ++i) {
    o.uses_tabulated_data(i) = 0;
    o.tabulated_data_file(i).clear();
    // Hill coefficients 1, 1, 1, 3, 3, 3 for every object.
    const float hill[6] = {1, 1, 1, 3, 3, 3};
    for (int j = 1; j <= 6; ++j) o.hill_coefficients(j, i) = hill[j - 1];
  }
}

}  // namespace

// Rounded, not truncated: the factor written for a position lies a little below or above the exact
// value (position 250 is written as 0.999999642), and truncation would read it back one lower, so
// every save of an opened case would move the slider down a notch.
std::int32_t interface_code(float x) {
  // Two linear pieces meet at 1.0. For example, 0.1 gives 0, 0.46 gives 100, 1.0 gives 250 and
  // 10.0 gives 500.
  const float q = x < 1.0f ? (x - 0.1f) / 0.0036f : (x + 8.0f) / 0.036f;
  return static_cast<std::int32_t>(std::lround(q));
}

// Each row becomes its number, three 0/1 digits split from flags by thresholds 99, 9 and 0, and
// two 9-wide values with 2 decimals. For example, flags 101 gives "1 0 1".
std::string table_one_text(const std::vector<TableOneRow>& rows, bool& left_out) {
  std::vector<std::string> texts;
  for (const TableOneRow& r : rows) {
    std::string t = std::to_string(r.number);
    float word = r.flags;
    const char* digits[3];
    digits[0] = word > 99.0f ? (word -= 100.0f, "1") : "0";
    digits[1] = word > 9.0f ? (word -= 10.0f, "1") : "0";
    digits[2] = word > 0.0f ? "1" : "0";
    for (const char* d : digits) t += std::string(" ") + d;
    // Appended piece by piece: " " + fixed(...) trips a false -Wrestrict in GCC 12 at -O3.
    t += ' ';
    t += fixed(r.value_1, 9, 2);
    t += ' ';
    t += fixed(r.value_2, 9, 2);
    texts.push_back(std::move(t));
  }
  return join_rows(texts, left_out);
}

std::string table_two_text(std::int32_t pair_count, const core::OneBased<float, 2>& pairs, bool& left_out) {
  std::vector<std::string> texts;
  // Each pair becomes two 9-wide fields with 3 decimals.
  for (int i = 1; i <= pair_count; ++i) texts.push_back(fixed(pairs(1, i), 9, 3) + " " + fixed(pairs(2, i), 9, 3));
  return join_rows(texts, left_out);
}

// On any failure, failure_flag is set to 1 and c is left as it was; on success failure_flag is not
// written.
void read_input_file(const std::string& data_file, core::CaseData& c, float preferred_test_duration,
                     std::int32_t& failure_flag) {
  Reader r;
  if (!sysio::ListReader::open(std::string(sysio::trim_right(data_file)), r.in,
                               formats::input_data_file::max_read_bytes)
           .ok()) {
    failure_flag = 1;
    return;
  }
  // A final line without a newline still counts, so the total is the newline count plus one.
  r.lines = static_cast<std::int64_t>(std::count(r.in.text().begin(), r.in.text().end(), '\n')) + 1;
  // All groups are read into this copy, so a read that fails partway never changes c.
  core::CaseData work = c;
  Scratch s;
  if (!read_groups(r, work, s, preferred_test_duration)) {
    failure_flag = 1;
    return;
  }
  // Completion runs only after every group has been read, since it relies on the Scratch and the
  // re-created arrays.
  complete_case(work, s);
  c = std::move(work);
}

}  // namespace casefiles
