// fendor3: no arguments; works in the current folder.
#include "fendor3/assemble_remeshed_model.hpp"

int main() { return remesh_steps::step_program_main(remesh_steps::Program::fendor3, fendor3::assemble_remeshed_model); }
