// Format strings: parsed once, then a record written with values of the kinds the descriptors take.
// A format the parser refuses, and a value of the wrong kind, are std::logic_error by contract.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "sysio/format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t mode = in.byte();
  // Values for the data descriptors, then the format text.
  std::vector<long long> ints;
  std::vector<double> reals;
  for (int k = 0; k < 4; ++k) ints.push_back(static_cast<std::int32_t>(in.u32()));
  for (int k = 0; k < 4; ++k) reals.push_back(in.f64());
  const std::string text(in.rest_text());
  try {
    const sysio::Format f = mode & 1 ? sysio::Format::with_repeat(text, mode >> 1) : sysio::Format(text);
    std::vector<sysio::FormatItem> items;
    std::vector<std::string> texts{"A", std::string(300, 'x'), "line\nbreak"};
    std::size_t n = 0;
    for (const sysio::FormatOp& op : f.ops()) {
      if (items.size() >= 64) break;
      switch (op.kind) {
        case sysio::FormatOp::I:
          items.push_back({sysio::FormatItem::Int64, &ints[n++ % ints.size()], 1});
          break;
        case sysio::FormatOp::F:
        case sysio::FormatOp::E:
        case sysio::FormatOp::D:
          items.push_back({n % 2 ? sysio::FormatItem::Float : sysio::FormatItem::Double, nullptr, 1});
          if (n % 2) {
            static thread_local float narrow[64];
            narrow[items.size() - 1] = static_cast<float>(reals[n % reals.size()]);
            items.back().p = &narrow[items.size() - 1];
          } else {
            items.back().p = &reals[n % reals.size()];
          }
          ++n;
          break;
        case sysio::FormatOp::A:
          items.push_back({sysio::FormatItem::String, &texts[n++ % texts.size()], 1});
          break;
        default:
          break;
      }
    }
    for (sysio::FieldPolicy policy :
         {sysio::FieldPolicy::Refuse, sysio::FieldPolicy::Stars, sysio::FieldPolicy::Widen}) {
      sysio::RecordSink sink;
      sink.policy = policy;
      sysio::format_items(f, items.data(), items.size(), sink);
    }
  } catch (const std::logic_error&) {}
  return 0;
}
