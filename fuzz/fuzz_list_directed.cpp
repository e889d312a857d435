// List-directed ("free format") reading: a script of reads chosen by the leading bytes over the text.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "sysio/list_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // Eight script bytes come first; a short input leaves the remaining ones 0, and 0 means a single
  // integer read.
  std::uint8_t script[8];
  for (auto& s : script) s = in.byte();
  sysio::ListReader r{std::string(in.rest_text())};
  // At most 256 steps, so reads that make no progress cannot loop forever.
  for (int step = 0; step < 256 && !r.at_end(); ++step) {
    // The step's byte picks the read by its low three bits and a count of 1 to 16 from its high
    // four bits: 49 reads a vector of 4 floats.
    const std::uint8_t op = script[step % 8];
    const int n = 1 + op / 16;
    switch (op % 8) {
      case 0: {
        std::int32_t v = 0;
        r.read(v);
        break;
      }
      case 1: {
        std::vector<float> v(n);
        r.read(v);
        break;
      }
      case 2: {
        double a = 0, b = 0;
        std::int32_t c = 0;
        r.read(a, c, b);
        break;
      }
      case 3: {
        std::string token;
        r.read(token, sysio::Discard<double>{n});
        break;
      }
      case 4:
        // Both arguments come from the step's byte: 16 to 256, and 0 to 2.
        r.line(n * 16, op % 3);
        break;
      case 5:
        r.raw_line();
        break;
      case 6:
        r.read();
        break;
      default: {
        std::vector<std::int32_t> v(n);
        std::span<std::int32_t> s(v);
        r.read(s, sysio::Discard<std::int32_t>{n});
        break;
      }
    }
  }
  return 0;
}
