/*
 * Turns a Content value into the fixed-column text of the data file and writes it, and also reads
 * tabulated curve files and the one-line record that names the last data file. encode first
 * refuses texts that are too long. check_counts then proves that every count fits the arrays it
 * indexes. Only after that does write_records emit the numbered records through the shared layouts
 * into a TextBuffer, and the buffer's first field overflow becomes the error. write and
 * write_latest_file finish encoding before they touch the disk, so nothing is written when
 * encoding fails. set_derived_limits fills the per-material limit values that record 22 writes.
 */
#include "formats/input_data_file.hpp"

#include <algorithm>
#include <cmath>

#include "core/option_words.hpp"
#include "input_data_layouts.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::input_data_file {

namespace {

using sysio::Format;

using Layouts = detail::InputDataLayouts;
// Every call returns the same layouts, parsed once by input_data_layouts, so no format is parsed
// again for each record.
const Layouts& L() { return detail::input_data_layouts(); }

// Whether a 1-based array holds entries up to `n` in dimension `d`.
template <class A>
bool holds(const A& a, int d, int n) {
  // A count of zero or less needs no array at all, so an absent array passes. Otherwise the array
  // must exist and its extent in dimension d must reach n; an extent of 5 holds n = 5 but not n =
  // 6.
  return n <= 0 || (a.exists() && a.extent(d) >= n);
}

// Counts checked against the arrays they index, so that a bad count is refused instead of read
// past an array.
Outcome check_counts(const Content& c) {
  const core::CaseData& k = c.case_data;
  const core::ObjectTable& o = k.objects;
  // Short names for the counts that this function and write_records loop over: objects, tools,
  // programmes, welds, tool connections and existing connections.
  const int O = o.case_object_count, T = k.tool_count, P = k.programs.program_count, W = k.welds.weld_count;
  const int C = k.connections.tool_connection_count, X = k.connections.existing_connection_count;
  auto bad = [](const char* what) { return failed(Status::damaged, std::string("inconsistent case: ") + what); };
  // The tool count is also bounded above by core::case_tool_slots; every other count only has to
  // be non-negative.
  if (O < 0 || T < 0 || T > core::case_tool_slots || P < 0 || W < 0 || C < 0 || X < 0 || k.pair_count < 0)
    return bad("negative count or more than 9 tools");
  // Record 34 writes object_groups up to O + 1, one past the object count, so that array is
  // checked against O + 1.
  if (!holds(o.object_kind, 1, O) || !holds(o.material_number, 1, O) || !holds(o.squeeze_out_temperatures, 2, O) ||
      !holds(o.interface_objects, 1, O) || !holds(o.coating_parent, 1, O) || !holds(o.layer_thickness, 1, O) ||
      !holds(o.cooling_kind, 1, O) || !holds(o.cooling_settings, 2, O) || !holds(o.contact_mode, 1, O) ||
      !holds(o.object_groups, 1, O + 1))
    return bad("object arrays shorter than the object count");
  const core::SimulationTables& t = c.tables;
  // These derived lists are vectors indexed from zero in records 15 and 23, so their size must
  // reach O. object_file is needed only when tabulated files exist.
  if (static_cast<int>(t.material_position.size()) < O || static_cast<int>(t.interface_factor.size()) < O ||
      (t.tabulated_file_count > 0 && static_cast<int>(t.object_file.size()) < O))
    return bad("derived per-object lists shorter than the object count");
  // Record 22 writes one block per entry of c.materials but numbers the limits and contact rows by
  // the distinct materials, so the two lists must have equal length.
  if (c.materials.size() != t.materials.size()) return bad("material data do not match the distinct materials");
  // Contact code 3 is the only case in which a contact row is written for each material.
  if (t.contact_code == 3 && t.contact_values.size() < t.materials.size()) return bad("contact values missing");
  if (static_cast<int>(c.tabulated.size()) != t.tabulated_file_count) return bad("tabulated files do not match");
  if (T > 0 && (!holds(k.tool_mechanical_action, 1, T) || !holds(k.tool_electrical_connection, 1, T)))
    return bad("tool slots");
  // profile_kind gives the kind for any tool that has no per-programme profile in record 21.
  if (T > 0 && static_cast<int>(t.profile_kind.size()) < T) return bad("tool profiles missing");
  // machine_types is a zero-based vector, read once for each programme.
  if (static_cast<int>(c.machine_types.size()) < P) return bad("machine types missing");
  const core::WeldProgramTable& p = k.programs;
  if (!holds(p.time_unit, 1, P) || !holds(p.pulse_count, 1, P) || !holds(p.machine_number, 1, P) ||
      !holds(p.electrical_input, 1, P) || !holds(p.frequency, 1, P) || !holds(p.idle_time, 1, P) ||
      !holds(p.squeeze_time, 1, P) || !holds(p.weld_time, 1, P) || !holds(p.hold_time, 1, P) ||
      !holds(p.off_time, 1, P))
    return bad("programme arrays shorter than the programme count");
  // Record 21 loops over exactly these counts, so for each programme every pulse's point count and
  // every tool's step count must fit the pulse and step arrays.
  for (int q = 1; q <= P; ++q) {
    const int pulses = p.pulse_count(q);
    // pulse_point_count is indexed (q, u), so its second extent is checked against the pulses and
    // its first against the programmes.
    if (pulses < 0 || pulses > k.pulses.max_pulses || !holds(k.pulses.pulse_point_count, 2, pulses) ||
        !holds(k.pulses.pulse_point_count, 1, P))
      return bad("pulse count");
    for (int u = 1; u <= pulses; ++u) {
      const int points = k.pulses.pulse_point_count(q, u);
      if (points < 0 || !holds(k.pulses.pulse_profile, 3, points)) return bad("pulse point count");
    }
    for (int tool = 1; tool <= T; ++tool) {
      if (!holds(p.tool_control, 1, P)) return bad("tool control");
      const int steps = p.tool_control(q, tool, core::tool_control_step_count);
      if (steps < 0 || !holds(k.tool_steps.tool_steps, 3, steps)) return bad("mechanical step count");
    }
  }
  const core::WeldSequence& w = k.welds;
  if (!holds(w.weld_program, 1, W) || !holds(w.room_temperature_start, 1, W) || !holds(w.movement_count, 1, W))
    return bad("weld arrays shorter than the weld count");
  // For each weld, the movement count must fit the time, parameter and flag arrays. The flags must
  // also hold O + T + 1 entries, which is the number record 20 writes per movement.
  for (int i = 1; i <= W; ++i) {
    const int n = w.movement_count(i);
    if (n < 0 || !holds(k.movements.movement_time, 2, n) || !holds(k.movements.movement_time, 1, W) ||
        !holds(k.movements.movement_parameters, 2, n) || !holds(k.movements.moved_object_flags, 2, n) ||
        !holds(k.movements.moved_object_flags, 3, O + T + 1))
      return bad("movement count");
  }
  // Record 13 reads pairs as pairs(1, i) and pairs(2, i), so its second extent must reach
  // pair_count.
  if (!holds(k.pairs, 2, k.pair_count)) return bad("pair list");
  const core::ConnectionTables& cn = k.connections;
  if (!holds(cn.tool_connection_codes, 1, C) || !holds(cn.tool_connection_velocities, 2, C) ||
      !holds(cn.tool_connections, 2, C) || !holds(cn.existing_connection_type, 1, X) ||
      !holds(cn.existing_connections, 2, X))
    return bad("connection arrays");
  // A material table longer than max_table_rows is reported as too_large, not as damaged.
  for (const Material& m : c.materials) {
    for (const auto& tab : m.pair_tables)
      if (tab.size() > static_cast<std::size_t>(max_table_rows)) return failed(Status::too_large, "material table");
    if (m.five_table.size() > static_cast<std::size_t>(max_table_rows))
      return failed(Status::too_large, "material table");
  }
  // An empty Outcome means success, as the !o tests in the callers show.
  return {};
}

// A text written as a 256-character field.
bool fits_text(const std::string& s) { return s.size() <= text_width && s.find_first_of("\r\n") == std::string::npos; }

// The record body, in file order.
void write_records(const Content& c, sysio::TextBuffer& b) {
  const Layouts& f = L();
  const core::CaseData& k = c.case_data;
  const core::ObjectTable& o = k.objects;
  const core::SimulationParameters& s = k.simulation;
  const core::SimulationTables& t = c.tables;
  const core::WeldProgramTable& p = k.programs;
  const core::WeldPulseTable& pu = k.pulses;
  const core::WeldSequence& w = k.welds;
  const core::MovementTable& mv = k.movements;
  const core::ConnectionTables& cn = k.connections;
  const int O = o.case_object_count, T = k.tool_count, P = p.program_count, W = w.weld_count;
  const int M = static_cast<int>(t.materials.size()), F = t.tabulated_file_count;
  const int C = cn.tool_connection_count, X = cn.existing_connection_count;
  auto opt = [&s](int word) { return core::option_file_value(s, word); };

  // longest starts at 1, so record 6 carries at least 1 even when there are no materials or only
  // empty tables. Otherwise it is the row count of the longest pair table or five-column table.
  int longest = 1;
  for (const Material& m : c.materials) {
    for (const auto& tab : m.pair_tables) longest = std::max(longest, static_cast<int>(tab.size()));
    longest = std::max(longest, static_cast<int>(m.five_table.size()));
  }
  int largest_curves = 0, largest_points = 0;
  for (const TabulatedFile& tf : c.tabulated) {
    largest_curves = std::max(largest_curves, static_cast<int>(tf.curves.size()));
    // largest_points uses each file's declared point count, not the actual length of its curves.
    largest_points = std::max(largest_points, tf.declared_points);
  }

  // The revision field is always written as 4.0.
  b.write(f.revision, 4.0f);                                                                         // 1
  b.write(f.i3, k.simulation_type);                                                                  // 2
  b.write(f.text, c.path);                                                                           // 3
  b.write(f.r4, opt(1), k.restart_step, 0, s.electrical_model, s.thermal_model);  // 4
  b.write(f.r5, opt(7), s.processor_count, k.force_control);                      // 5
  b.write(f.nine_i4, static_cast<int>(t.rows.size()), t.symmetry_multiplicity, O, T, pu.max_pulses,  // 6
          t.profile_length, pu.pulse_point_capacity, M, longest);
  b.write(f.nine_i4, F, largest_curves, largest_points, s.elastic_loading + 1, opt(3), t.contact_code,  // 7
          s.default_contact, opt(4), opt(5));
  // option_real[1] is written scaled by one million, so 0.000002 is written as 2.
  b.write(f.r8, opt(6), opt(8), s.option_real[1] * 1000000.0f);                                        // 8
  b.write(f.e16_4, s.option_real[2], s.option_real[3], s.initial_temperature, s.room_temperature);      // 9
  b.write(f.r10, cn.first_connected_tool, cn.second_connected_tool, 0, 0, opt(9), k.pair_count, 1);  // 10
  b.write(f.six_i5, opt(10), W, 1, P, w.max_movements, k.tool_steps.max_tool_steps);                // 11
  b.write(f.r12, w.exclude_last_idle_time, s.time_step_squeeze, s.time_step_weld, s.time_step_hold,     // 12
          s.time_step_off, s.time_step_idle);
  for (int i = 1; i <= k.pair_count; ++i) b.write(f.pair, k.pairs(1, i), k.pairs(2, i));  // 13
  for (const core::SimulationTables::Row& r : t.rows)                                     // 14
    b.write(f.r14, r.number, static_cast<float>(r.code), r.value_1, r.value_2);
  for (int i = 1; i <= O; ++i)  // 15
    b.write(f.r15, o.object_kind(i), t.material_position[i - 1], t.interface_factor[i - 1],
            o.squeeze_out_temperatures(1, i), o.squeeze_out_temperatures(2, i), o.interface_objects(i, 1),
            o.interface_objects(i, 2), o.coating_parent(i), o.layer_thickness(i), o.material_number(i));
  // For O objects, O - 1 all-zero records follow; none are written when O is 0 or 1.
  for (int i = 2; i <= O; ++i) b.write(f.r16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f);  // 16
  const std::vector<float> nine_zeros(9, 0.0f);
  // Two blocks, each of O - 1 rows of nine zeros.
  for (int pass = 0; pass < 2; ++pass)  // 17, 18
    for (int i = 2; i <= O; ++i) b.write(f.e16_9, nine_zeros);
  for (int i = 1; i <= O; ++i)  // 19
    b.write(f.r19, o.cooling_kind(i), o.cooling_settings(1, i), o.cooling_settings(2, i), o.cooling_settings(3, i));

  // 20: the welds with their movements.
  const Format flags = Format::with_repeat("(1X,#(1X,I2))", std::max(O + T, 1));
  for (int i = 1; i <= W; ++i) {
    b.write(f.two_i5, w.weld_program(i), w.room_temperature_start(i));
    const int n = w.movement_count(i);
    b.write(f.i5, n);
    for (int m = 1; m <= n; ++m) {
      // Twelve values per movement, the time followed by eleven parameters, to fill the twelve
      // fields of e16_12.
      std::vector<float> values{mv.movement_time(i, m)};
      for (int v = 1; v <= 11; ++v) values.push_back(mv.movement_parameters(i, m, v));
      b.write(f.e16_12, values);
      std::vector<int> moved;
      for (int j = 1; j <= O + T + 1; ++j) moved.push_back(mv.moved_object_flags(i, m, j));
      if (O + T == 0) {  // no object or tool: an empty record, then the continuation line alone
        b.write_text("");
        b.write(f.moved_last, moved[0]);
      } else {
        b.write(flags, moved);
      }
    }
  }

  // 21: the programmes.
  for (int q = 1; q <= P; ++q) {
    b.write(f.three_i5, p.time_unit(q), p.pulse_count(q), p.machine_number(q));
    // q runs from 1, while machine_types is zero-based.
    b.write(f.i5, c.machine_types[q - 1]);
    for (int tool = 1; tool <= T; ++tool) {
      const int steps = p.tool_control(q, tool, core::tool_control_step_count);
      b.write(f.three_i5, k.tool_mechanical_action(tool), steps, p.tool_control(q, tool, core::tool_control_mixed));
      for (int st = 1; st <= steps; ++st)
        b.write(f.d18_4, k.tool_steps.tool_steps(q, tool, st, 1), k.tool_steps.tool_steps(q, tool, st, 2),
                k.tool_steps.tool_steps(q, tool, st, 3), k.tool_steps.tool_steps(q, tool, st, 4));
    }
    for (int tool = 1; tool <= T; ++tool) {
      // A tool past the end of profile_points uses this empty list and so writes a head with zero
      // points.
      static const std::vector<core::SimulationTables::ProfilePoint> none;
      const auto& points =
          static_cast<std::size_t>(tool) <= t.profile_points.size() ? t.profile_points[tool - 1] : none;
      // Each programme's own profile when the tables carry one per programme.
      const std::size_t pi = static_cast<std::size_t>(q - 1), ti = static_cast<std::size_t>(tool - 1);
      // own requires both a point list and a kind for this programme and tool. Otherwise the
      // shared list and profile_kind[tool - 1] are written, and check_counts has already sized
      // profile_kind to at least T.
      const bool own = pi < t.program_profile_points.size() && ti < t.program_profile_points[pi].size() &&
                       pi < t.program_profile_kind.size() && ti < t.program_profile_kind[pi].size();
      const auto& shown_points = own ? t.program_profile_points[pi][ti] : points;
      const std::int32_t kind = own ? t.program_profile_kind[pi][ti] : t.profile_kind[tool - 1];
      b.write(f.profile_head, kind, static_cast<int>(shown_points.size()), 0.0f);
      int j = 0;
      for (const auto& pt : shown_points) {
        // b is scaled only when the kind rounds to 1. Kind 1.0 with b = 0.25 writes 250, while
        // kind 2.0 leaves 0.25.
        const float value_b = std::lround(pt.kind) == 1 ? pt.b * 1000.0f : pt.b;
        b.write(f.profile_point, ++j, pt.a, pt.kind, value_b);
      }
    }
    b.write(f.electrical, p.electrical_input(q), 0.0f, p.frequency(q), s.option_real[4]);
    // Each pulse writes its head, then its points, with each point's value scaled by 1000.
    for (int u = 1; u <= p.pulse_count(q); ++u) {
      const int points = pu.pulse_point_count(q, u);
      b.write(f.pulse, points, pu.pulse_end_time(q, u), pu.cool_time(q, u), pu.conduction_angle(q, u),
              pu.rms_value(q, u));
      for (int j = 1; j <= points; ++j)
        b.write(f.point, j, pu.pulse_profile(q, core::pulse_profile_time, j, u),
                pu.pulse_profile(q, core::pulse_profile_value, j, u) * 1000.0f);
    }
    b.write(f.e16_5, p.squeeze_time(q), p.weld_time(q), p.hold_time(q), p.off_time(q), p.idle_time(q));
  }

  // 22: the materials, then their derived limits, then the contact values.
  for (const Material& m : c.materials) {
    b.write(f.e16_4, m.group_a);
    for (const auto& tab : m.pair_tables) {
      b.write(f.i5, static_cast<int>(tab.size()));
      int j = 0;
      for (const auto& xy : tab) b.write(f.point, ++j, xy[0], xy[1]);
    }
    b.write(f.i5, static_cast<int>(m.five_table.size()));
    int j = 0;
    for (const auto& row : m.five_table) b.write(f.row_six, ++j, row);
    b.write(f.e16_3, m.group_b);
    b.write(f.e16_4, m.group_c);
    b.write(f.e16_3, m.group_d);
    b.write(f.e16_7, m.group_e);
  }
  // Limits are numbered from 1 and taken from c.materials, which check_counts made the same length
  // as t.materials.
  for (int i = 1; i <= M; ++i) {
    const Material& m = c.materials[i - 1];
    b.write(f.limits, i, m.estimate, m.limit, m.rate, m.exponent);
  }
  if (t.contact_code == 3)
    for (int i = 1; i <= M; ++i) b.write(f.row_six, i, t.contact_values[i - 1]);

  // 23, 24: the tabulated material data.
  if (F >= 1) {
    // One file number is written per object. This happens only when F >= 1, the case in which
    // check_counts required object_file to reach O.
    for (int i = 1; i <= O; ++i) b.write(f.i5, t.object_file[i - 1]);
    for (const TabulatedFile& tf : c.tabulated) {
      // Each file starts with its curve count followed by a constant 1.
      b.write(f.two_i5, static_cast<int>(tf.curves.size()), 1);
      for (const TabulatedCurve& cv : tf.curves) {
        // The curve head reuses the point layout, with the point count in the integer field and
        // the curve parameter as its first real.
        b.write(f.point, static_cast<int>(cv.points.size()), cv.parameter);
        int j = 0;
        for (const auto& xy : cv.points) b.write(f.point, ++j, xy[0], xy[1]);
      }
    }
  }

  // trim_left here matches encode, which checked these same trimmed texts against the field width.
  b.write(f.text, std::string(sysio::trim_left(k.header.problem_name)));                           // 25
  b.write(f.text, std::string(sysio::trim_left(k.header.note)));                                   // 26
  b.write(f.i5, 1);                                                                                // 27
  for (int i = 1; i <= O; ++i) b.write(f.i5, o.contact_mode(i));                                   // 28
  b.write(f.r29, k.include_strength_testing, C, k.test_duration, k.test_time_step, k.test_option,  // 29
          k.damage_criterion);
  b.write(f.e16_3, k.test_vector);  // 30
  for (int i = 1; i <= C; ++i) {    // 31
    b.write(f.i3, cn.tool_connection_codes(i));
    b.write(f.e16_3, cn.tool_connection_velocities(1, i), cn.tool_connection_velocities(2, i),
            cn.tool_connection_velocities(3, i));
    std::vector<float> faces;
    for (int v = 1; v <= 10; ++v) faces.push_back(cn.tool_connections(v, i));
    b.write(f.e16_10, faces);
  }
  b.write(f.r32, k.existing_connection_word, k.include_existing_connections, 1, X);  // 32
  for (int i = 1; i <= X; ++i) {                                                     // 33
    b.write(f.i3, cn.existing_connection_type(i));
    std::vector<float> values;
    for (int v = 1; v <= 9; ++v) values.push_back(cn.existing_connections(v, i));
    b.write(f.e16_9, values);
  }
  // O + 1 group entries, the length check_counts required.
  for (int i = 1; i <= O + 1; ++i) b.write(f.i5, o.object_groups(i));                       // 34
  for (int tool = 1; tool <= T; ++tool) b.write(f.i5, k.tool_electrical_connection(tool));  // 35
}

}  // namespace

