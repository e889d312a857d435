// vestorin: the database editor stand-in. Started by the main program with the arguments
//   dummy 1 <material database>   or   dummy 2 <machine database>
// it shows the database read-only (a table window, or text on standard output without a display).
//   vestorin --write-samples <folder>   writes the sample Material.dbs and Machine.dbs into <folder>.
//   vestorin --print 1|2 <database>     prints the table as text.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_databases.hpp"
#include "formats/machine_database.hpp"
#include "formats/material_database.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "table_view.hpp"

namespace {

int usage() {
  std::fputs(
      "usage: vestorin dummy 1|2 <database>\n"
      "       vestorin --print 1|2 <database>\n"
      "       vestorin --write-samples <folder>\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--write-samples") {
    std::string error;
    if (!vestorin::write_sample_databases(args[1], &error)) {
      std::fprintf(stderr, "vestorin: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  const bool print = args.size() == 3 && args[0] == "--print";
  if (args.size() != 3 || (args[1] != "1" && args[1] != "2")) return usage();
  const int kind = args[1] == "1" ? 1 : 2;
  const std::filesystem::path path = args[2];

  vestorin::Table table = vestorin::read_table(kind, path);
  if (print || !vestorin::display_available()) {
    vestorin::print_table(table);
    return table.ok ? 0 : 1;
  }
  return vestorin::show_table(argv[0], table, kind, path);
}
