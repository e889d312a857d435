// The case files: File > "New data file..." (6149), "Open data file..." (6150), "Save data file
// as..." (40019) and Input > "Edit data file..." (6013, also queued after Open) reach the wizard's
// slot, which calls the case file routines itself; the case files fill no slot of their own.
#include "shell/wiring.hpp"
#include "wiring.hpp"

namespace shell {

RouteTable casefiles_routes() { return {}; }  // the menus are routed to the wizard's slot

void wire_casefiles(AppState&) {}

}  // namespace shell
