// sarnix3: no arguments; works in the current folder.
#include "sarnix3/ensure_tool_contact.hpp"

int main() { return remesh_steps::step_program_main(remesh_steps::Program::sarnix3, sarnix3::ensure_tool_contact); }
