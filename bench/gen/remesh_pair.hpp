#pragma once
// A remeshing case for the field transfer: the restart pair of restart_pair.hpp, deformed smoothly,
// and a new mesh about 1.15 times finer: a regular grid over the box of each object, so that some new
// elements lie outside the old mesh. Nasty variants put the transfer's rare paths in.

#include <cstdint>

#include "formats/generated_mesh_file.hpp"
#include "restart_pair.hpp"

namespace bench_gen {

enum class Nasty {
  none,
  inverted_element,    // every element of the last object turned inside out
  flat_element,        // old element 2 collapsed onto its bottom face (zero tetrahedra)
  twin_element,        // old element 3 repeated as element 4: two coinciding centroids
  loose_old_node,      // an old node in no element
  loose_new_node,      // a new node in no element
  identical_mesh,      // the new mesh is the old one
  shuffled_numbering,  // new nodes and elements numbered in a random order
};

struct RemeshPairSpec {
  int level = 0;
  double refinement = 1.15;
  double deformation = 0.05;  // amplitude of the smooth displacement, relative to the model size
  Nasty nasty = Nasty::none;
  std::uint32_t seed = 1;
};

struct RemeshPair {
  RestartPair old;
  formats::generated_mesh::GeneratedMesh mesh;  // objects numbered 1 .. object_count
  int object_count = 0;
};

RemeshPair make_remesh_pair(const RemeshPairSpec& spec);

}  // namespace bench_gen
