#pragma once
// The sample material and machine databases shipped in the program folder.

#include <filesystem>
#include <string>

#include "formats/machine_database.hpp"
#include "formats/material_database.hpp"

namespace vestorin {

formats::MaterialDatabaseContent sample_materials();
formats::MachineDatabaseContent sample_machines();

// Writes Material.dbs and Machine.dbs (binary forms) into `folder`; false with a reason on failure.
bool write_sample_databases(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace vestorin
