#pragma once
// The first bytes of an existing regular file, for a look at its head without reading it whole.
#include <cstdint>
#include <filesystem>
#include <string>

#include "sysio/io_status.hpp"

namespace sysio {

// At most `max_bytes` bytes from the start of the file into `out`, all of a shorter file. Refuses what
// read_file (atomic_file.hpp) refuses, except that a longer file is no error: only regular files are
// read (NotAFile for a pipe or a device, IsAFolder), NotFound for a missing file. The open never waits
// for a pipe's writer. On failure `out` is empty.
IoStatus read_file_head(const std::filesystem::path& p, std::string& out, std::int64_t max_bytes);

}  // namespace sysio
