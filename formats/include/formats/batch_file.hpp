// The batch file "*.fil": the data files a batch run hands to the calculation module in one launch.
// Line 1 the revision (written "  4.00", read as a real and not checked), line 2 the active index, the
// entry count N and the batch run mode (three I5 fields after one blank each, read free-format), then
// N lines of one 256-character entry each: a data file's path relative to the batch file's folder,
// written whole with its blank padding. CR LF ends every record; the file is replaced atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::batch_file {

inline constexpr std::size_t entry_width = 256;

struct Content {
  float revision = 4.0f;  // as read; written as the current revision
  int active = 0;         // 1..N; 0 in a file without entries; a hand-made file may hold anything
  int mode = 0;           // 0 run all, 1 from the active entry, 2 continue the active entry
  // Trailing blanks removed, blanks inside kept; "\" read as "/".
  std::vector<std::string> entries;
};

// A file that ends before its last entry, a value that cannot be read, a negative count or an entry
// line with more than 256 characters before its trailing blanks is damaged. `out` is set only on
// success.
Outcome parse(std::string_view text, Content& out);
Outcome read(const std::filesystem::path& file, Content& out);

// The exact bytes. An entry over 256 bytes or a number that does not fit five columns is too_large and
// `out` stays empty.
Outcome encode(const Content& c, std::string& out);
// A failed write keeps the old file; the detail is the cause in the user's words (sysio's write cause).
Outcome write(const std::filesystem::path& file, const Content& c);

}  // namespace formats::batch_file
