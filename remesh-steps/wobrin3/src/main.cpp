// wobrin3: no arguments; works in the current folder.
#include "wobrin3/transfer_field_variables.hpp"

int main() {
  return remesh_steps::step_program_main(remesh_steps::Program::wobrin3, wobrin3::transfer_field_variables);
}
