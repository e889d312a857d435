// The sample objects of a new program folder, made by the parametric builders and the block mesh
// generator of that folder.
#include "library/sample_objects.hpp"

#include <system_error>

#include "library/parametric_objects.hpp"
#include "sysio/fsutil.hpp"

namespace library {

bool write_sample_objects(const std::filesystem::path& program_folder) {
  namespace fs = std::filesystem;
  const fs::path caps = program_folder / "Libraries" / "Electrodes" / "ISO caps";
  const fs::path sheets = program_folder / "Libraries" / "Workpieces" / "Sheets";
  std::error_code ec;
  fs::create_directories(caps, ec);
  if (ec) return false;
  fs::create_directories(sheets, ec);
  if (ec) return false;
  sysio::set_program_folder(program_folder);
  bool ok = build_iso_electrode_a0((caps / "A0_16x20.mob").string(), IsoElectrodeParameters{});
  ok = build_iso_electrode_f1((caps / "F1_16x20.mob").string(), IsoElectrodeParameters{}) && ok;
  ok = build_squared_sheet((sheets / "Squared_12x1.mob").string(), SheetDimensions{}) && ok;
  return ok;
}

}  // namespace library
