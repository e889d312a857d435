// The calculation's time line: per weld its programme's squeeze, pulses (weld and cool) and hold,
// divided by the data file's phase time steps, then the weld strength test. Programme times are held
// in milliseconds whatever unit the programme shows them in. Step 0 is the initial
// state; every later step carries the time reached at its end.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/run_data_file.hpp"

namespace tamrek3 {

enum class Phase : std::int8_t { initial, squeeze, weld, cool, hold, test };

struct TimeStep {
  int number = 0;
  Phase phase = Phase::initial;
  int weld = 0;           // 1.. for welding steps, the last weld for test steps
  double time = 0;        // process time at the end of the step [s]
  double weld_time = 0;   // time since the start of its weld [s]
  double dt = 0;          // length of the step [s]
  double current = 0;     // RMS current of the active pulse [A]; 0 outside the pulses
  int input_kind = 1;     // the programme's electrical input: 0 voltage, 1 current, 3 power
  double level = 0;       // the pulse's RMS value in its input quantity (V, kA or kW)
  double force = 0;       // force of the moving tool [N]
  double test_speed = 0;  // testing tool speed [mm/s]
};

// The largest number of saved steps after step 0: more candidates are thinned evenly.
inline constexpr int max_saved_steps = 60;

// Builds the whole time line; entry 0 is step 0. A phase whose time step is not positive adds no steps.
std::vector<TimeStep> build_timeline(const formats::run_data_file::Content& data);

// The steps whose results are saved: every `interval` steps (1 when not positive) and the last one,
// thinned to at most max_saved_steps; step 0 is not in the list.
std::vector<int> saved_steps(const std::vector<TimeStep>& timeline, int interval);

}  // namespace tamrek3
