// The status code of a material database load.
#include "shell/material_database.hpp"

#include "formats/library_paths.hpp"

namespace shell {

void load_material_database(int& status, const std::string& program_directory, MaterialTable& table) {
  if (!formats::read_material_database(formats::library_path(program_directory, 3), table)) status = -1;
}

}  // namespace shell
