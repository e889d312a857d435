// Machine.dbs, binary or text, through the loader the program uses (version check, then both passes).
#include <cstdint>

#include "fuzz_file.hpp"
#include "shell/machine_database.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = fuzz::program_folder_with("Machine.dbs", {data, size});
  shell::MachineTable t;
  shell::load_machine_database(dir, t);
  return 0;
}
