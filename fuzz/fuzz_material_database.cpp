// Material.dbs in its binary and its text form, read into the program's table.
#include <cstdint>

#include "fuzz_file.hpp"
#include "shell/material_database.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryFile f({data, size});
  if (!f.ok()) return 0;
  static shell::MaterialTable table;  // large: not on the stack
  if (shell::read_material_database_file(f.path(), table)) {
    for (int m = 0; m <= 3; ++m) shell::find_material(table, m);
  }
  return 0;
}
