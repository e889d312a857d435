// Neutral result files: the bytes are the text. A file that reads and fits the writer's fields must
// encode and read again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/neutral_result_file.hpp"

namespace nrf = formats::neutral_result_file;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nrf::Content c;
  if (!nrf::read_text(text, c).ok()) return 0;
  std::string again;
  const formats::Outcome o = nrf::encode(c, again);
  if (o.status == formats::Status::damaged) std::abort();  // what reads passes the writer's checks
  if (o.ok()) {
    nrf::Content back;
    if (!nrf::read_text(again, back).ok()) std::abort();
  }
  return 0;
}
