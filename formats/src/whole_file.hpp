#pragma once
// The whole-file read that opens every text and binary reader: the bytes in memory, at most a cap of
// them, and sysio's status folded into the modules' outcome.
#include <cstdint>
#include <filesystem>
#include <string>

#include "formats/outcome.hpp"
#include "sysio/atomic_file.hpp"

namespace formats::detail {

// No file: Status::missing. Anything else that stops the read (a larger file than `max_bytes`, an I/O
// error): Status::damaged. Either way the detail is sysio's line, which names the path.
// A given `io` receives sysio's status, for a caller that words the cause for the user.
inline Outcome read_whole_file(const std::filesystem::path& path, std::string& text, std::int64_t max_bytes,
                               sysio::IoStatus* io = nullptr) {
  sysio::IoStatus st = sysio::read_file(path, text, max_bytes);
  if (st.ok()) return {};
  Outcome o = failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  if (io) *io = std::move(st);
  return o;
}

}  // namespace formats::detail
