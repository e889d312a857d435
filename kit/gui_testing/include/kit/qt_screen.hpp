#pragma once
// The Qt backend set up on the X display for a GUI test or a benchmark: the application object under the
// program's name, the program's menus and dialogs, and its main window.
#include <cstdio>
#include <string_view>

#include "kit/kit.hpp"
#include "kit/message.hpp"
#include "kit/resources.hpp"
#include "kit/window.hpp"
#include "sysio/test_paths.hpp"

namespace kit::gui_testing {

// Starts the Qt backend (the application object once per process) with the program's resources.
inline void start_qt_screen(const char* program) {
  static int argc = 1;
  static char name[64];
  static char* argv[] = {name, nullptr};
  std::snprintf(name, sizeof name, "%s", program);
  kit::start_qt(argc, argv);
  kit::use_resources(kit::ResourceSet::from_folder(test_paths::resources()));
}

// The same, with the main window open under `title`.
inline void start_main_window(const char* program, std::string_view title = "KALVEN(R) 3D") {
  start_qt_screen(program);
  kit::open_main_window(title, 30001);
}

}  // namespace kit::gui_testing
