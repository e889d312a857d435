#pragma once
// Stacked objects meshed one by one, as the remesher leaves them before the assembly: two sheets and
// an optional electrode, each a structured block of its own resolution, whose touching surfaces
// overlap and leave gaps (a wavy interface up to `overlap` deep), with nodes placed on, near and
// just off the symmetry planes. For the interface joining's tests and benchmarks.

#include <cstdint>
#include <vector>

#include "restart_pair.hpp"

namespace bench_gen {

struct JoiningModelSpec {
  double cells_per_mm = 2.0;  // of the lower sheet; the upper sheet is 1.15 times finer
  double overlap = 0.3;       // amplitude of the interface waves, mm (an element is 1 / cells_per_mm)
  bool electrode = true;
  Symmetry symmetry = Symmetry::none;
  std::uint32_t seed = 1;
  // > 0: an element of the lower sheet's top layer, this far along it, gets two coinciding corners
  // on its top face (a face triangle without a plane).
  double flat_top_face_at = 0;
};

struct JoiningModel {
  std::vector<double> xyz;   // 3 per node
  std::vector<int> conn;     // 8 per element
  std::vector<int> objects;  // per element, 1..object_count
  int object_count = 0;
  int symmetry_xy = 0, symmetry_yz = 0, symmetry_zx = 0;
};

JoiningModel make_joining_model(const JoiningModelSpec& spec);

}  // namespace bench_gen
