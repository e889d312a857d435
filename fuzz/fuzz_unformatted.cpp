// Unformatted sequential records: markers, lengths and the items within each record.
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "sysio/unformatted.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // Bits item and item+1 of this byte choose what the item-th read in each record does, so
  // neighbouring items share a bit.
  const std::uint8_t script = in.byte();
  sysio::UnfReader r{std::string(in.rest_text())};
  sysio::UnfRecord rec;
  // At most 100000 records are read, and reading stops at the first record that next does not
  // report as Ok.
  for (int k = 0; k < 100000 && r.next(rec) == sysio::RecStatus::Ok; ++k) {
    for (int item = 0; item < 8 && rec.left() > 0; ++item) {
      std::int32_t i = 0;
      double d = 0;
      std::string s;
      switch ((script >> item) & 3) {
        case 0:
          rec.i32(i);
          break;
        case 1:
          rec.f64(d);
          break;
        case 2:
          // The text length runs from 1 to 130 and shifts with record and item: record 0, item 3
          // asks for 4 characters.
          rec.text(s, 1 + (k + item) % 130);
          break;
        default:
          rec.skip(static_cast<std::size_t>(i));
          break;
      }
    }
  }
  return 0;
}
