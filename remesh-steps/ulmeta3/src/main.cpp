// ulmeta3: no arguments; works in the current folder.
#include "ulmeta3/assign_symmetry_conditions.hpp"

int main() {
  return remesh_steps::step_program_main(remesh_steps::Program::ulmeta3, ulmeta3::assign_symmetry_conditions);
}
