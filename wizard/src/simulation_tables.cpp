/*
 * Reads the case's simulation parameter text into numbered rows and derives what a run needs from
 * the case: distinct materials with their Hill coefficients, distinct tabulated data files,
 * interface contact factors, and the mechanical profile of every programme and tool.
 * read_table_rows scans the text with a forward-only Cursor, six fields per row, and reports the
 * first bad field as a TableDamage that table_damage_text turns into a message.
 * parse_simulation_tables builds everything into a local table. Only when no damage is found does
 * it move that table into out and write the file list and the weld times back into the case; on
 * damage, neither out nor the case is changed.
 */
#include "wizard/simulation_tables.hpp"

#include <algorithm>

#include "core/option_words.hpp"
#include "sysio/fields.hpp"

namespace wizard {

namespace {

using Row = core::SimulationTables::Row;
using Point = core::SimulationTables::ProfilePoint;

// Only space, CR and LF separate fields; a tab stays part of a field.
bool is_blank(char ch) { return ch == ' ' || ch == '\r' || ch == '\n'; }

// One pass over the text, each field scanned once: the cursor only moves forward.
struct Cursor {
  const std::string& text;
  std::size_t at = 0;

  void skip_blanks() {
    while (at < text.size() && is_blank(text[at])) ++at;
  }
  // Blanks are skipped first, so trailing blanks count as the end of the text.
  bool done() {
    skip_blanks();
    return at >= text.size();
  }
  // The next field: up to a blank (and, for the last field of a row, a ";"); the closing character
  // is consumed. A last field closed by a blank also takes a ";" that follows after blanks.
  std::string field(bool last) {
    skip_blanks();
    // For the last field, "6.0;" stops at the ";". In "6.0 ;" the blank closes the field, and the
    // ";" that follows is consumed as well.
    const std::size_t start = at;
    while (at < text.size() && !is_blank(text[at]) && !(last && text[at] == ';')) ++at;
    std::string f = text.substr(start, at - start);
    // The closing blank or ";" is consumed; at the end of the text nothing is.
    if (at < text.size()) ++at;
    if (last && at > 0 && is_blank(text[at - 1])) {
      std::size_t look = at;
      while (look < text.size() && is_blank(text[look])) ++look;
      if (look < text.size() && text[look] == ';') at = look + 1;
    }
    return f;
  }
};

bool whole_integer(const std::string& f, std::int32_t& v) {
  // An empty field is refused before parsing; any status other than Ok refuses it too.
  return !f.empty() && sysio::parse_int_token(f, v) == sysio::ReadStatus::Ok;
}

bool whole_real(const std::string& f, float& v) {
  return !f.empty() && sysio::parse_real_token(f, v) == sysio::ReadStatus::Ok;
}

// Element (i, j) of a 2-D array when it holds it, else `fallback`.
template <class A, class T>
T value_or(const A& a, int i, int j, T fallback) {
  return a.exists() && a.extent(1) >= i && a.extent(2) >= j ? a(i, j) : fallback;
}

// The mechanical profile of programme p and tool t: by the tool's mechanical action.
std::vector<Point> tool_profile(const core::CaseData& c, int p, int t) {
  const int action =
      c.tool_mechanical_action.exists() && c.tool_mechanical_action.extent() >= t ? c.tool_mechanical_action(t) : 0;
  // A stationary tool gets a single point of kind 2 and a free tool one of kind 3. Only a moving
  // tool gets a step list, and any other action gives an empty list (start kind 0).
  if (action == core::tool_stationary) return {{0.0f, 2.0f, 0.0f}};
  if (action == core::tool_free) return {{0.0f, 3.0f, 0.0f}};
  if (action != core::tool_moving) return {};
  const core::OneBased<float, 4>& ts = c.tool_steps.tool_steps;
  const bool table = ts.exists() && ts.extent(1) >= p && ts.extent(2) >= t;
  const core::OneBased<std::int32_t, 3>& control = c.programs.tool_control;
  int n = control.exists() && control.extent(1) >= p && control.extent(2) >= t
              ? control(p, t, core::tool_control_step_count)
              : 0;
  // No more steps than the step table holds.
  n = std::clamp(n, 0, table ? ts.extent(3) : 0);
  auto value = [&](int s, int v) { return table && ts.extent(3) >= s ? ts(p, t, s, v) : 0.0f; };
  std::vector<Point> points;
  // The first point, at time 0, carries step 1's control mode and a target of 0.
  points.push_back({0.0f, value(1, core::tool_step::control_mode), 0.0f});
  float time = 0.0f;
  for (int s = 1; s <= n; ++s) {
    const float mode = value(s, core::tool_step::control_mode);
    const float slope = value(s, core::tool_step::slope_time);
    const float target = value(s, core::tool_step::step_target);
    points.push_back({time + slope, mode, target});
    // Times accumulate without any cut: steps with slope/duration 10/30 and 5/20 give points at 0,
    // 10, 40, 45 and 65.
    time = time + slope + value(s, core::tool_step::step_duration);
    points.push_back({time, mode, target});
  }
  return points;
}

std::int32_t start_kind(const std::vector<Point>& points) {
  // 0.1 is added before truncation, so a kind stored as 1.9999 reads as 2.
  return points.empty() ? 0 : static_cast<std::int32_t>(points.front().kind + 0.1f);
}

}  // namespace

std::string table_damage_text(const TableDamage& d) {
  return "The simulation parameter table of the case is damaged in row " + std::to_string(d.row) + " (field \"" +
         d.field + "\"). The data file was not written.";
}

std::optional<TableDamage> read_table_rows(const std::string& text, std::vector<Row>& rows) {
  // rows is cleared first, so a damaged text leaves the caller with no rows.
  rows.clear();
  if (text.size() > core::simulation_table_width)
    return TableDamage{0, "the text holds " + std::to_string(text.size()) + " characters"};
  std::vector<Row> found;
  Cursor cur{text};
  while (!cur.done()) {
    // Rows are numbered from 1 in reading order; row 0 in a damage means the text was too long.
    const int row = static_cast<int>(found.size()) + 1;
    std::int32_t ints[4] = {0, 0, 0, 0};
    float reals[2] = {0.0f, 0.0f};
    std::string code_fields;
    for (int k = 0; k < 6; ++k) {
      if (cur.done()) return TableDamage{row, ""};  // the row ends before its sixth field
      const std::string f = cur.field(k == 5);
      const bool ok = k < 4 ? whole_integer(f, ints[k]) : whole_real(f, reals[k - 4]);
      if (!ok) return TableDamage{row, f};
      // The three code fields are collected to name them in a damage message.
      if (k >= 1 && k <= 3) code_fields += (k > 1 ? " " : "") + f;
    }
    Row r;
    r.number = ints[0];
    // The code must fit the integer it is kept in.
    const double code = 100.0 * ints[1] + 10.0 * ints[2] + static_cast<double>(ints[3]);
    if (!(code >= -2147483648.0 && code <= 2147483647.0)) return TableDamage{row, code_fields};
    r.code = static_cast<std::int32_t>(code);
    r.value_1 = reals[0];
    r.value_2 = reals[1];
    found.push_back(r);
  }
  rows = std::move(found);
  return std::nullopt;
}

float interface_contact_factor(std::int32_t position) {
  const double v = position;
  // Piecewise linear and continuous: both branches give 1.0 at 250, 100 gives 0.46 and 300 gives
  // 2.8.
  const double x = position >= 250 ? static_cast<double>(0.036f) * v - static_cast<double>(8.0f)
                                   : static_cast<double>(0.0036f) * v + static_cast<double>(0.1f);
  return static_cast<float>(x);
}

float pulses_weld_time(const core::CaseData& c, int p) {
  const core::WeldProgramTable& pr = c.programs;
  const core::WeldPulseTable& pu = c.pulses;
  float sum = 0.0f;
  // Unlike the step 4 preview, the pulse count is not clamped; value_or reads pulses beyond the
  // arrays as 0.
  const int pulses = pr.pulse_count.exists() && pr.pulse_count.extent() >= p ? pr.pulse_count(p) : 0;
  for (int k = 1; k <= pulses; ++k) sum += value_or(pu.pulse_end_time, p, k, 0.0f) + value_or(pu.cool_time, p, k, 0.0f);
  return sum;
}

std::optional<TableDamage> parse_simulation_tables(core::CaseData& c, core::SimulationTables& out) {
  core::SimulationTables t;
  if (auto damage = read_table_rows(c.simulation_table_1, t.rows)) return damage;

  const core::SimulationParameters& sp = c.simulation;
  const core::ObjectTable& o = c.objects;
  const int O = o.case_object_count, T = c.tool_count, P = c.programs.program_count;

  // Each symmetry flag of 1 doubles the multiplicity; both set gives 4.
  t.symmetry_multiplicity = (o.symmetry_yz + 1) * (o.symmetry_zx + 1);
  t.contact_code = core::option_file_value(sp, 2);

  // Distinct materials, in the order of their first object, with that object's Hill coefficients.
  t.material_position.assign(static_cast<std::size_t>(std::max(O, 0)), 0);
  for (int i = 1; i <= O; ++i) {
    const std::int32_t m = o.material_number(i);
    if (m <= 0) continue;
    auto at = std::find(t.materials.begin(), t.materials.end(), m);
    if (at == t.materials.end()) {
      t.materials.push_back(m);
      std::array<float, 6> hill{};
      for (int j = 1; j <= 6; ++j) hill[static_cast<std::size_t>(j - 1)] = value_or(o.hill_coefficients, j, i, 0.0f);
      t.contact_values.push_back(hill);
      at = t.materials.end() - 1;
    }
    t.material_position[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(at - t.materials.begin()) + 1;
  }

  // Distinct tabulated data files of the objects that use one, compared without trailing blanks.
  std::vector<std::string> files;
  t.object_file.assign(static_cast<std::size_t>(std::max(O, 0)), 0);
  for (int i = 1; i <= O; ++i) {
    const bool uses =
        o.uses_tabulated_data.exists() && o.uses_tabulated_data.extent() >= i && o.uses_tabulated_data(i) != 0;
    if (!uses) continue;
    // Names are trimmed, so "a.dat " and "a.dat" are one file. An empty name also counts as a
    // file.
    const std::string name(sysio::trim_right(
        o.tabulated_data_file.exists() && o.tabulated_data_file.extent() >= i ? o.tabulated_data_file(i) : ""));
    auto at = std::find(files.begin(), files.end(), name);
    if (at == files.end()) {
      files.push_back(name);
      at = files.end() - 1;
    }
    t.object_file[static_cast<std::size_t>(i - 1)] = static_cast<std::int32_t>(at - files.begin()) + 1;
  }
  t.tabulated_file_count = static_cast<std::int32_t>(files.size());

  t.interface_factor.assign(static_cast<std::size_t>(std::max(O, 0)), 0.0f);
  // Only interface objects get a factor. A missing surface condition reads as 0, which gives 0.1.
  for (int i = 1; i <= O; ++i)
    if (o.object_kind(i) == core::object_kind_interface)
      t.interface_factor[static_cast<std::size_t>(i - 1)] = interface_contact_factor(
          o.surface_condition.exists() && o.surface_condition.extent() >= i ? o.surface_condition(i) : 0);

  // Mechanical profiles: per programme and tool; the per-tool lists hold programme 1's.
  if (T > 0) {
    // 2 * max + 1 is the most points tool_profile makes: one start point plus two per step.
    t.profile_length = 2 * c.tool_steps.max_tool_steps + 1;
    for (int p = 1; p <= P; ++p) {
      std::vector<std::int32_t> kinds;
      std::vector<std::vector<Point>> profiles;
      for (int tool = 1; tool <= T; ++tool) {
        profiles.push_back(tool_profile(c, p, tool));
        kinds.push_back(start_kind(profiles.back()));
      }
      t.program_profile_kind.push_back(std::move(kinds));
      t.program_profile_points.push_back(std::move(profiles));
    }
    // With no programmes, each tool gets kind 0 and an empty profile.
    if (P >= 1) {
      t.profile_kind = t.program_profile_kind.front();
      t.profile_points = t.program_profile_points.front();
    } else {
      t.profile_kind.assign(static_cast<std::size_t>(T), 0);
      t.profile_points.assign(static_cast<std::size_t>(T), {});
    }
  }

  // What goes back into the case: the tabulated files in file-number order and the weld times.
  c.tabulated_files = std::move(files);
  core::WeldProgramTable& pr = c.programs;
  // Weld times are rewritten for the programmes up to the weld_time array's extent.
  for (int p = 1; p <= P && pr.weld_time.exists() && pr.weld_time.extent() >= p; ++p)
    pr.weld_time(p) = pulses_weld_time(c, p);
  out = std::move(t);
  return std::nullopt;
}

}  // namespace wizard
