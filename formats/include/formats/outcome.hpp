// The one outcome type of every file module: what happened and, for a damaged file, where.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace formats {

enum class Status {
  ok,            // read or written as asked
  missing,       // no such file (or not a regular file)
  damaged,       // the bytes do not hold what the format says
  unsupported,   // a revision or variant this reader does not know
  too_large,     // a value or count does not fit the format's fields
  write_failed,  // the new file could not be written; the old one is unchanged
};

struct Outcome {
  Status status = Status::ok;
  std::string detail;        // what went wrong, for a second message line
  std::int64_t line = 0;     // text files: the 1-based line of the fault, 0 when unknown
  std::int64_t offset = -1;  // binary files: the byte offset of the fault, -1 when unknown

  bool ok() const { return status == Status::ok; }
  explicit operator bool() const { return ok(); }
};

inline Outcome failed(Status s, std::string detail = {}, std::int64_t line = 0, std::int64_t offset = -1) {
  return Outcome{s, std::move(detail), line, offset};
}

}  // namespace formats
