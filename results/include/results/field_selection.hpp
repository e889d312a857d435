#pragma once
// The distributions of the Results menu: each of the 40 commands turned into one value per node with
// its legend texts and codes. The table holds the commands in one place; the menu offers 37 of them
// (the force sub-menu is removed at start-up) but every one is handled.

#include <array>
#include <span>

#include "core/result_step.hpp"

namespace results {

// Where a distribution takes its values from.
enum class FieldSource : int {
  stress,           // component of the stress, per element in a neutral file
  strain,           // component of the strain, per element in a neutral file
  strain_rate,      // component of the strain rate, per element in a neutral file
  current_density,  // per element in a neutral file
  damage,           // per element in a neutral file
  velocity,         // component, per node
  force,            // component, per node
  temperature,      // K, shown in degrees Celsius
  peak_temperature,
  cooling_rate,  // the metallurgical fields, per node
  cooling_time,
  austenite,
  martensite,
  bainite,
  pearlite,
  hardness,
};

struct FieldCommand {
  int command;
  const char* menu_text;  // the item of the Results menu
  FieldSource source;
  int component;  // 1.. for the component quantities, 0 otherwise (the component number is then kept)
  const char* legend_name;
  const char* legend_unit;
  int legend_code;
  int temperature_kind;  // 1 temperature, 2 peak temperature, 0 the others (kept as it was)
};

// The 40 distribution commands in menu order.
std::span<const FieldCommand> field_commands();
// The entry of a command, or nullptr when it is not one of the 40.
const FieldCommand* find_field_command(int command);

// Fills the display values (one per node), the legend texts, the legend code and, where the command
// has them, the component number and the temperature kind. Element-bound quantities of a neutral file
// go to the nodes volume-weighted (a node of no element gets 0); a step file's node values are copied;
// with any other file kind the values stay as they were. Temperatures are shown as K - 273. An unknown
// command changes nothing and returns false.
bool select_result_field(int command, const core::ResultStepFields& step, core::ResultFieldSelection& field);

}  // namespace results
