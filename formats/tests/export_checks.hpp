#pragma once
// The exports read back by independent readers: Debian's Python with its csv module, numpy, pandas and
// meshio, through the check scripts of tests/data. A test writes what it meant the file to hold as an
// expectation (plain whitespace-separated numbers), runs the script on the file and the expectation, and
// sees the script's findings on stderr. Scripts exit 77 when a module they need is missing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "formats/gid_post.hpp"
#include "formats/process_csv.hpp"
#include "sysio/process.hpp"

namespace export_checks {

namespace fs = std::filesystem;

enum class Verdict { passed, failed, skipped };

struct CheckRun {
  Verdict verdict = Verdict::failed;
  std::string why;  // for a skip or a failure
};

// A real as text that reads back as exactly the same value (the float widened to double).
inline std::string real(float v) {
  char s[32];
  std::snprintf(s, sizeof s, "%.17g", double(v));
  return s;
}

template <class T>
void put_all(std::ofstream& out, const std::vector<T>& v) {
  for (const T& x : v) {
    if constexpr (std::is_floating_point_v<T>)
      out << real(x) << '\n';
    else
      out << x << '\n';
  }
}

// The table and block the process-curve CSV should hold.
inline void write_csv_expectation(const fs::path& path, const formats::process_csv::ProcessCsvContent& c) {
  std::ofstream out(path);
  const auto& l = c.layout;
  out << "layout " << l.electrical << ' ' << l.tools << ' ' << l.welds << ' ' << l.objects << ' ' << l.interfaces
      << "\nrows " << c.rows << '\n';
  put_all(out, c.values);
  out << "strength " << c.strength_test.size() << '\n';
  for (const auto& r : c.strength_test)
    out << r.step << ' ' << real(r.time) << ' ' << real(r.elongation) << ' ' << real(r.load) << '\n';
}

// The mesh and nodal values the GiD pair should hold.
inline void write_gid_expectation(const fs::path& path, const formats::gid_post::GidContent& c) {
  std::ofstream out(path);
  out << "step " << c.step << "\nnodes " << c.node_count << "\nelements " << c.element_count << "\ntools "
      << c.tools.size() << '\n';
  put_all(out, c.coords);
  put_all(out, c.connectivity);
  put_all(out, c.materials);
  for (const auto& t : c.tools) {
    out << "tool " << t.nodes.size() / 3 << ' ' << t.triangles.size() / 3 << '\n';
    put_all(out, t.nodes);
    put_all(out, t.triangles);
  }
  out << "values\n";
  for (const auto* v : {&c.force, &c.velocity, &c.temperature, &c.strain_rate, &c.strain, &c.stress, &c.damage,
                        &c.current_density, &c.peak_temperature})
    put_all(out, *v);
}

// Runs tests/data/<script> with the arguments under Debian's python3 (the one with Debian's modules).
inline CheckRun run_check(const std::string& script, const std::vector<std::string>& args) {
  const fs::path python = "/usr/bin/python3";
  if (!fs::exists(python)) return {Verdict::skipped, "no Debian python3"};
  std::vector<std::string> argv{(fs::path(KALVEN_EXPORT_CHECKS_SCRIPTS) / script).string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const sysio::ProcessResult r = sysio::run_and_wait({python, argv, {}, {}});
  if (r.kind != sysio::ProcessResult::Kind::Exited) return {Verdict::failed, script + " did not exit"};
  if (r.code == 77) return {Verdict::skipped, script + ": a Python module it needs is not installed"};
  if (r.code != 0) return {Verdict::failed, script + " exited with " + std::to_string(r.code)};
  return {Verdict::passed, {}};
}

// Where the checks leave files for a person to look at (the VTU of a GiD pair).
inline fs::path output_folder() {
  const fs::path dir = KALVEN_EXPORT_CHECKS_OUTPUT;
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

}  // namespace export_checks
