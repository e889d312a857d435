#pragma once
// The first bytes of an existing regular file, for a look at its head without reading it whole.
#include <cstdint>
#include <filesystem>
#include <string>

#include "sysio/io_status.hpp"

namespace sysio {

// At most `max_bytes` bytes from the start of the file into `out`. Only regular files are read (a
// pipe, a device or a folder is refused as read_file refuses it); NotFound for a missing file. On
// failure `out` is empty.
IoStatus read_file_head(const std::filesystem::path& p, std::string& out, std::int64_t max_bytes);

}  // namespace sysio
