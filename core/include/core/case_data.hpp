#pragma once
// The welding case the user edits in the input wizard: the object, tool, programme, pulse, step,
// weld, movement and connection tables, the case's scalars and the simulation settings. One record
// for the whole run; the wizard, the model editor and the data file writer and readers take it by
// reference. Integers are 32-bit, reals 32-bit; every array is 1-based and sized by its count.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/connections.hpp"
#include "core/movement_table.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"
#include "core/tool_step_table.hpp"
#include "core/weld_program_table.hpp"
#include "core/weld_pulse_table.hpp"
#include "core/weld_sequence.hpp"

namespace core {

// A case has at most this many tools; the per-tool arrays always hold this many slots.
inline constexpr int case_tool_slots = 9;

// tool_mechanical_action
inline constexpr std::int32_t tool_moving = 1;
inline constexpr std::int32_t tool_stationary = 2;
inline constexpr std::int32_t tool_free = 3;
// tool_electrical_connection
inline constexpr std::int32_t tool_connected = 1;
inline constexpr std::int32_t tool_insulated = 2;
inline constexpr std::int32_t tool_shunt = 3;

// Width of the two free-text simulation tables.
inline constexpr std::size_t simulation_table_width = 5000;

// Problem name and note, held without trailing blanks (written as 256-character fields).
struct CaseHeader {
  std::string problem_name;
  std::string note;

  bool operator==(const CaseHeader&) const = default;
};

// The settings of the calculation that the data file carries. Two-way option choices are held as 1
// or 2; time steps in seconds; temperatures in degrees Celsius.
struct SimulationParameters {
  std::int32_t electrical_model = 1;  // 1 on, 0 off
  std::int32_t thermal_model = 1;
  std::int32_t mechanical_model = 1;
  std::int32_t elastic_loading = 0;
  std::int32_t processor_count = 1;
  std::int32_t default_contact = 1;  // 1 sliding, 2 sticking
  float initial_temperature = 20.0f;
  float room_temperature = 20.0f;
  float time_step_squeeze = 0.001f;
  float time_step_weld = 0.001f;
  float time_step_hold = 0.001f;
  float time_step_off = 0.01f;
  float time_step_idle = 0.01f;
  // Option choices 1 and 3 to 9 (index 2 unused), option words 2 and 10, option reals 1 to 4; the
  // values of a new case (core/option_words.hpp says which setting each one holds).
  std::array<std::int32_t, 10> option_choice{0, 1, 0, 2, 1, 2, 2, 1, 1, 2};
  std::int32_t option_word_2 = 1;
  std::int32_t option_word_10 = 1;
  std::array<float, 5> option_real{0.0f, 1.0f, 10.0f, 137500.0f, 1100.0f};
  std::int32_t start_mode = 1;  // 1 new run, 2 continued from the restart step
  std::int32_t machine_kind = 1;
  float ac_phase_shift = 0.0f;

  bool operator==(const SimulationParameters&) const = default;
};

// What the simulation tables and several settings turn into each time before the data file is
// written: filled by the wizard's table parser, read by the data file writer.
struct SimulationTables {
  struct Row {
    std::int32_t number = 0;
    std::int32_t code = 0;  // 100a + 10b + c
    float value_1 = 0.0f, value_2 = 0.0f;
  };
  std::vector<Row> rows;                        // simulation table 1
  std::vector<std::int32_t> materials;          // distinct positive material numbers, first occurrence first
  std::int32_t tabulated_file_count = 0;        // F
  std::vector<std::int32_t> object_file;        // per object (index 0 = object 1): its tabulated file, 0 none
  std::vector<std::int32_t> material_position;  // per object: position of its material in `materials`
  std::vector<float> interface_factor;          // per object
  std::int32_t symmetry_multiplicity = 4;
  std::int32_t contact_code = 0;  // 0 or 3
  // Per tool (index 0 = tool 1): profile kind and points (value A, kind value K, value B).
  struct ProfilePoint {
    float a = 0.0f, kind = 0.0f, b = 0.0f;
  };
  std::vector<std::int32_t> profile_kind;
  std::vector<std::vector<ProfilePoint>> profile_points;
  std::int32_t profile_length = 0;                   // 0 without tools, else 2 x maximum mechanical steps + 1
  std::vector<std::array<float, 6>> contact_values;  // per distinct material, for contact code 3
  // The same profiles per programme (index 0 = programme 1), then per tool; when present, the data
  // file takes each programme's own profiles from here.
  std::vector<std::vector<std::int32_t>> program_profile_kind;
  std::vector<std::vector<std::vector<ProfilePoint>>> program_profile_points;
};

struct CaseData {
  ObjectTable objects;
  WeldProgramTable programs;
  WeldPulseTable pulses;
  ToolStepTable tool_steps;
  WeldSequence welds;
  MovementTable movements;
  ConnectionTables connections;

  // Tools: the count and, per slot, the mechanical action and the electrical connection.
  std::int32_t tool_count = 0;
  OneBased<std::int32_t, 1> tool_mechanical_action;      // 9
  OneBased<std::int32_t, 1> tool_electrical_connection;  // 9

  // Scalars of the case.
  std::int32_t simulation_type = 1;  // 1 welding, 2 welding and strength testing, 3 testing only
  std::int32_t model_changed = 0;
  std::int32_t damage_criterion = 1;
  std::int32_t include_existing_connections = 0;
  std::int32_t include_strength_testing = 0;
  std::int32_t force_control = 1;  // 1 constrained, 2 unconstrained
  std::int32_t restart_step = 0;
  std::int32_t save_interval = 5;
  std::int32_t second_save_interval = 5;
  std::int32_t time_step_count = 100;
  float time_step = 0.001f;  // weld phase, seconds
  float test_duration = 3000.0f;
  float test_time_step = 0.01f;  // seconds
  std::int32_t test_option = 1;
  std::array<float, 3> test_vector{1.0f, 0.0f, 0.0f};
  std::int32_t existing_connection_word = 0;
  std::int32_t wizard_word = 1;
  std::int32_t case_origin = 0;  // 1 started new, 2 read from a data file

  // The pair list: pair_count entries of two reals.
  std::int32_t pair_count = 1;
  OneBased<float, 2> pairs;  // 2 x pair_count

  // The dialog exchange's part.
  CaseHeader header;
  SimulationParameters simulation;
  std::string simulation_table_1;  // free text, at most 5000 characters
  std::string simulation_table_2;
  std::vector<std::string> tabulated_files;  // one name per tabulated file, in file-number order

  bool operator==(const CaseData&) const = default;
};

}  // namespace core
