#pragma once
// The loaded result step, as far as the main loop reads it itself (the point-information pick) and hands
// it on to the result routines.

#include "core/one_based.hpp"

namespace core {

// The result readers fill it; counts are 0 and the arrays empty until a result file is loaded.
struct ResultStepFields {
  int node_count = 0;
  int element_count = 0;
  OneBased<float, 2> node_coords;  // 3 x node_count
  // Two further counts of the step, handed to the result routines with these start values.
  int count_a = 9, count_b = 1;
};

}  // namespace core
