#pragma once
// Shared pieces of the settings tests: the file fixtures of the file-module tests, and the headless kit
// with the program's dialogs.
#include "fixtures.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "shell/application.hpp"
#include "shell/machine_database.hpp"
#include "shell/material_database.hpp"
#include "shell/settings_handlers.hpp"
#include "shell/state.hpp"
#include "sysio/test_paths.hpp"

namespace settings_test {

using format_fixtures::fixture_machine;
using format_fixtures::fixture_material;
using format_fixtures::fixture_materials;
using format_fixtures::ProgramFolder;
using format_fixtures::read_bytes;
using format_fixtures::write_bytes;

// The kit on the headless backend with the program's resources, the settings dialogs loaded, field-change
// messages on, and the settings routines registered.
inline void start_kit(shell::AppState& app, const std::string& program_directory) {
  kit::start_headless();
  kit::use_resources(kit::ResourceSet::from_folder(test_paths::resources()));
  kit::load_dialog(1674);
  kit::load_dialog(1679);
  kit::enable_messages(kit::msg_field, true);
  shell::register_settings_handlers(app);
  app.program.program_directory = program_directory;
  app.program.processor_count = 8;
}

// Dispatches what the scripted user actions queued, as the message loop does.
inline void pump(shell::AppState& app) {
  while (!kit::model::queue().empty()) shell::dispatch_message(app, kit::poll_message());
}

inline const kit::FieldModel& field(int dialog, int id) { return kit::headless::field(dialog, id); }

}  // namespace settings_test
