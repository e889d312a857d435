#pragma once
// Step files of a large case written sparse: each file has its full length, but only the header, the
// node-number block and the records of the nodes a history reads are written; the rest is a hole. A
// family of hundreds of steps of a 100k-node model then takes about as much disk as its node-number
// blocks.

#include <cstdint>
#include <string>
#include <vector>

namespace bench_gen {

struct SparseFamilySpec {
  int steps = 500;
  int nodes = 100000;
  int elements = 91000;
  std::vector<std::int32_t> readable;  // node numbers (in the first step) whose values are written
  bool shuffled = false;               // each step numbers its nodes in an order of its own
  unsigned seed = 1;
};

// Writes "<case>_fem<n>.r3d" for n = 0 .. steps - 1. In step n the node with identifier q sits at
// position q, or at its place in that step's shuffle; its 33 values are written at that position.
// Returns false when a file could not be written.
bool write_sparse_step_family(const std::string& case_path, const SparseFamilySpec& spec);

// The value written for quantity slot `slot` (0 .. 32, in the order of the history) of identifier q in
// step n, before any conversion: what a reader finds at that record.
double sparse_family_value(int n, std::int32_t q, int slot);

}  // namespace bench_gen
