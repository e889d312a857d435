// kestrun3: no arguments; works in the current folder.
#include "kestrun3/optimize_node_numbering.hpp"

int main() {
  return remesh_steps::step_program_main(remesh_steps::Program::kestrun3, kestrun3::optimize_node_numbering);
}
