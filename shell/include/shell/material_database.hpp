#pragma once
// The material table's load from the database libpath.lps names, with the status code the dialogs
// use. The file itself is read and written by formats/material_database.hpp.

#include <string>

#include "formats/material_database.hpp"

namespace shell {

using formats::find_material;
using formats::material_capacity;
using formats::material_curve_points;
using formats::material_group_capacity;
using formats::material_name_width;
using formats::MaterialDatabaseContent;
using formats::MaterialDatabaseForm;
using formats::MaterialGroupRecord;
using formats::MaterialRecord;
using formats::MaterialTable;

// Loads the database named by line 3 of libpath.lps in the program folder (default: the program
// folder's Material.dbs) into `table`. Writes only -1 into `status` (failure) and leaves it as it
// came otherwise: callers set it to 0 first. After a failure the table is as it was.
void load_material_database(int& status, const std::string& program_directory, MaterialTable& table);

}  // namespace shell
