// A step file as the nodal curves read it: the bytes are step 0 of a case and also the file that names
// the node. Whatever the bytes, the gathering ends with at most one point, or with no change.
#include <cstdint>
#include <cstdlib>

#include "curves/nodal_curves.hpp"
#include "fuzz_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = fuzz::program_folder_with("f_fem0.r3d", {data, size});
  const std::string case_path = dir + "/f";
  for (std::int32_t node : {1, 3, 1000000}) {
    curves::NodalGatherInput in{case_path, case_path + "_fem0.r3d", node, 20.0f};
    curves::NodalHistory h;
    h.point_count = -7;
    const curves::NodalGatherResult r = curves::gather_nodal_history(in, h);
    if (r.end == curves::NodalGatherEnd::gathered) {
      if (h.candidates != 1 || h.point_count < 0 || h.point_count > 1) std::abort();
    } else if (h.point_count != -7) {
      std::abort();
    }
  }
  return 0;
}
