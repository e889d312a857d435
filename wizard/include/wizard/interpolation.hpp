#pragma once
// Clamped piecewise-linear lookup in a machine's conduction table, and the peak value of an
// alternating current from its RMS value and conduction angle. Single precision throughout.

#include "formats/machine_database.hpp"

namespace wizard {

// The value of machine k's table at the RMS current x: the first row's angle at or below its
// current, the last row's at or above its current, linear in between (the interval ends at the
// first row whose current is greater than x; a zero width counts as 1e-6). `rows` is limited to the
// rows the table can hold; with no row `y` keeps its value.
void interpolate_table(const formats::MachineTable& t, int k, float x, int rows, float& y);

// The peak of an alternating current of RMS value `rms` conducting `angle` percent of each half
// wave: rms x sqrt(2 pi) / sqrt(theta - sin theta cos theta), theta = angle x pi / 100.
float ac_peak(float rms, float angle);

}  // namespace wizard
