// Input data files <case>.i3d of any revision: the case reader into a case of 0 to 3 objects (the
// first byte), then the two walks that take object values beside a result.
#include <cstdint>

#include "casefiles/case_defaults.hpp"
#include "casefiles/input_file_reader.hpp"
#include "casefiles/input_object_values.hpp"
#include "fuzz_file.hpp"
#include "fuzz_input.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = [] {
    kit::start_headless();  // the completion may show its notice
    return true;
  }();
  (void)started;
  kit::headless::clear_records();
  fuzz::Input in(data, size);
  const int objects = in.byte() % 4;
  const std::string dir = fuzz::program_folder_with("case.i3d", in.rest());
  const std::string file = dir + "/case.i3d";

  core::CaseData c;
  casefiles::init_new_case(c, casefiles::NewCaseSettings{});
  c.objects.case_object_count = objects;
  core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  std::int32_t flag = 0;
  casefiles::read_input_file(file, c, 3000.0f, flag);

  const std::string result = dir + "/case_fem1.r3d";
  core::OneBased<std::int32_t, 1> kinds = core::OneBased<std::int32_t, 1>::filled({objects}, 2);
  casefiles::read_input_object_values(result, objects, kinds);
  core::OneBased<float, 1> melting(objects);
  std::int32_t found = 0;
  float largest = 0.0f;
  casefiles::read_input_object_parameters(result, found, objects, melting, largest);
  return 0;
}
