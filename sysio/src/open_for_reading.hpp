#pragma once
// Opening an existing file for reading: only regular files are opened (a folder is refused as such, a
// pipe, device or socket as NotAFile), and the size comes with the descriptor, so the readers need no
// second look at the file.
#include <cstdint>
#include <filesystem>

#include "sysio/io_status.hpp"

namespace sysio {

// On success `fd` is open (close-on-exec) and `size` holds the file's length in bytes; on failure no
// descriptor is left open and `fd` is -1. The open never blocks: a named pipe without a writer
// would otherwise hold the caller for ever.
IoStatus open_for_reading(const std::filesystem::path& p, int& fd, std::int64_t& size);

}  // namespace sysio
