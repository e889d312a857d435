// Where older input data files differ from the current one: the revision bounds and the shapes of
// the record groups that depend on them. Every reader of "<case>.i3d" (the case reader and the
// partial walks that take object values beside a result) asks here, so that they agree on the
// layout of one file. A revision is held as a 32-bit real and every test is "strictly above".
#pragma once

#include <cstdint>

namespace formats::input_data_file {
// The readers refuse a data file larger than this (a case's file is far smaller).
inline constexpr std::int64_t max_read_bytes = std::int64_t{256} << 20;
}  // namespace formats::input_data_file

namespace formats::input_data_file::revision {

// Each bound is the last revision that lacks what its name says.
inline constexpr float model_options = 1.079f;           // record 7 (8 values) and the material data
inline constexpr float option_record = 1.089f;           // record 8
inline constexpr float material_number = 1.099f;         // 9th value of record 7, last of record 15
inline constexpr float problem_name = 1.189f;            // problem name and note
inline constexpr float programme_value_line = 1.529f;    // the line after the note as a programme value
inline constexpr float contact_modes = 2.009f;           // per-object contact lines
inline constexpr float old_movement_counts = 2.219f;     // movement count per weld in the old layout
inline constexpr float process_counts = 2.229f;          // records 11 and 12, old closing line
inline constexpr float old_programme_value = 2.309f;     // 7th value of record 10
inline constexpr float step_counts = 2.329f;             // 6th value of record 11, old tool steps
inline constexpr float cooling = 2.549f;                 // per-object cooling records
inline constexpr float programme_block = 2.619f;         // separate programme block (new layout)
inline constexpr float strength_testing = 2.629f;        // testing, vector, tool connections
inline constexpr float weld_start_flag = 2.709f;         // 2nd value of each weld's head
inline constexpr float connection_codes = 2.719f;        // testing option, vector, connection codes
inline constexpr float after_hold_flag = 2.729f;         // last entry of a moved-items list
inline constexpr float damage_criterion = 2.739f;        // 6th value of the testing record
inline constexpr float existing_connections = 3.119f;    // connection counts record
inline constexpr float simulation_type = 3.129f;         // record 2
inline constexpr float connection_temperature = 3.219f;  // 9th real of an existing connection
inline constexpr float object_groups = 3.229f;           // object-plus-one list
inline constexpr float connection_types = 3.239f;        // type line; 6 movement values
inline constexpr float material_constants = 3.309f;      // four constant lines per material
inline constexpr float limit_values = 3.439f;            // five-value derived-limit lines
inline constexpr float machine_type_line = 3.449f;       // machine type line of a programme
inline constexpr float ten_movement_values = 3.509f;
inline constexpr float eleven_movement_values = 3.519f;
inline constexpr float tool_selection = 3.609f;  // electrical connection per tool
// Converted from tool profiles by the reader (strictly below).
inline constexpr float profile_steps = 2.329f;

inline bool above(float rev, float bound) { return rev > bound; }

// Values of record 7: 0 (absent), 8 (the second is missing) or 9.
inline int model_option_values(float rev) {
  return !above(rev, model_options) ? 0 : above(rev, material_number) ? 9 : 8;
}
// Values of record 10 and of record 11 (0 when absent).
inline int sequence_count_values(float rev) { return above(rev, old_programme_value) ? 7 : 6; }
inline int process_count_values(float rev) { return !above(rev, process_counts) ? 0 : above(rev, step_counts) ? 6 : 5; }
// Values of each object's record 15.
inline int object_values(float rev) { return above(rev, material_number) ? 10 : 9; }
// Values after a movement's time.
inline int movement_values(float rev) {
  if (above(rev, eleven_movement_values)) return 11;
  if (above(rev, ten_movement_values)) return 10;
  if (above(rev, connection_types)) return 6;
  return 3;
}
// Entries of a moved-items list of the new layout.
inline int moved_items(float rev, int objects, int tools) {
  return objects + tools + (above(rev, after_hold_flag) ? 1 : 0);
}
// Values of the weld head line of the new layout.
inline int weld_head_values(float rev) { return above(rev, weld_start_flag) ? 2 : 1; }
// Values of the weld strength testing record (0 when absent).
inline int testing_values(float rev) {
  if (!above(rev, strength_testing)) return 0;
  if (above(rev, damage_criterion)) return 6;
  return above(rev, connection_codes) ? 5 : 4;
}
// Reals of a derived-limit line after its integer.
inline int limit_line_reals(float rev) { return above(rev, limit_values) ? 4 : 1; }

}  // namespace formats::input_data_file::revision
