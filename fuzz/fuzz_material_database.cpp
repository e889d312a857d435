// Material.dbs in its binary and its text form, read into the program's table.
#include <cstdint>

#include "fuzz_file.hpp"
#include "formats/material_database.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryFile f({data, size});
  if (!f.ok()) return 0;
  static formats::MaterialTable table;  // large: not on the stack
  if (formats::read_material_database(f.path(), table)) {
    for (int m = 0; m <= 3; ++m) formats::find_material(table, m);
  }
  return 0;
}
