#pragma once
// Clamped piecewise-linear lookup in breakpoint tables that lie inside larger case arrays, and the
// peak of an alternating current from its RMS value and conduction angle. Single precision
// throughout.
//
// Every lookup runs the same rule on rows (x_1, y_1) .. (x_n, y_n): at or below x_1 the value is
// y_1; otherwise the interval ends at the first row whose abscissa is greater than x (a zero width
// counts as 1e-6) and y = y_(i-1) + ((y_i - y_(i-1)) * (x - x_(i-1))) / w, in that order; at or above
// x_n the value is y_n. n is held to the row capacity; with n below 1, a NaN abscissa or a table
// index outside the array, `y` keeps its value, so callers initialise it.

#include "core/one_based.hpp"
#include "formats/machine_database.hpp"

namespace wizard {

// Table k of a pair array T(2, s, K): abscissae in T(1, i, k), ordinates in T(2, i, k).
void interpolate_table(int k, float x, int n, const core::OneBased<float, 3>& T, float& y, int s);

// Series d of table k of an interleaved array T(b, 2, s, K): abscissae in T(d, 1, i, k), ordinates
// in T(d, 2, i, k). Nothing outside series d of table k is read.
void interpolate_strided_table(int k, float x, int n, const core::OneBased<float, 4>& T, float& y, int s, int b, int d);

// The conduction angle of machine k at the RMS current x from the machine database's table.
void interpolate_table(const formats::MachineTable& t, int k, float x, int rows, float& y);

// The peak of an alternating current of RMS value `rms` conducting `angle` percent of each half
// wave: rms x 2.5066283 / sqrt(theta - sin theta cos theta), theta = angle x 3.1415927 / 100. A
// conduction so small that the root's argument is 1e-6 or less gives 0.
float ac_peak(float rms, float angle);

}  // namespace wizard
