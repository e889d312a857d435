#pragma once
// The scenario fixture: the whole program started on the headless kit in a fresh temporary program folder
// (made current, as the program expects), with the sample databases and every wired subsystem, driven as
// a user drives it and read back as the user sees it.
//
//   scenario::Program p;                 // folder, kit and a fresh state; nothing started yet
//   p.start();                           // the program's own start-up
//   p.menu(6717);                        // Input > Preferences...
//   p.select(1674, 6666, 1);             // pick the first material
//   p.click(1674, 6656);                 // OK
//   EXPECT_EQ(p.read_file("prefs.dbs"), expected_bytes);
//
// Every action queues what the kit would queue for it and then runs the program's message loop until
// nothing is left (queued follow-up commands included). Answers to message boxes and choosers are given
// before the action that asks for them; a box nobody answered takes its default button and counts in
// unanswered(). Before start() a test may put files into folder() or put its own routines into the
// handler slots of app(); the wiring leaves slots that are filled already as they are.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/headless.hpp"
#include "kit/scene.hpp"
#include "shell/state.hpp"

namespace scenario {

struct Options {
  bool sample_databases = true;    // the sample Material.dbs and Machine.dbs in the program folder
  int width = 1200, height = 800;  // client size of the main window, in pixels
};

class Program {
 public:
  explicit Program(Options options = {});
  ~Program();  // the kit stops, the previous current folder returns, the program folder goes
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // --- life -----------------------------------------------------------------------------------------------
  void start();    // the program's start-up, up to the first wait for an event
  void restart();  // the program ends and starts again in the same folder with a fresh state
  shell::AppState& app() { return *app_; }
  bool running() const { return app_->window.running; }

  // --- the program folder -----------------------------------------------------------------------------------
  const std::filesystem::path& folder() const { return folder_; }
  std::string path(std::string_view name) const;  // folder()/name, as the program writes paths
  bool exists(std::string_view name) const;
  std::string read_file(std::string_view name) const;  // the bytes; empty when the file is missing
  void write_file(std::string_view name, std::string_view bytes) const;

  // --- the user's actions -----------------------------------------------------------------------------------
  void menu(int command);                                              // a command of the main or the floating menu
  void click(int dialog, int control);                                 // push button, check box or radio button
  void type(int dialog, int field, std::string_view text);             // typed over; no event until the focus moves
  void leave(int dialog, int field, int next);                         // the focus moves from `field` to `next`
  void enter(int dialog, int field, std::string_view text, int next);  // type, then leave
  void select(int dialog, int field, int item);                        // list or combo entry, from 1
  void key(int code);                                                  // a key in the 3D view
  void double_click(int x, int y);                                     // at a pixel of the main window's client area
  // At the pixel where the current camera shows the world point p in the 3D view (the kit's current GL
  // target); false (nothing done) when the point lies behind the eye or outside the view.
  bool double_click_at(std::array<float, 3> p);
  void answer_box(int answer);                         // the next message box: 1 OK or Yes, 2 No
  void answer_file(std::optional<std::string> file);   // the next file chooser; nullopt cancels
  void answer_folder(std::optional<std::string> dir);  // the next folder chooser; nullopt cancels
  void run();  // the message loop until nothing is left (after events queued by other means)

  // --- what the user sees ----------------------------------------------------------------------------------
  const kit::FieldModel& field(int dialog, int id) const;
  std::string text(int dialog, int id) const { return field(dialog, id).text; }
  bool shown(int dialog) const;
  bool menu_enabled(int command) const;  // the menu entry or submenu with this id exists and can be chosen
  const std::vector<kit::headless::BoxRecord>& boxes() const;
  const std::vector<kit::headless::ChooserRecord>& choosers() const;
  int unanswered() const;               // message boxes and choosers nobody answered
  const kit::SceneData& scene() const;  // the scene last built, as data
  // The pixel of the 3D view where the current camera shows p; nullopt behind the eye or outside.
  std::optional<std::array<int, 2>> pixel_of(std::array<float, 3> p) const;

 private:
  void start_kit();

  Options options_;
  std::filesystem::path folder_, previous_;
  std::unique_ptr<shell::AppState> app_;
};

}  // namespace scenario
