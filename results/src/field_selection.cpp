// The distribution commands of the Results menu and their nodal display values.
#include "results/field_selection.hpp"

#include <algorithm>

#include "core/volumes.hpp"

namespace results {

namespace {

using S = FieldSource;

// Each row ties a Results menu command number to the step array it displays, the component row
// read from that array (0 for arrays with one value per entry, 1 and up for vector and tensor
// arrays), the legend name, unit and code, and a temperature kind that is non-zero only in the two
// temperature rows. Lookups scan the rows in order, so a repeated command number would only ever
// reach its first row.
constexpr std::array<FieldCommand, 40> table{{
    {6638, "Cooling rate at 700C", S::cooling_rate, 0, "Cool. rate log(Cr7)", "[K/h]", 11, 0},
    {6639, "Cooling time (t8/5) from 800C to 500C", S::cooling_time, 0, "Cool. time t8/5", "[s]", 12, 0},
    {6640, "Austenization distribution", S::austenite, 0, "Austenite frac.", "[ ]", 13, 0},
    {6641, "Martensite distribution", S::martensite, 0, "Martensite frac.", "[ ]", 14, 0},
    {6642, "Bainaite distribution", S::bainite, 0, "Bainaite frac.", "[ ]", 15, 0},
    {6643, "Pearlite/Ferrite distribution", S::pearlite, 0, "Pearlite frac.", "[ ]", 16, 0},
    {6644, "Hardness distribution", S::hardness, 0, "Hardness", "[HV]", 17, 0},
    {40003, "Peak temperature distribution", S::peak_temperature, 0, "Peak temp.", "[C]", 1, 2},
    {40031, "X-Stress", S::stress, 1, "Stress X", "[MPa]", 7, 0},
    {40032, "Y-Stress", S::stress, 2, "Stress Y", "[MPa]", 7, 0},
    {40033, "Z-Stress", S::stress, 3, "Stress Z", "[MPa]", 7, 0},
    {40034, "XY-Stress", S::stress, 4, "Stress XY", "[MPa]", 7, 0},
    {40035, "YZ-Stress", S::stress, 5, "Stress YZ", "[MPa]", 7, 0},
    {40036, "ZX-Stress", S::stress, 6, "Stress ZX", "[MPa]", 7, 0},
    {40037, "Eff. Stress", S::stress, 7, "Stress Eff.", "[MPa]", 7, 0},
    {40038, "Avg. Stress", S::stress, 8, "Stress Avg.", "[MPa]", 7, 0},
    {40061, "X-Strain", S::strain, 1, "Strain X", "[ ]", 8, 0},
    {40062, "Y-Strain", S::strain, 2, "Strain Y", "[ ]", 8, 0},
    {40063, "Z-Strain", S::strain, 3, "Strain Z", "[ ]", 8, 0},
    {40064, "XY-Strain", S::strain, 4, "Strain XY", "[ ]", 8, 0},
    {40065, "YZ-Strain", S::strain, 5, "Strain YZ", "[ ]", 8, 0},
    {40066, "ZX-Strain", S::strain, 6, "Strain ZX", "[ ]", 8, 0},
    {40067, "Eff. Strain", S::strain, 7, "Strain Eff.", "[ ]", 8, 0},
    {40068, "Current density distribution", S::current_density, 0, "Current density", "[A/mm^2]", 5, 0},
    {40069, "Temperature distribution", S::temperature, 0, "Temperature", "[C]", 4, 1},
    {40070, "X-Velocity", S::velocity, 1, "Velocity X", "[mm/s]", 6, 0},
    {40071, "Y-Velocity", S::velocity, 2, "Velocity Y", "[mm/s]", 6, 0},
    {40072, "Z-Velocity", S::velocity, 3, "Velocity Z", "[mm/s]", 6, 0},
    {40073, "X-Force", S::force, 1, "Force X", "[N]", 10, 0},
    {40074, "Y-Force", S::force, 2, "Force Y", "[N]", 10, 0},
    {40075, "Z-Force", S::force, 3, "Force Z", "[N]", 10, 0},
    {40076, "X-Strain rate", S::strain_rate, 1, "Strain rate X", "[1/s]", 9, 0},
    {40077, "Y-Strain rate", S::strain_rate, 2, "Strain rate Y", "[1/s]", 9, 0},
    {40078, "Z-Strain rate", S::strain_rate, 3, "Strain rate Z", "[1/s]", 9, 0},
    {40079, "XY-Strain rate", S::strain_rate, 4, "Strain rate XY", "[1/s]", 9, 0},
    {40080, "YZ-Strain rate", S::strain_rate, 5, "Strain rate YZ", "[1/s]", 9, 0},
    {40081, "ZX-Strain rate", S::strain_rate, 6, "Strain rate ZX", "[1/s]", 9, 0},
    {40082, "Eff. Strain rate", S::strain_rate, 7, "Strain rate Eff.", "[1/s]", 9, 0},
    {40083, "Vol. Strain rate", S::strain_rate, 8, "Strain rate Vol.", "[1/s]", 9, 0},
    {40084, "Damage factor distribution", S::damage, 0, "Damage factor", "[ ]", 2, 0},
}};

// These are the sources a neutral file stores per element rather than per node;
// select_result_field turns only these into nodal values, and only for neutral files.
bool element_bound(S s) {
  return s == S::stress || s == S::strain || s == S::strain_rate || s == S::current_density || s == S::damage;
}

// Entry `entry` of row k of a components x entries array, or nothing when the array does not hold it.
bool component_at(const core::OneBased<float, 2>& a, int k, int entry, float& v) {
  // Indexes are one-based: for the X-Stress row k is 1, so entry 12 reads a(1, 12). A missing
  // array, k past the component rows or an entry past the last leaves v untouched and returns
  // false.
  if (!a.exists() || k < 1 || k > a.extent(1) || entry < 1 || entry > a.extent(2)) return false;
  v = a(k, entry);
  return true;
}

// The same one-based rule applies to arrays with one value per entry; entry 0 or anything past
// extent(1) returns false.
bool value_at(const core::OneBased<float, 1>& a, int entry, float& v) {
  if (!a.exists() || entry < 1 || entry > a.extent(1)) return false;
  v = a(entry);
  return true;
}

// The source value of entry i (a node, or an element of a neutral file).
bool source_value(const core::ResultStepFields& s, const FieldCommand& c, int i, float& v) {
  switch (c.source) {
    case S::stress:
      return component_at(s.stress, c.component, i, v);
    case S::strain:
      return component_at(s.strain, c.component, i, v);
    case S::strain_rate:
      return component_at(s.strain_rate, c.component, i, v);
    case S::velocity:
      return component_at(s.velocity, c.component, i, v);
    case S::force:
      return component_at(s.force, c.component, i, v);
    case S::current_density:
      return value_at(s.current_density, i, v);
    case S::damage:
      return value_at(s.damage, i, v);
    case S::temperature:
      if (!value_at(s.temperature, i, v)) return false;
      // Temperatures are stored in kelvin and the legend unit is [C], so 293 becomes 20.
      v = v - 273.0f;
      return true;
    case S::peak_temperature:
      if (!value_at(s.peak_temperature, i, v)) return false;
      v = v - 273.0f;
      return true;
    case S::cooling_rate:
      return value_at(s.cooling_rate, i, v);
    case S::cooling_time:
      return value_at(s.cooling_time, i, v);
    case S::austenite:
      return value_at(s.austenite, i, v);
    case S::martensite:
      return value_at(s.martensite, i, v);
    case S::bainite:
      return value_at(s.bainite, i, v);
    case S::pearlite:
      return value_at(s.pearlite, i, v);
    case S::hardness:
      return value_at(s.hardness, i, v);
  }
  // This is reached only by a source value the switch does not list.
  return false;
}

}  // namespace

std::span<const FieldCommand> field_commands() { return table; }

// The table is scanned linearly; an unknown number, such as the 0 that clears the selection, gives
// nullptr.
const FieldCommand* find_field_command(int command) {
  for (const FieldCommand& c : table)
    if (c.command == command) return &c;
  return nullptr;
}

bool select_result_field(int command, const core::ResultStepFields& step, core::ResultFieldSelection& field) {
  const FieldCommand* c = find_field_command(command);
  if (!c) return false;
  // A negative node count counts as no nodes.
  const int nn = std::max(step.node_count, 0);
  // The array is grown, with new entries 0, only when it is missing or shorter than the node
  // count; a longer array keeps its size and its entries past nn.
  if (!field.display_values.exists() || field.display_values.extent(1) < nn) field.display_values.resize(nn, 0.0f);

  // Per-element values of a neutral file go into a temporary one-based array, and
  // compute_nodal_volumes then writes the nodal display values from them using the node
  // coordinates and the connectivity.
  if (element_bound(c->source) && step.file_kind == core::result_file_neutral) {
    const int ne = std::max(step.element_count, 0);
    core::OneBased<float, 1> element_values(ne);
    for (int e = 1; e <= ne; ++e) {
      float v = 0.0f;
      // An element the source does not cover keeps whatever element_values held when it was
      // created.
      if (source_value(step, *c, e, v)) element_values(e) = v;
    }
    core::compute_nodal_volumes(element_values, field.display_values, step.node_coords, nn, step.connectivity, ne);
  } else if (!element_bound(c->source) || step.file_kind == core::result_file_step) {
    // Entries the step does not hold keep what the caller left there.
    for (int n = 1; n <= nn; ++n) {
      float v = 0.0f;
      if (source_value(step, *c, n, v)) field.display_values(n) = v;
    }
  }

  // The legend is taken from the row even when no display value was written, as with an element
  // source in a file of neither kind.
  field.legend_name = c->legend_name;
  field.legend_unit = c->legend_unit;
  field.legend_code = c->legend_code;
  // Component and temperature kind are overwritten only when the row sets them, so a scalar row
  // leaves the previous component in place. Because show_result_field_view zeroes temperature_kind
  // first, it ends at 1 or 2 only for the two temperature rows.
  if (c->component > 0) field.component = c->component;
  if (c->temperature_kind > 0) field.temperature_kind = c->temperature_kind;
  return true;
}

}  // namespace results
