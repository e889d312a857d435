#pragma once
// The program's menus and every dialog of its resources, loaded on the Qt backend with the main window
// open: the start of the tests that show them as a user sees them. Only for tests built with the Qt backend.
#include "../../kit/qt/qt_access.hpp"
#include "kit/kit.hpp"
#include "sysio/test_paths.hpp"

namespace program_dialogs_qt {

inline kit::ResourceSet start() {
  static int argc = 1;
  static char name[] = "kalven_dialogs";
  static char* argv[] = {name, nullptr};
  kit::start_qt(argc, argv);
  kit::ResourceSet set = kit::ResourceSet::from_folder(test_paths::resources());
  kit::use_resources(set);
  kit::open_main_window("KALVEN(R) 3D", 30001);
  for (const auto& [id, d] : set.dialogs) kit::load_dialog(id);
  kit::qt::process_pending_events();
  return set;
}

}  // namespace program_dialogs_qt
