// The case files: File > "New data file..." (6149), "Open data file..." (6150), "Save data file
// as..." (40019) and Input > "Edit data file..." (6013, also queued after Open) reach the wizard's
// slot, which calls the case file routines itself; the case files fill no slot of their own.
#include "../locals.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

using namespace steps;

}  // namespace

RouteTable casefiles_routes() {
  RouteTable t;
  t.menus = {
      {6149, {W(1)}},
      {6150, {W(23)}},
      {40019, {W(26)}},
      {6013, {RUN(edit_data_file), W(14)}},
  };
  return t;
}

void wire_casefiles(AppState&) {}

}  // namespace shell
