// Process files: the first byte chooses the kind (tool, electrical, weld, strength test), the rest is
// the text. What reads must encode unless a value does not fit its field, and the streaming cursor must
// give the records the whole-file reader gives. Opened from a file, the cursor reads the same records in
// its usual window and in small windows that the input chooses (so that records and line ends fall on
// window borders), and on a file of whole lines the same as over the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "formats/process_files.hpp"
#include "formats/read_block.hpp"
#include "fuzz_file.hpp"
#include "fuzz_input.hpp"

namespace pf = formats::process_files;

namespace {

template <class T>
void same(const T& a, const T& b) {
  if (a != b) std::abort();
}

// Values as their bytes, so that two readings compare exactly (NaN included).
template <class T>
void put(std::string& t, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  t.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
void put(std::string& t, const std::vector<T>& v) {
  put(t, v.size());
  t.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// Everything a cursor gives from its opening on: the outcome, the header, each record, where it stopped.
std::string reading(int kind, const formats::Outcome& opened, auto& c) {
  std::string t;
  put(t, opened.status);
  put(t, opened.line);
  t += opened.detail;
  if (!opened) return t;
  if constexpr (std::is_same_v<std::decay_t<decltype(c)>, pf::ToolCursor>) {
    put(t, c.has_version);
    put(t, c.version);
    for (pf::ToolRecord r; pf::next_tool(c, r);) put(t, r);
  } else if constexpr (std::is_same_v<std::decay_t<decltype(c)>, pf::ElectricalCursor>) {
    for (pf::ElectricalRecord r; pf::next_electrical(c, r);) put(t, r);
  } else if constexpr (std::is_same_v<std::decay_t<decltype(c)>, pf::WeldCursor>) {
    const pf::WeldHeader& h = c.header;
    for (auto v : {h.welds, h.objects, h.interfaces, h.further}) put(t, v);
    put(t, h.version);
    put(t, h.rows);
    for (pf::WeldStep s; pf::next_weld(c, s);) {
      for (auto v : {s.time, s.current}) put(t, v);
      put(t, s.step);
      put(t, s.nugget_counts);
      put(t, s.nuggets);
    }
  } else {
    put(t, c.header.version);
    put(t, c.header.intermediate_lines);
    for (pf::StrengthTestRecord r; pf::next_strength_test(c, r);) {
      for (auto v : {r.time, r.time_increment}) put(t, v);
      put(t, r.step);
      put(t, r.middle);
      put(t, r.last);
    }
  }
  put(t, c.lines.stopped_at_line);
  put(t, kind);
  return t;
}

// The cursor of the kind over a file (`path`) or over the text.
std::string cursor_reading(int kind, const std::string* path, std::string_view text) {
  auto open = [&](auto open_file, auto open_text, auto c) {
    const formats::Outcome o = path ? open_file(*path, c) : open_text(text, c);
    return reading(kind, o, c);
  };
  switch (kind) {
    case 0:
      return open(pf::open_tool, pf::open_tool_text, pf::ToolCursor{});
    case 1:
      return open(pf::open_electrical, pf::open_electrical_text, pf::ElectricalCursor{});
    case 2:
      return open(pf::open_weld, pf::open_weld_text, pf::WeldCursor{});
    default:
      return open(pf::open_strength_test, pf::open_strength_test_text, pf::StrengthTestCursor{});
  }
}

// The whole-file reader and the cursor over the text; false when the text reader refuses the header.
bool read_text(int kind, const std::string& text) {
  std::string out;
  formats::Outcome o;
  switch (kind) {
    case 0: {
      pf::ToolFile f;
      if (!pf::read_tool_text(text, f).ok()) return false;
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
      if (!pf::read_electrical_text(text, f).ok()) return false;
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
      if (!pf::read_weld_text(text, f).ok()) return false;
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
      if (!pf::read_strength_test_text(text, f).ok()) return false;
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
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t choice = in.byte();
  const int kind = choice % 4;
  const std::string text(in.rest_text());
  read_text(kind, text);
  fuzz::MemoryFile file(in.rest());
  if (!file.ok()) return 0;
  const std::string path = file.path();
  const std::string usual = cursor_reading(kind, &path, {});
  // A window of 1 to 300 bytes from the choice and the length.
  formats::set_read_block_for_tests(1 + (std::size_t(choice / 4) * 31 + size) % 300);
  const std::string small = cursor_reading(kind, &path, {});
  formats::set_read_block_for_tests(0);
  same(small, usual);
  // A file of whole lines reads as its text.
  if (text.empty() || text.back() == '\n') same(usual, cursor_reading(kind, nullptr, text));
  return 0;
}
