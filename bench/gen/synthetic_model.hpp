#pragma once
// Synthetic full models for the model-file tests and benchmarks: a generated mesh with everything
// the model file carries filled in (object names and links, layer settings, naming codes, join
// partners, centroids and boxes, surface nodes and codes, node kinds, tool connections, and tool
// plates with their connection codes and widths), and the rest of the object table (kinds and every
// other per-object array with a new object's values) and the placement step sized as a case has them.

#include <cstdint>

#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"
#include "synthetic_mesh.hpp"

namespace bench_gen {

struct ModelSpec {
  enum class Shape { cube, sheets };
  Shape shape = Shape::cube;
  int n = 4;                // cube: n x n x n elements; sheets: n x n elements per layer
  int layers = 1;           // sheets: elements through each sheet
  int objects = 2;          // cube: slab objects (sheets always have two)
  int tools = 0;            // tool plates, 0..9
  int plate_divisions = 2;  // a plate of d x d squares: (d + 1)^2 points, 2 d^2 triangles
  Numbering numbering = Numbering::lex;
  unsigned seed = 12345;
};

struct SyntheticModel {
  core::ModelMesh mesh;
  core::ObjectTable objects;
  core::OneBased<std::int32_t, 1> node_connections;  // per node: tool connection number, 0 none
  std::int32_t tool_count = 0;
};

SyntheticModel make_model(const ModelSpec& spec);

}  // namespace bench_gen
