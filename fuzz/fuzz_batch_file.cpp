// The batch file, read and written back.
#include <cstdint>
#include <string>

#include "formats/batch_file.hpp"

// Any text that parses and then encodes must parse back to the same entries; otherwise
// __builtin_trap stops the run and the fuzzer reports the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::batch_file::Content c;
  if (formats::batch_file::parse(std::string(reinterpret_cast<const char*>(data), size), c)) {
    std::string out;
    if (formats::batch_file::encode(c, out)) {
      formats::batch_file::Content again;
      if (!formats::batch_file::parse(out, again) || again.entries != c.entries) __builtin_trap();
    }
  }
  return 0;
}
