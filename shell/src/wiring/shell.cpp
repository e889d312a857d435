// The shell's own routes: File > "Exit", the image exports of the View menu, Help > "About..." and the
// About box; and the repaints of the splash picture and of the main view.
#include "../locals.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

using namespace steps;

}  // namespace

RouteTable shell_routes() {
  RouteTable t;
  t.menus = {
      {40005, {RUN(exit_program)}},
      {40024, {RUN(save_graph_image)}},
      {40023, {RUN(save_colorbar_image)}},
      {40018, {RUN(about)}},
  };
  t.buttons = {
      {1075, {HIDE_SENDER}},
  };
  return t;
}

void wire_shell(AppState& app) {
  add_repaint_hook(app, ViewMode::splash, &repaint_splash);
  add_repaint_hook(app, ViewMode::main_view, &repaint_main_view);
}

}  // namespace shell
