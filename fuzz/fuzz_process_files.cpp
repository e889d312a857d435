// Process files: the first byte chooses the kind (tool, electrical, weld, strength test), the rest is
// the text. What reads must encode unless a value does not fit its field, and the streaming cursor must
// give the records the whole-file reader gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/process_files.hpp"
#include "fuzz_input.hpp"

namespace pf = formats::process_files;

namespace {

template <class T>
void same(const T& a, const T& b) {
  if (a != b) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int kind = in.byte() % 4;
  const std::string text(in.rest_text());
  std::string out;
  formats::Outcome o;
  switch (kind) {
    case 0: {
      pf::ToolFile f;
      if (!pf::read_tool_text(text, f).ok()) return 0;
      pf::ToolCursor c;
      pf::ToolRecord r;
      std::size_t n = 0;
      if (pf::open_tool_text(text, c).ok())
        while (pf::next_tool(c, r)) same(r.step, f.records.at(n++).step);
      same(n, f.records.size());
      o = pf::encode_tool(f, out);
      break;
    }
    case 1: {
      pf::ElectricalFile f;
      if (!pf::read_electrical_text(text, f).ok()) return 0;
      pf::ElectricalCursor c;
      pf::ElectricalRecord r;
      std::size_t n = 0;
      if (pf::open_electrical_text(text, c).ok())
        while (pf::next_electrical(c, r)) same(r.step, f.records.at(n++).step);
      same(n, f.records.size());
      o = pf::encode_electrical(f, out);
      break;
    }
    case 2: {
      pf::WeldFile f;
      if (!pf::read_weld_text(text, f).ok()) return 0;
      pf::WeldCursor c;
      pf::WeldStep s;
      std::size_t n = 0;
      if (pf::open_weld_text(text, c).ok())
        while (pf::next_weld(c, s)) same(s.nuggets.size(), f.steps.at(n++).nuggets.size());
      same(n, f.steps.size());
      o = pf::encode_weld(f, out);
      break;
    }
    default: {
      pf::StrengthTestFile f;
      if (!pf::read_strength_test_text(text, f).ok()) return 0;
      pf::StrengthTestCursor c;
      pf::StrengthTestRecord r;
      std::size_t n = 0;
      if (pf::open_strength_test_text(text, c).ok())
        while (pf::next_strength_test(c, r)) same(r.step, f.records.at(n++).step);
      same(n, f.records.size());
      o = pf::encode_strength_test(f, out);
      break;
    }
  }
  if (o.status == formats::Status::damaged) std::abort();
  return 0;
}
