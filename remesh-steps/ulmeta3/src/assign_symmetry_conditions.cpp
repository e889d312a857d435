/*
 * Runs the boundary-code step on one of two inputs, chosen by the control file's input kind: a
 * model file, whose own symmetry flags replace the control file's planes, or the new restart named
 * after the target path. Either way the mesh goes through code_boundary, the computed boundary
 * list and codes replace the ones read, and the re-encoded bytes are staged on run.outputs. A face
 * without a plane, an input that does not read or an encoding that does not fit returns its status
 * before anything is staged, while status_no_code still stages the rewritten file.
 */
#include "ulmeta3/assign_symmetry_conditions.hpp"

#include "formats/model_file_boundary.hpp"
#include "formats/restart_file.hpp"
#include "sysio/fields.hpp"

namespace ulmeta3 {

namespace fs = std::filesystem;
namespace rf = formats::restart_file;
namespace mf = formats::model_file;

namespace {

// Relative paths from the control file are taken from the step's folder; absolute ones are used as
// they stand.
fs::path in_folder(const remesh_steps::StepRun& run, fs::path p) { return p.is_relative() ? run.folder / p : p; }

// The model file named in the control file, read and rewritten with the new list and codes. The
// file's own symmetry flags are the planes, and go back into the control file.
int code_model_file(remesh_steps::StepRun& run) {
  formats::remesh_control::Control& c = run.control;
  const fs::path path = in_folder(run, fs::path(sysio::trim(c.target_path)));
  mf::BoundaryStepModel m;
  if (!mf::read_boundary_step(path, m)) return status_model_unreadable;
  // Only when the objects record was read do the file's flags overwrite the control's, so they
  // drive the coding below and also go back into the control file.
  if (m.objects_record_read) {
    c.symmetry_xy = m.symmetry_xy;
    c.symmetry_yz = m.symmetry_yz;
    c.symmetry_zx = m.symmetry_zx;
  }
  const int n = m.header.node_count, e = m.header.element_count;
  const PlaneSwitches planes{c.symmetry_xy, c.symmetry_yz, c.symmetry_zx, c.angular_symmetry, c.symmetry_angle};
  BoundaryCoding coded = code_boundary(n, e, std::span<const double>(m.nodes.data(), m.nodes.size()),
                                       std::span<const int>(m.elements.data(), m.elements.size()), planes);
  if (coded.face_without_plane) return status_face_without_plane;
  m.surface_nodes = core::OneBased<int, 1>(int(coded.list.size()));
  std::copy(coded.list.begin(), coded.list.end(), m.surface_nodes.begin());
  m.boundary_code = std::move(coded.codes);
  std::string bytes;
  if (!mf::encode_boundary_step(m, bytes)) return remesh_steps::status_does_not_fit;
  if (!run.outputs.stage(path, bytes)) return remesh_steps::status_output_failed;
  // Zero coded nodes still leaves the rewritten file staged; only the status differs.
  return coded.coded_node_count > 0 ? remesh_steps::status_done : status_no_code;
}

}  // namespace

int assign_symmetry_conditions(remesh_steps::StepRun& run) {
  formats::remesh_control::Control& c = run.control;
  // Input kinds other than the model file and the new restart write nothing but the status.
  if (c.input_kind == 0) return code_model_file(run);
  if (c.input_kind != 1) return status_no_code;

  // The restart name is derived from the target path, so a target such as case_fem_5.rst reads
  // case_fem_5.rs2.
  const fs::path restart = in_folder(run, fs::path(remesh_steps::make_rs2_name(sysio::trim(c.target_path))));
  rf::Workpiece w;
  // A format the reader marks unsupported gives status 6; any other read failure, such as a
  // missing or cut file, gives status 4.
  if (formats::Outcome read = rf::read_workpiece(restart, w); !read)
    return read.status == formats::Status::unsupported ? status_old_version : status_restart_unreadable;

  const int n = w.header.node_count, e = w.header.element_count;
  const PlaneSwitches planes{c.symmetry_xy, c.symmetry_yz, c.symmetry_zx, c.angular_symmetry, c.symmetry_angle};
  BoundaryCoding coded = code_boundary(n, e, std::span<const double>(w.nodes.data(), w.nodes.size()),
                                       std::span<const int>(w.elements.data(), w.elements.size()), planes);
  if (coded.face_without_plane) return status_face_without_plane;

  // The list and codes read are replaced by the ones computed.
  w.header.surface_node_count = int(coded.list.size());
  w.surface_nodes = core::OneBased<int, 1>(int(coded.list.size()));
  std::copy(coded.list.begin(), coded.list.end(), w.surface_nodes.begin());
  w.boundary_code = std::move(coded.codes);
  w.header.coded_node_count = coded.coded_node_count;
  std::string bytes;
  if (!rf::encode_workpiece(w, rf::Profile::rewriter, bytes)) return remesh_steps::status_does_not_fit;
  if (!run.outputs.stage(restart, bytes)) return remesh_steps::status_output_failed;
  return coded.coded_node_count > 0 ? remesh_steps::status_done : status_no_code;
}

}  // namespace ulmeta3
