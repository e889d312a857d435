// The list of wiring files: one line per subsystem.
#include "shell/wiring.hpp"

#include "wiring.hpp"

namespace shell {

namespace {

// Each entry names a subsystem and pairs its route-table builder with its wiring routine;
// wire_subsystems runs the wiring routines in the order listed here.
constexpr Wiring all[] = {
    {"shell", &shell_routes, &wire_shell},       {"settings", &settings_routes, &wire_settings},
    {"view", &view_routes, &wire_view},          {"casefiles", &casefiles_routes, &wire_casefiles},
    {"meshgen", &meshgen_routes, &wire_meshgen}, {"wizard", &wizard_routes, &wire_wizard},
    {"runs", &runs_routes, &wire_runs},          {"library", &library_routes, &wire_library},
    {"remesh", &remesh_routes, &wire_remesh},    {"editor", &editor_routes, &wire_editor},
    {"results", &results_routes, &wire_results}, {"curves", &curves_routes, &wire_curves},
};

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const Wiring> wirings() { return all; }

void wire_subsystems(AppState& app) {
  for (const Wiring& w : all) w.wire(app);
}

}  // namespace shell