// Rates under 0.1 become 1.0. The estimate is the larger of k(e0 + 0.002)^n and
// max(3·stress·(0.2/r)^exponent, lower_stress). The limit keeps given_upper unless that is below
// the estimate, in which case it becomes 1.2 times the estimate. For example, rate 0.05, stress
// 100 and exponent 0 give r = 1 and 300; with a smaller first term, lower_stress under 300 and
// given_upper 250, the estimate is 300 and the limit 360.
void set_derived_limits(const LimitSources& in, Material& m) {
  const double r = in.rate < 0.1 ? 1.0 : in.rate;
  const double s0 = in.k * std::pow(in.e0 + 0.002, in.n);
  const double s1 = std::max(3.0 * in.stress * std::pow(0.2 / r, in.exponent), in.lower_stress);
  const double s = std::max(s0, s1);
  const double l = in.given_upper < s ? 1.2 * s : in.given_upper;
  m.estimate = static_cast<float>(s);
  m.limit = static_cast<float>(l);
  m.rate = static_cast<float>(r);
  m.exponent = static_cast<float>(in.exponent);
}

// out is cleared first, so it stays empty after any refusal. The path is checked first and
// reported at record 3, where it is written; the header texts and the counts are checked next, all
// before anything is written.
Outcome encode(const Content& c, std::string& out) {
  out.clear();
  if (!fits_text(c.path)) return failed(Status::too_large, "the data file path is longer than 256 characters", 3);
  if (!fits_text(std::string(sysio::trim_left(c.case_data.header.problem_name))) ||
      !fits_text(std::string(sysio::trim_left(c.case_data.header.note))))
    return failed(Status::too_large, "the problem name or note is longer than 256 characters");
  if (Outcome o = check_counts(c); !o) return o;
  sysio::TextBuffer b;
  write_records(c, b);
  // Field overflow is known only after writing, so the first record that overflowed and its layout
  // are reported, and out stays empty.
  if (b.has_field_error())
    return failed(
        Status::too_large,
        "line " + std::to_string(b.error_record()) + ": a value does not fit its field " + b.error_descriptor(),
        b.error_record());
  out = b.release();
  return {};
}

