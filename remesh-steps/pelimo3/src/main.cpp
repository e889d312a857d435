// pelimo3: no arguments; works in the current folder.
#include "pelimo3/extract_restart_surface.hpp"

int main() { return remesh_steps::step_program_main(remesh_steps::Program::pelimo3, pelimo3::extract_restart_surface); }
