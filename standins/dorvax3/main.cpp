// dorvax3: the remesher. Reads dorvax3.dat from the current folder, fills the closed triangulated
// surface beside its target mesh with hexahedra, writes the .gen, then the control file with its
// status in the remesh slot. No arguments, no messages.
#include "remesh_work.hpp"

int main() { return remesh_steps::step_program_main(remesh_steps::Program::dorvax3, dorvax3::remesh_work); }