// Encodes in full before calling write_file_atomically, so a refused Content writes nothing.
Outcome write(const std::filesystem::path& path, const Content& c) {
  std::string bytes;
  if (Outcome o = encode(c, bytes); !o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes));
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

// --- Tabulated material data files ---------------------------------------------------------------------

namespace {

constexpr std::int32_t max_count = 99999;  // counts are written in five-digit fields

// Tables of measured curves: far below this even at their largest.
constexpr std::int64_t max_table_file_bytes = std::int64_t{256} << 20;

// Reads the whole file, capped at max_table_file_bytes, and only then replaces in with a reader
// over that text.
Outcome open_list(const std::filesystem::path& path, sysio::ListReader& in) {
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, max_table_file_bytes); !o) return o;
  in = sysio::ListReader(std::move(text));
  return {};
}

// The first two list values are the curve count and the declared point count, and each must lie in
// 0..max_count; 100000, for example, is refused. curves and points change only on success.
Outcome read_counts(sysio::ListReader& in, std::int32_t& curves, std::int32_t& points) {
  std::int32_t n = 0, kmax = 0;
  sysio::ReadResult r = in.read(n, kmax);
  if (!r) return failed(Status::damaged, "the curve and point counts cannot be read", r.line);
  if (n < 0 || kmax < 0 || n > max_count || kmax > max_count)
    return failed(Status::damaged, "a count is negative or too large", r.line);
  curves = n;
  points = kmax;
  return {};
}

}  // namespace

