// Reals of a step file read without narrowing them to single precision.
#include "formats/result_step_file.hpp"

namespace formats::result_step_file {

Outcome read_doubles(OpenStep& s, std::int64_t first, std::span<double> out) {
  if (out.empty()) return {};
  if (first < 1 || first - 1 + std::int64_t(out.size()) > s.records || s.file.reals(first, out) != sysio::RecStatus::Ok)
    return failed(Status::damaged, "records beyond the end of the file", 0, 8 * s.records);
  return {};
}

}  // namespace formats::result_step_file
