#pragma once
// Two files replaced together: both written and made durable in their temporary files first, then
// renamed one after the other. Until the second rename has succeeded the first target's old file is
// kept under a hidden name in its folder (a hard link, or the old file renamed aside where the folder
// takes no link); when the second rename fails it is put back (or the new first file goes again when
// there was none), so a reader never finds a new file beside an old partner, nor no first file.
#include "sysio/atomic_file.hpp"
#include "sysio/io_status.hpp"

namespace sysio {

// `first` and `second` are open in Replace mode with everything written. On failure both temporary
// files and the hidden name are gone and both targets hold their old bytes (a target that did not
// exist does not exist).
IoStatus commit_together(AtomicFile& first, AtomicFile& second);

// Test-only: refuse the hard link that keeps the first target's old file (as a folder without links
// does), or fail the rename of the second file. Applies until reset.
namespace test_hooks {
struct PairFaults {
  bool refuse_link = false;
  bool fail_second_rename = false;
};
void set_pair_faults(const PairFaults& f);
void reset_pair_faults();
}  // namespace test_hooks

}  // namespace sysio
