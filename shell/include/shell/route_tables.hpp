#pragma once
// The routing of menu commands, push buttons and field changes as data: every identifier maps to a short
// list of steps (handler calls with their action codes, dialog selections, hides, count limits and pieces
// of logic the shell performs itself). Each subsystem's wiring file gives one fragment of the routes; the
// fragments are merged once, at start-up, into one table in which every identifier has exactly one route.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/message.hpp"
#include "shell/state.hpp"

namespace shell {

// A piece of logic of the shell run as a route step: `b` is the step's own argument; returns false when
// the route must stop after it.
using StepFn = bool (*)(AppState&, int b, const kit::Message&);

enum class Op : std::uint8_t {
  end = 0,      // end of the route
  call,         // a = Handler, b = action, c = argument (sub-operation, library kind, block argument, dialog)
  select,       // a = dialog made current
  hide,         // hide the current dialog
  hide_sender,  // make the sending dialog current, then hide it
  fit_on,       // fit_view_request := true
  fit_off,      // fit_view_request := false
  limit_else,   // a = count field (b: its dialog, 0 the route's): a spin above the count is put back and the
                // route ends there
  limit_then,   // a = count field (b as above): a spin above the count is put back; the route goes on
  run,          // fn with argument b, on the route's dialog
};

struct Step {
  Op op = Op::end;
  int a = 0, b = 0, c = 0;
  StepFn fn = nullptr;
};

constexpr int max_route_steps = 8;
using Route = std::array<Step, max_route_steps>;

struct MenuRoute {
  int id;
  Route route;
};

struct ButtonRoute {
  int id;
  Route route;
};

struct FieldRoute {
  int field;
  int only_dialog;  // 0: any dialog; else the route applies only to events of this dialog
  Route inside;     // change inside the field
  Route leaving;    // the focus left the field
};

// One subsystem's routes, or (merged and sorted by identifier) the whole program's.
struct RouteTable {
  std::vector<MenuRoute> menus;
  std::vector<ButtonRoute> buttons;
  std::vector<FieldRoute> fields;
  // Identifiers that more than one fragment (or one fragment twice) routes: empty in a sound program.
  std::vector<int> duplicates;
};

// Short forms of the steps, for the fragments.
constexpr Step call_step(Handler h, int action, int arg = 0) { return {Op::call, static_cast<int>(h), action, arg}; }
constexpr Step select_step(int dialog) { return {Op::select, dialog, 0, 0}; }
constexpr Step limit_step(int count_field, int count_dialog = 0) { return {Op::limit_else, count_field, count_dialog, 0}; }
constexpr Step limit_then_step(int count_field, int count_dialog = 0) {
  return {Op::limit_then, count_field, count_dialog, 0};
}
constexpr Step run_step(StepFn fn, int b = 0) { return {Op::run, 0, b, 0, fn}; }

// Adds one field row per field of a list, and one per field of a range.
void field_rows(RouteTable& t, std::initializer_list<int> fields, const Route& inside, const Route& leaving = {},
                int only_dialog = 0);
void field_range_rows(RouteTable& t, int first, int last, const Route& inside, const Route& leaving = {});

// Merges fragments: rows sorted by identifier (field rows keep their fragment order among equals), and the
// identifiers routed more than once (a field counts once per dialog it is limited to).
RouteTable merge_routes(std::span<const RouteTable> fragments);

// The program's routes: the fragments of every wired subsystem, merged on first use (start-up); the
// program stops there, naming the identifiers, when one has more than one route.
const RouteTable& routes();

std::span<const MenuRoute> menu_routes();
std::span<const ButtonRoute> button_routes();
std::span<const FieldRoute> field_routes();

const MenuRoute* find_menu_route(int id);
const ButtonRoute* find_button_route(int id);
// The route of a field for events of the given dialog (a few field numbers occur in two dialogs).
const FieldRoute* find_field_route(int field, int dialog);

}  // namespace shell
