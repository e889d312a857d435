#pragma once
// Synthetic hexahedral meshes for the benchmarks and tests: a structured n x n x n block split into slab
// objects along z (optionally with every object owning its interface nodes, and with shuffled or
// reversed numbering), and a thin model of two stacked sheets.

#include <cstdint>

#include "core/one_based.hpp"

namespace bench_gen {

enum class Numbering { lex, shuffle, reverse };

struct SyntheticMesh {
  core::OneBased<std::int32_t, 2> connectivity;  // 8 x elements
  core::OneBased<std::int32_t, 1> object_ids;    // elements
  core::OneBased<float, 2> coordinates;          // 3 x nodes
  std::int32_t element_count = 0;
  std::int32_t node_count = 0;
};

struct BlockSpec {
  int nx = 10, ny = 10, nz = 10;
  int objects = 1;
  bool duplicate_interfaces = false;  // each object has its own copies of shared nodes
  Numbering numbering = Numbering::lex;
  float spacing = 1.0f;  // mm
  unsigned seed = 12345;
};

// A block of nx x ny x nz hexahedra; objects are slabs of about nz / objects layers.
SyntheticMesh make_block(const BlockSpec& spec);

// The cube n x n x n.
SyntheticMesh make_cube(int n, int objects = 1, bool duplicate_interfaces = false,
                        Numbering numbering = Numbering::lex);

// Two sheets of nx x ny elements, `layers` elements thick each, one on the other as two objects
// with their own nodes on the contact plane (a spot-weld-like thin model).
SyntheticMesh make_two_sheets(int nx, int ny, int layers, Numbering numbering = Numbering::lex, float spacing = 0.25f);

}  // namespace bench_gen
