#include "sarnix3/ensure_tool_contact.hpp"

#include <vector>

#include "formats/tool_contact_report.hpp"
#include "remesh_steps/kernels.hpp"
#include "sysio/fields.hpp"

namespace sarnix3 {

namespace fs = std::filesystem;
namespace rf = formats::restart_file;
namespace rs = remesh_steps;

int ensure_tool_contact_with(rs::StepRun& run, ProjectRoutine project) {
  const formats::remesh_control::Control& c = run.control;
  const std::string target(sysio::trim_right(c.target_path));
  auto in_folder = [&](const std::string& name) {
    fs::path p(name);
    return p.is_relative() ? run.folder / p : p;
  };

  const std::string rs2 = rs::make_rs2_name(target);
  rf::Workpiece w;
  if (formats::Outcome o = rf::read_workpiece(in_folder(rs2), w); !o)
    return o.status == formats::Status::unsupported ? status_old_version : status_restart_unreadable;
  const std::optional<std::string> tool_name = rs::make_tool_restart_name(target);
  if (!tool_name) return status_tool_unreadable;
  rf::ToolSet tools;
  if (!rf::read_tools(in_folder(rs::make_rs2_name(*tool_name)), tools)) return status_tool_unreadable;

  // The surface nodes of the workpiece, in the order the boundary faces give them.
  const int N = w.header.node_count, E = w.header.element_count;
  std::vector<int> candidates(std::size_t(N), 0);
  const int count =
      rs::collect_boundary_face_nodes(std::span<const int>(w.elements.data(), std::size_t(E) * 8), candidates, E);
  candidates.resize(std::size_t(count));

  std::string report;
  formats::tool_contact_report::begin(report);
  int status = rs::status_done;
  if (!project(std::span<double>(w.nodes.data(), w.nodes.size()), candidates, tools, c.reprojection_tolerance, report,
               status))
    return rs::status_does_not_fit;
  if (status != rs::status_done) {
    // The restart stays as it was; the report keeps the nodes moved before the facet was met.
    return run.outputs.stage(run.folder / formats::tool_contact_report::file_name, report) ? status_undefined_plane
                                                                                           : rs::status_output_failed;
  }
  // The restart is encoded straight into its staged file, after the report. A value that does not
  // fit its field decides before a file that cannot be written.
  auto does_not_fit = [&] {
    return rf::encode_workpiece_pieces(w, rf::Profile::rewriter, [](std::string_view) { return true; }).status ==
           formats::Status::too_large;
  };
  if (!run.outputs.stage(run.folder / formats::tool_contact_report::file_name, report))
    return does_not_fit() ? rs::status_does_not_fit : rs::status_output_failed;
  formats::Outcome encoded;
  if (!run.outputs.stage_pieces(in_folder(rs2), [&](const rs::StagedOutputs::PutPiece& put) {
        encoded = rf::encode_workpiece_pieces(w, rf::Profile::rewriter, put);
        return bool(encoded);
      }))
    return encoded.status == formats::Status::too_large ? rs::status_does_not_fit : rs::status_output_failed;
  return rs::status_done;
}

int ensure_tool_contact(rs::StepRun& run) { return ensure_tool_contact_with(run, project_nodes_to_tools); }

}  // namespace sarnix3
