// The route executor: menu commands, push buttons and field changes.
#include "shell/routing.hpp"

#include <cmath>
#include <string>

#include "kit/dialog.hpp"
#include "kit/menu.hpp"
#include "locals.hpp"

namespace shell {

int route_call(AppState& app, Handler h, int action, int arg) {
  MainLoopState& L = app.loop;
  switch (h) {
    case Handler::wizard:
      L.wizard_action = action;
      if (action == 3 || action == 5) L.model_sub_op = arg;
      return call_handler(app, h, action, action == 3 || action == 5 ? arg : 0);
    case Handler::batch:
    case Handler::nodal_curves:
    case Handler::node_distance:
    case Handler::view_frame:
    case Handler::preferences:
    case Handler::library_paths:
    case Handler::options:
      L.handler_action = action;
      return call_handler(app, h, action, arg);
    case Handler::simulation:
      L.run_mode = action;
      return call_handler(app, h, action, arg);
    case Handler::rebuild_main_view:
      L.redraw_request = true;
      return call_handler(app, h, action, arg);
    default:
      return call_handler(app, h, action, arg);
  }
}

void rebuild_main_view(AppState& app) { route_call(app, Handler::rebuild_main_view, 0); }

void redraw_view(AppState& app) {
  app.loop.redraw_positions = {0, 0, 0, 0};
  call_handler(app, Handler::redraw_view, 0);
}

std::optional<int> count_of(AppState& app, int count_field) {
  if (handler_registered(app, Handler::case_count)) {
    const int n = call_handler(app, Handler::case_count, count_field, kit::current_dialog());
    if (n >= 0) return n;
  }
  return kit::get_integer(count_field);
}

namespace {

// The count read in its own dialog; the current dialog stays as it was.
std::optional<int> count_in(AppState& app, int count_field, int count_dialog) {
  const int own = kit::current_dialog();
  if (count_dialog == 0 || count_dialog == own) return count_of(app, count_field);
  kit::select_dialog(count_dialog);
  const auto count = count_of(app, count_field);
  kit::select_dialog(own);
  return count;
}

// A spin that selects an entry reaches at least entry 1, whatever the count says.
int spin_limit(int count) { return count < 1 ? 1 : count; }

}  // namespace

bool limit_spin(AppState& app, int spin, int count_field, int count_dialog) {
  const auto count = count_in(app, count_field, count_dialog);
  const auto value = kit::get_integer(spin);
  if (!value) return false;
  // A spin that selects an entry never holds less than 1.
  if (*value < 1) {
    kit::put_integer(spin, 1);
    return false;
  }
  if (!count) return false;
  const int limit = spin_limit(*count);
  if (*value > limit) {
    kit::put_integer(spin, limit);
    return true;
  }
  return false;
}

bool run_route(AppState& app, const Route& route, const kit::Message& m) {
  // The dialog the route works on: the one that sent the event, or the one a step made current. Handlers
  // may make other dialogs current; the route's own reads and writes go to its dialog all the same.
  int route_dialog = m.dialog;
  auto own_dialog = [&route_dialog] {
    if (route_dialog != 0 && kit::current_dialog() != route_dialog) kit::select_dialog(route_dialog);
  };
  for (const Step& s : route) {
    switch (s.op) {
      case Op::end:
        return true;
      case Op::call:
        route_call(app, static_cast<Handler>(s.a), s.b, s.c);
        break;
      case Op::select:
        kit::select_dialog(s.a);
        route_dialog = s.a;
        break;
      case Op::hide:
        kit::hide_dialog();
        break;
      case Op::hide_sender:
        // The hide-only buttons hide their own dialog, whatever dialog was made current meanwhile.
        if (m.dialog != 0) kit::select_dialog(m.dialog);
        kit::hide_dialog();
        break;
      case Op::fit_on:
        app.program.fit_view_request = true;
        break;
      case Op::fit_off:
        app.program.fit_view_request = false;
        break;
      case Op::limit_else:
        own_dialog();
        if (limit_spin(app, m.id, s.a, s.b)) return false;
        break;
      case Op::limit_then:
        own_dialog();
        limit_spin(app, m.id, s.a, s.b);
        break;
      case Op::run:
        own_dialog();
        if (s.fn && !s.fn(app, s.b, m)) return false;
        break;
    }
  }
  return true;
}

void run_follow_ups(AppState& app) {
  for (FollowUpFn fn : app.follow_ups) fn(app);
}

void route_menu_command(AppState& app, const kit::Message& m) {
  // A command held greyed (the open wizard holds those that change the case) does nothing, also when
  // it was queued before the hold.
  if (kit::menu_held(m.id)) return;
  if (const MenuRoute* r = find_menu_route(m.id)) run_route(app, r->route, m);
  run_follow_ups(app);
}

void route_push_button(AppState& app, const kit::Message& m) {
  if (const ButtonRoute* r = find_button_route(m.id)) run_route(app, r->route, m);
  run_follow_ups(app);
}

namespace {

// Whether a route calls anything, beyond making a dialog current and limiting its spin.
bool acts(const Route& route) {
  for (const Step& s : route) {
    if (s.op == Op::end) return false;
    if (s.op == Op::call || s.op == Op::run) return true;
  }
  return false;
}

}  // namespace

void route_field_change(AppState& app, const kit::Message& m) {
  const FieldRoute* r = find_field_route(m.id, m.dialog);
  if (!r) return;
  if (m.id == m.entered) {
    run_route(app, r->inside, m);
    return;
  }
  // A spin chooses what its dialog shows: a number typed into it and left (Tab, a click elsewhere, a
  // button, Enter) is taken as its arrows take it, wherever its own leaving route would take nothing. (Of
  // the fields that take typing, only spins have a route inside them.) Leaving a spin the arrows moved
  // reports nothing new.
  const bool as_arrows = m.typed && !acts(r->leaving) && acts(r->inside);
  run_route(app, as_arrows ? r->inside : r->leaving, m);
}

std::optional<int> typed_count_limit(AppState& app, int dialog, int field) {
  const FieldRoute* r = find_field_route(field, dialog);
  if (!r) return std::nullopt;
  // The count its arrows are limited to, read where the route reads it.
  int route_dialog = dialog;
  for (const Step& s : r->inside) {
    if (s.op == Op::end) break;
    if (s.op == Op::select) route_dialog = s.a;
    if (s.op != Op::limit_else && s.op != Op::limit_then) continue;
    const auto count = count_in(app, s.a, s.b != 0 ? s.b : route_dialog);
    if (!count) return std::nullopt;
    return spin_limit(*count);
  }
  return std::nullopt;
}

void follow_typed_counts(AppState& app) {
  kit::set_typed_limit([&app](int dialog, int field) -> std::optional<double> {
    const auto limit = typed_count_limit(app, dialog, field);
    if (!limit) return std::nullopt;
    return static_cast<double>(*limit);
  });
}

std::string selected_step_menu_text(int step) {
  return "Continue from selected step (" + std::to_string(step) + ")...";
}

void take_over_selected_step(AppState& app) {
  double v = static_cast<double>(app.process_curves.marker_step);
  if (!(v > -2147483648.0)) v = -2147483648.0;  // also a NaN
  if (v > 2147483647.0) v = 2147483647.0;
  // std::lround rounds halves away from zero.
  app.loop.selected_step = static_cast<int>(std::lround(v));
  kit::set_menu_text(40025, selected_step_menu_text(app.loop.selected_step));
}

}  // namespace shell
