#include "sysio/case_paths.hpp"

#include "sysio/fields.hpp"

namespace sysio {

std::string case_stem(std::string_view path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(path);
  return std::string(path.substr(0, dot));
}

std::string swap_last3(std::string_view path, std::string_view ext) {
  if (path.size() < 4) return std::string(ext);
  return std::string(path.substr(0, path.size() - 3)) + std::string(ext);
}

ResultFileFamily result_family(std::string_view data_file) { return ResultFileFamily{case_stem(data_file)}; }
std::string model_file(std::string_view data_file) { return swap_last3(data_file, "dat"); }

std::string step_file(const ResultFileFamily& f, int n) { return f.stem + "_fem" + i0(n) + ".r3d"; }
std::string neutral_file(const ResultFileFamily& f, int n) { return f.stem + "_fem" + i0(n) + ".neu"; }
std::string fem_restart_file(const ResultFileFamily& f, int n) { return f.stem + "_fem_" + i0(n) + ".rst"; }
std::string tool_restart_file(const ResultFileFamily& f, int n) { return f.stem + "_tool_" + i0(n) + ".rst"; }
std::string process_file(const ResultFileFamily& f, int w) { return f.stem + "_" + i0(w) + ".tfc"; }
std::string elc_file(const ResultFileFamily& f) { return f.stem + ".elc"; }
std::string wld_file(const ResultFileFamily& f) { return f.stem + ".wld"; }
std::string wst_file(const ResultFileFamily& f) { return f.stem + ".wst"; }
std::string log_file(const ResultFileFamily& f) { return f.stem + ".log"; }
std::string fem_input_file(const ResultFileFamily& f) { return f.stem + "_fem.dat"; }
std::string tool_input_file(const ResultFileFamily& f) { return f.stem + "_tool.dat"; }
std::string initial_step_file(const ResultFileFamily& f) { return f.stem + "_initial.r3d"; }
std::string last_step_file(const ResultFileFamily& f) { return f.stem + "_last.r3d"; }
std::string continue_step_file(const ResultFileFamily& f) { return f.stem + "_continue.r3d"; }

}  // namespace sysio
