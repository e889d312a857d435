/*
 * Reads a case's model file, refuses runs of simulation type 1 or 2 that have no tools, and
 * encodes the mesh and tool solver inputs into memory. Writing those inputs is a separate call.
 * check_calculation_input fills a CalculationInput, and write_calculation_input writes its two
 * byte buffers to the family's file names. write_calculation_input_files chains both calls and
 * passes tools_flag and detail back whatever the status.
 */
#include "runs/calculation_input.hpp"

#include "formats/solver_input.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"

namespace runs {

CalculationInputStatus check_calculation_input(const std::string& data_file, int simulation_type,
                                               CalculationInput& out) {
  const std::string path(sysio::trim_right(data_file));
  // The family stem is the path less its last four characters, so "run/a.i3d" gives "run/a"; a
  // path under four characters gives an empty stem.
  const sysio::ResultFileFamily family{path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string()};
  // Reset first so that no field of an earlier use survives into any return below.
  out = CalculationInput{};
  out.mesh_file = sysio::fem_input_file(family);
  out.tool_file = sysio::tool_input_file(family);
  formats::ModelFileReadInfo info;
  const formats::Outcome o =
      formats::model_file::read(sysio::model_file(path), out.model, info, formats::ModelFileReadMode::solver_input);
  if (!o) {
    out.detail = o.detail;
    return CalculationInputStatus::damaged;
  }
  // The flag is 1 only when the read reported failure code 0 and actually read a tool count.
  out.tools_flag = info.failure_code == 0 && info.tool_count_read ? 1 : 0;
  if ((simulation_type == 1 || simulation_type == 2) && (out.tools_flag == 0 || out.model.tool_count == 0)) {
    out.tools_flag = 0;
    return CalculationInputStatus::no_tools;
  }
  formats::Outcome w = formats::solver_input::encode_mesh(out.model, out.mesh_bytes);
  // Tools are encoded only after the mesh encoded; either failure is reported as too_large with
  // that encoder's detail.
  if (w) w = formats::solver_input::encode_tools(out.model, out.tool_bytes);
  if (!w) {
    out.detail = w.detail;
    return CalculationInputStatus::too_large;
  }
  return CalculationInputStatus::ok;
}

formats::Outcome write_calculation_input(const CalculationInput& in, std::string* failed_file) {
  return formats::solver_input::write_bytes(in.mesh_file, in.mesh_bytes, in.tool_file, in.tool_bytes, failed_file);
}

CalculationInputStatus write_calculation_input_files(const std::string& data_file, int& tools_flag, int simulation_type,
                                                     std::string* detail, std::string* failed_file) {
  CalculationInput in;
  const CalculationInputStatus st = check_calculation_input(data_file, simulation_type, in);
  // tools_flag and detail are handed back before the status is checked, so callers see them on
  // failures too.
  tools_flag = in.tools_flag;
  if (detail) *detail = in.detail;
  if (st != CalculationInputStatus::ok) return st;
  if (const formats::Outcome o = write_calculation_input(in, failed_file); !o) {
    if (detail) *detail = o.detail;
    return CalculationInputStatus::write_failed;
  }
  return CalculationInputStatus::ok;
}

}  // namespace runs
