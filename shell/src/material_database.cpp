// The program's material table and the status code of its load.
#include "shell/material_database.hpp"

#include "formats/library_paths.hpp"

namespace shell {

MaterialTable& material_table() {
  static MaterialTable t;
  return t;
}

void load_material_database(int& status, const std::string& program_directory, MaterialTable& table) {
  if (!formats::read_material_database(formats::library_path(program_directory, 3), table)) status = -1;
}

void load_material_database(int& status, const std::string& program_directory) {
  load_material_database(status, program_directory, material_table());
}

}  // namespace shell
