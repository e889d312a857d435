// The case folder of bench/procs/run_procs.sh and the control file of each step, as the wizard
// writes them:
//   procs_case make <folder> [level=2] [half|none]
//                                             two sheets and two electrodes at step 5 ("case_fem_5.rst",
//                                             "case_tool_5.rst"), in half symmetry (39k elements at
//                                             level 2) or whole (78k), and the first control file
//   procs_case control <folder> <program> [method=1]
//                                             the control file left by the last step, with the
//                                             items of <program> set and its slot 0
//   procs_case refuse <folder> <program>      the same with the slot at 3 (the empty run)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "restart_pair.hpp"

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;

namespace {

int& slot(rc::Control& c, const std::string& program) {
  if (program == "pelimo3") return c.status_surface;
  if (program == "fendor3") return c.status_assemble;
  if (program == "kestrun3") return c.status_renumber;
  if (program == "wobrin3") return c.status_transfer;
  if (program == "sarnix3") return c.status_contact;
  if (program == "ulmeta3") return c.status_boundary;
  std::fprintf(stderr, "unknown program %s\n", program.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: procs_case make|control|refuse <folder> ...\n");
    return 2;
  }
  const std::string what = argv[1];
  const fs::path folder = fs::absolute(argv[2]);
  const std::string restart = (folder / "case_fem_5.rst").string();
  if (what == "make") {
    bench_gen::RestartPairSpec spec;
    spec.level = argc > 3 ? std::atoi(argv[3]) : 2;
    const bool half = argc <= 4 || std::string(argv[4]) != "none";
    spec.symmetry = half ? bench_gen::Symmetry::half : bench_gen::Symmetry::none;
    spec.transfer_blocks = true;
    bench_gen::RestartPair pair = bench_gen::make_restart_pair(spec);
    fs::create_directories(folder);
    if (!rf::write_workpiece(folder / "case_fem_5.rst", pair.workpiece, rf::Profile::rewriter) ||
        !rf::write_tools(folder / "case_tool_5.rst", pair.tools))
      return 1;
    rc::Control c;  // the wizard's reset values
    c.target_path = restart;
    c.input_kind = 1;
    c.symmetry_yz = half ? 1 : 0;
    std::printf("elements %d nodes %d\n", pair.workpiece.header.element_count, pair.workpiece.header.node_count);
    return rc::write(folder / rc::file_name, c) ? 0 : 1;
  }
  if (argc < 4) return 2;
  const std::string program = argv[3];
  rc::Control c = rc::start_values();
  if (!rc::read(folder / rc::file_name, c)) return 1;
  c.target_path = restart;
  if (program == "fendor3") c.remeshed_objects = "none";
  if (program == "kestrun3") c.target_path = (folder / "case_fem_5.gen").string();
  if (program == "wobrin3") c.transfer_method = argc > 4 ? std::atoi(argv[4]) : 1;
  slot(c, program) = what == "refuse" ? 3 : 0;
  return rc::write(folder / rc::file_name, c) ? 0 : 1;
}
