#pragma once
// A workpiece restart and tool surfaces for the tool-contact step: a sheet whose top follows a wavy
// electrode face and whose bottom lies on a flat plate, with its surface nodes scattered a little
// above and below both, and the tools as triangulated surfaces of their own resolution. For the
// projection's tests and benchmarks.

#include <cstdint>

#include "restart_pair.hpp"

namespace bench_gen {

struct ContactModelSpec {
  int cells = 8;                // sheet cells along x and y
  int tool_divisions = 10;      // triangles per tool: 2 x divisions squared
  double scatter = 0.02;        // surface nodes lie up to this far off the tool surfaces, mm
  bool second_top_tool = true;  // a third tool lying over the first one, a little lower
  int layers = 0;               // 0: cells / 4 + 1
  int flat_facet = 0;           // > 0: this facet of tool `flat_tool` gets two coinciding corners
  int flat_tool = 1;
  std::uint32_t seed = 1;
};

RestartPair make_contact_model(const ContactModelSpec& spec);

}  // namespace bench_gen
