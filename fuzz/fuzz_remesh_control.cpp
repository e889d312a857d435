// The remesh control file, read record by record in either precision, and its dash-joined lists.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/remesh_control.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace rc = formats::remesh_control;
  fuzz::Input in(data, size);
  const std::uint8_t choice = in.byte();
  rc::Control c = rc::start_values();
  rc::read_text(in.rest_text(), c, choice & 1 ? rc::Precision::single : rc::Precision::dual);
  std::vector<int> list;
  rc::read_dash_list(c.object_list_1, choice >> 1, list);
  std::vector<bool> flags;
  rc::read_flag_list(c.remeshed_objects, choice >> 1, flags);
  return 0;
}
