// Process files: the first byte chooses the kind (tool, electrical, weld, strength test), the rest is
// the text. What reads must encode unless a value does not fit its field.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/process_files.hpp"
#include "fuzz_input.hpp"

namespace pf = formats::process_files;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int kind = in.byte() % 4;
  std::string out;
  formats::Outcome o;
  switch (kind) {
    case 0: {
      pf::ToolFile f;
      if (!pf::read_tool_text(in.rest_text(), f).ok()) return 0;
      o = pf::encode_tool(f, out);
      break;
    }
    case 1: {
      pf::ElectricalFile f;
      if (!pf::read_electrical_text(in.rest_text(), f).ok()) return 0;
      o = pf::encode_electrical(f, out);
      break;
    }
    case 2: {
      pf::WeldFile f;
      if (!pf::read_weld_text(in.rest_text(), f).ok()) return 0;
      o = pf::encode_weld(f, out);
      break;
    }
    default: {
      pf::StrengthTestFile f;
      if (!pf::read_strength_test_text(in.rest_text(), f).ok()) return 0;
      o = pf::encode_strength_test(f, out);
      break;
    }
  }
  if (o.status == formats::Status::damaged) std::abort();
  return 0;
}
