// Restart files of the workpiece and of the tools; the first byte chooses which, whether only the
// elements are read, and (its upper six bits) a block of 1 to 64 bytes. The fast reader of the text,
// the reader of the file (a block at a time, with its usual block and with that small one, so that
// records, numbers and line ends fall on block borders) and the list-reader reference must agree on
// the outcome and on every value; what reads is written back by the fast writer and the
// format-interpreter reference with the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/read_block.hpp"
#include "formats/restart_file.hpp"
#include "fuzz_file.hpp"
#include "fuzz_input.hpp"

namespace {

namespace rf = formats::restart_file;

bool same_outcome(const formats::Outcome& a, const formats::Outcome& b) {
  return a.status == b.status && a.line == b.line && a.offset == b.offset && a.detail == b.detail;
}

// The file reader names the path in its I/O messages only; the outcomes of the contents agree.
template <class Content, class ReadText, class ReadReference, class ReadFile>
void check(fuzz::Input& in, std::size_t block, ReadText read_text, ReadReference read_reference,
           ReadFile read_file) {
  Content fast, reference;
  const formats::Outcome a = read_text(in.rest_text(), fast);
  const formats::Outcome b = read_reference(in.rest_text(), reference);
  if (!same_outcome(a, b) || (a && !rf::same_bits(fast, reference))) std::abort();
  fuzz::MemoryFile file(in.rest());
  if (file.ok() && !in.rest().empty()) {
    for (std::size_t size : {std::size_t(0), block}) {
      formats::set_read_block_for_tests(size);
      Content from_file;
      const formats::Outcome c = read_file(file.path(), from_file);
      formats::set_read_block_for_tests(0);
      if (!same_outcome(a, c) || (a && !rf::same_bits(fast, from_file))) std::abort();
    }
  }
}

void check_writers(const rf::Workpiece& w) {
  for (rf::Profile p : {rf::Profile::rewriter, rf::Profile::transfer}) {
    std::string fast, reference, pieces;
    const formats::Outcome a = rf::encode_workpiece(w, p, fast);
    const formats::Outcome b = rf::encode_workpiece_reference(w, p, reference);
    const formats::Outcome c = rf::encode_workpiece_pieces(w, p, [&](std::string_view s) {
      pieces.append(s);
      return true;
    });
    if (!same_outcome(a, b) || fast != reference || !same_outcome(a, c) || (a && pieces != fast)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t choice = in.byte();
  const std::size_t block = 1 + (choice >> 2);
  if (choice & 1) {
    check<rf::ToolSet>(
        in, block, [](std::string_view t, rf::ToolSet& o) { return rf::read_tools_text(t, o); },
        [](std::string_view t, rf::ToolSet& o) { return rf::read_tools_reference(t, o); },
        [](const std::string& p, rf::ToolSet& o) { return rf::read_tools(p, o); });
    rf::ToolSet tools;
    if (rf::read_tools_text(in.rest_text(), tools)) {
      std::string fast, reference;
      const formats::Outcome a = rf::encode_tools(tools, fast);
      const formats::Outcome b = rf::encode_tools_reference(tools, reference);
      if (!same_outcome(a, b) || fast != reference) std::abort();
    }
  } else {
    rf::ReadOptions options;
    options.elements_only = (choice & 2) != 0;
    check<rf::Workpiece>(
        in, block, [&](std::string_view t, rf::Workpiece& o) { return rf::read_workpiece_text(t, o, options); },
        [&](std::string_view t, rf::Workpiece& o) { return rf::read_workpiece_reference(t, o, options); },
        [&](const std::string& p, rf::Workpiece& o) { return rf::read_workpiece(p, o, options); });
    rf::Workpiece w;
    if (!options.elements_only && rf::read_workpiece_text(in.rest_text(), w)) check_writers(w);
  }
  return 0;
}