// Reads only the two counts, not the curves.
Outcome read_tabulated_header(const std::filesystem::path& path, std::int32_t& curves, std::int32_t& points) {
  sysio::ListReader in;
  if (Outcome o = open_list(path, in); !o) return o;
  return read_counts(in, curves, points);
}

// Each curve's point count is checked against the caller's max_points, not against the count the
// file declares. The result is built in a local TabulatedFile and moved into out only after every
// curve has been read, so out is unchanged on failure.
Outcome read_tabulated(const std::filesystem::path& path, std::int32_t max_points, TabulatedFile& out) {
  sysio::ListReader in;
  if (Outcome o = open_list(path, in); !o) return o;
  TabulatedFile f;
  std::int32_t n = 0;
  if (Outcome o = read_counts(in, n, f.declared_points); !o) return o;
  // n is at most max_count, so this resize creates no more than 99999 curves.
  f.curves.resize(static_cast<std::size_t>(n));
  for (TabulatedCurve& cv : f.curves) {
    std::int32_t k = 0;
    sysio::ReadResult r = in.read(k, cv.parameter);
    if (!r) return failed(Status::damaged, "a curve's point count cannot be read", r.line);
    if (k < 0 || k > max_points) return failed(Status::damaged, "a curve has more points than declared", r.line);
    cv.points.resize(static_cast<std::size_t>(k));
    for (auto& xy : cv.points) {
      r = in.read(xy[0], xy[1]);
      if (!r) return failed(Status::damaged, "a point cannot be read", r.line);
    }
  }
  out = std::move(f);
  return {};
}

// --- The last-file record -------------------------------------------------------------------------------

Outcome encode_latest_file(const std::string& data_file, std::string& out) {
  // out is empty after a refusal, and an over-long path is reported at record 1.
  out.clear();
  if (!fits_text(data_file)) return failed(Status::too_large, "the path is longer than 256 characters", 1);
  sysio::TextBuffer b;
  b.write(L().text, data_file);
  out = b.release();
  return {};
}

Outcome write_latest_file(const std::filesystem::path& path, const std::string& data_file) {
  std::string bytes;
  if (Outcome o = encode_latest_file(data_file, bytes); !o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes));
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

// If the file, capped at 64 KiB, cannot be opened, or its first line cannot be read, the result is
// an empty string. Otherwise the first line's text is returned, read up to text_width characters.
std::string read_latest_file(const std::filesystem::path& path) {
  sysio::ListReader in;
  if (!sysio::ListReader::open(path, in, 64 << 10).ok()) return {};  // one path record
  sysio::TextLine line = in.line(text_width, 1);
  if (line.status != sysio::ReadStatus::Ok) return {};
  return line.text;
}

}  // namespace formats::input_data_file
