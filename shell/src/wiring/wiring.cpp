// The list of wiring files: one line per subsystem.
#include "shell/wiring.hpp"

#include "wiring.hpp"

namespace shell {

namespace {

constexpr Wiring all[] = {
    {"shell", &shell_routes, &wire_shell},
    {"settings", &settings_routes, &wire_settings},
    {"view", &view_routes, &wire_view},
    {"casefiles", &casefiles_routes, &wire_casefiles},
    {"meshgen", &meshgen_routes, &wire_meshgen},
    {"wizard", &wizard_routes, &wire_wizard},
    {"library", &library_routes, &wire_library},
};

}  // namespace

std::span<const Wiring> wirings() { return all; }

void wire_subsystems(AppState& app) {
  for (const Wiring& w : all) w.wire(app);
}

}  // namespace shell
