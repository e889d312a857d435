#pragma once
// A synthetic pair of restart files (workpiece and tools) of a spot-weld-like model, for tests and
// benchmarks: two sheets and two round electrodes, each an object with its own nodes and group
// number; smooth field values in every block; triangulated tool plates under and over the stack.
// Each level halves the edge lengths (8 times the elements): about 1.2k, 9.7k and 78k elements, so
// level 2 stays within the 99,999 of the 5-digit fields.

#include <array>

#include "formats/restart_file.hpp"

namespace bench_gen {

enum class Symmetry { none, half, quarter };  // half: x >= 0; quarter: x >= 0 and y >= 0

struct RestartPairSpec {
  int level = 0;
  std::array<int, 4> groups{1, 2, 3, 4};  // group numbers: lower sheet, upper sheet, electrodes
  bool electrodes = true;
  Symmetry symmetry = Symmetry::none;
  bool transfer_blocks = false;  // fill the element flags, Gauss values and extra values
  int tool_plate_divisions = 8;
};

struct RestartPair {
  formats::restart_file::Workpiece workpiece;
  formats::restart_file::ToolSet tools;
};

RestartPair make_restart_pair(const RestartPairSpec& spec);

}  // namespace bench_gen
