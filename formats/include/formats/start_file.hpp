// The start file "simulation.run" in the program folder: one record of 256 characters naming the data
// file (or batch file) the calculation module runs, every blank of the field, the padding included,
// written as "*". CR LF ends the record. An exchange file: written in place, every write checked.
#pragma once

#include <filesystem>
#include <string>

#include "formats/outcome.hpp"

namespace formats::start_file {

inline constexpr const char* file_name = "simulation.run";
inline constexpr std::size_t field_width = 256;

// Whether a path can be carried: at most 256 bytes, no "*" (the blank coding could not tell it from a
// blank), no line break.
bool fits(const std::string& path);

// The exact bytes; a path that does not fit is Status::too_large and `out` stays empty.
Outcome encode(const std::string& path, std::string& out);
// A failed write keeps the old file; the detail is the cause in the user's words (sysio's write cause).
Outcome write(const std::filesystem::path& file, const std::string& path);

// The path the record names: the field with "*" turned back into blanks, trailing blanks removed.
Outcome read(const std::filesystem::path& file, std::string& path);

}  // namespace formats::start_file
