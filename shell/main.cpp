// KALVEN3D: the main program on the Qt backend. The folder it is started in is its program folder.
#include <filesystem>

#include "kit/kit.hpp"
#include "shell/application.hpp"
#include "shell/state.hpp"

namespace {

// The subsystems register their entry routines here as they join the program, e.g.
//   wizard::register_shell_handlers(app);
void register_subsystem_handlers(shell::AppState& app) { (void)app; }

}  // namespace

int main(int argc, char** argv) {
  kit::start_qt(argc, argv);
#ifdef KALVEN_RESOURCE_FOLDER
  kit::use_resources(kit::ResourceSet::from_folder(KALVEN_RESOURCE_FOLDER));
#else
  kit::use_resources(kit::ResourceSet::embedded());
#endif
  // The application state is large: it lives for the whole run, not on the stack.
  static shell::AppState app;
  register_subsystem_handlers(app);
  const int code = shell::run_application(app);
  kit::stop();
  return code;
}
