#pragma once
// Sample objects for a program folder's libraries: an A0 and an F1 cap of 16 x 20 mm in the electrode
// category "ISO caps", a squared sheet of 12 x 12 x 1 mm in the workpiece category "Sheets".
#include <filesystem>

namespace library {

// Builds them with the dialog defaults; the block mesh generator must be in the folder. True when
// every object and its mesh were written. The folder is made current (the generator's run needs it).
bool write_sample_objects(const std::filesystem::path& program_folder);

}  // namespace library
