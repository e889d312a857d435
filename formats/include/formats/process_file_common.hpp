// Shared pieces of the process-file modules (tool, electrical, weld and strength-test files): the version
// the writers use, where a read stopped, and the lines a streaming cursor reads.
//
// The process files of a run have one record per calculated step (step files exist only for the saved
// ones) and are read list-directed; reading stops at the end of the file or at the first record that
// cannot be read, and everything read before stays. Files are written with CR LF line ends; records are
// appended by replacing the file atomically, so a crash leaves whole records only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/outcome.hpp"
#include "sysio/file_blocks.hpp"

namespace formats::process_files {

inline constexpr double current_version = 4.0;  // written as "4.00"

// Where a read stopped: 0 when the file was read to its end, else the 1-based line of the first
// record that could not be read.
struct ReadEnd {
  std::int64_t stopped_at_line = 0;
};

// The lines a streaming cursor reads: one record at a time, so a reader stops where it needs to. Opened
// from a file, only whole lines count: a last line without its line end (a file still being written) is
// left out. `next_*` of each module gives false at the end of the records or at the first record that
// cannot be read (then `stopped_at_line` names its line); the record passed in is then unspecified.
struct LineCursor {
  std::string text;  // all of a text; a window of a file, refilled as the records are taken
  std::size_t pos = 0;
  std::int64_t line = 0;  // lines taken so far
  std::int64_t stopped_at_line = 0;
  bool done = false;                        // a record could not be read: no more records
  std::shared_ptr<sysio::FileBlocks> file;  // the file a window is read from; null for a text
};

// Reading never throws: Status::missing for no file; Status::damaged only when a header line that the
// file must have cannot be read. A record that cannot be read ends the records and is named in the end
// or the cursor. On failure the caller's record is unchanged. Encoding gives the exact text, refused
// (Status::too_large) when a value does not fit its field and Status::damaged when the arrays do not
// match the counts. Writing replaces the file atomically; the old file stays on failure.

}  // namespace formats::process_files
