#pragma once
// Two files replaced together: both written and made durable in their temporary files first, then
// renamed one after the other. When the second rename fails, the first target gets its old file back
// (or goes again when it did not exist), so a reader never finds a new file beside an old partner.
#include "sysio/atomic_file.hpp"
#include "sysio/io_status.hpp"

namespace sysio {

// `first` and `second` are open in Replace mode with everything written. On failure both temporary
// files are gone and both targets are as they were (on a folder without hard links, the put-back of
// the first is not possible; a failure before the renames still leaves both old files).
IoStatus commit_together(AtomicFile& first, AtomicFile& second);

}  // namespace sysio
