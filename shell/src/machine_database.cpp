// The status code of a machine database load.
#include "shell/machine_database.hpp"

#include "formats/library_paths.hpp"

namespace shell {

int load_machine_database(const std::string& program_directory, MachineTable& t) {
  const formats::Outcome o = formats::read_machine_database(formats::library_path(program_directory, 4), t);
  if (o) return 0;
  return o.status == formats::Status::unsupported ? 1 : 2;
}

}  // namespace shell
