#pragma once
// The machine database load with the status code the dialogs use. The file itself is read and
// written by formats/machine_database.hpp.

#include <string>

#include "formats/machine_database.hpp"

namespace shell {

using formats::machine_label;
using formats::machine_name_width;
using formats::MachineDatabaseContent;
using formats::MachineRecord;
using formats::MachineTable;
using formats::set_missing_machine_table;

// Status: 0 loaded, 1 wrong version (table as it was), 2 damaged or unreadable. The database is the
// file named by line 4 of libpath.lps, else the program folder's Machine.dbs.
int load_machine_database(const std::string& program_directory, MachineTable& t);

}  // namespace shell
