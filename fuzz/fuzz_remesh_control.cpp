// The remesh control file: any bytes read with either precision must neither crash
// nor leave a file that encodes differently after a second round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/remesh_control.hpp"

namespace {

namespace rc = formats::remesh_control;

void check_round_trip(std::string_view text, rc::Precision precision) {
  rc::Control c = rc::start_values();
  if (!rc::read_text(text, c, precision)) return;
  std::string first;
  if (!rc::encode(c, first)) return;
  rc::Control back = rc::start_values();
  if (!rc::read_text(first, back, precision)) std::abort();
  std::string second;
  if (!rc::encode(back, second) || second != first) std::abort();
  // The list helpers take whatever a list holds.
  (void)rc::read_flag_list(back.remeshed_objects, back.object_count);
  for (int k = 1; k <= 4; ++k) (void)rc::object_list_entry(back.object_list_2, k);
  std::vector<int> list;
  rc::read_dash_list(back.object_list_1, back.object_count, list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_round_trip(text, rc::Precision::single);
  check_round_trip(text, rc::Precision::dual);
  return 0;
}
