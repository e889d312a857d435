#pragma once
// Names of the files of one case, derived from its data file path.
#include <string>
#include <string_view>

namespace sysio {

// The path without its extension; the extension starts at the last '.' after the last '/'. The path
// itself when its last component has no '.'.
std::string case_stem(std::string_view path);
// The path with its last three characters replaced by `ext` (a path under 4 characters gives ext).
std::string swap_last3(std::string_view path, std::string_view ext);

// The result family of a case stem. Step numbers are written without leading zeros or blanks.
struct ResultFileFamily {
  std::string stem;  // <case>
};
ResultFileFamily result_family(std::string_view data_file);       // stem = case_stem(data_file)
std::string model_file(std::string_view data_file);               // swap_last3(data_file, "dat")
std::string step_file(const ResultFileFamily& f, int n);          // <case>_fem<n>.r3d
std::string neutral_file(const ResultFileFamily& f, int n);       // <case>_fem<n>.neu
std::string fem_restart_file(const ResultFileFamily& f, int n);   // <case>_fem_<n>.rst
std::string tool_restart_file(const ResultFileFamily& f, int n);  // <case>_tool_<n>.rst
std::string process_file(const ResultFileFamily& f, int w);       // <case>_<w>.tfc
std::string elc_file(const ResultFileFamily& f);                  // <case>.elc
std::string wld_file(const ResultFileFamily& f);                  // <case>.wld
std::string wst_file(const ResultFileFamily& f);                  // <case>.wst
std::string log_file(const ResultFileFamily& f);                  // <case>.log
std::string fem_input_file(const ResultFileFamily& f);            // <case>_fem.dat
std::string tool_input_file(const ResultFileFamily& f);           // <case>_tool.dat
std::string initial_step_file(const ResultFileFamily& f);         // <case>_initial.r3d
std::string last_step_file(const ResultFileFamily& f);            // <case>_last.r3d
std::string continue_step_file(const ResultFileFamily& f);        // <case>_continue.r3d

}  // namespace sysio
