// Start-up: program folder, work and library folders, the current data file, the start values of the
// program state, the main window with its menu, splash picture and status bar, and the dialogs.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/message.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "locals.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/process.hpp"
#include "shell/application.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"

namespace shell {

namespace {

namespace fs = std::filesystem;

constexpr int start_dialog_ids[] = {1669, 1671, 1665, 1674, 6001, 111,  120,  6051, 1666, 6112, 101,  1677, 103,
                                    102,  110,  112,  114,  113,  116,  121,  1656, 1664, 1657, 1673, 1658, 1659,
                                    1660, 1661, 1662, 1663, 1667, 1668, 1670, 1675, 1676, 1678, 1679, 104};

// A folder that exists already, or cannot be created, is passed over silently.
void make_folder(const std::string& path) {
  std::error_code ec;
  fs::create_directory(path, ec);
}

}  // namespace

const char* const mouse_help_text =
    "Right click:  Floating menu  -  Middle button:  Rotate  -  Scroll:  Zoom  -  Left button:  Pan  -  "
    "Press H:  High definition";

const int* start_dialogs(int* count) {
  if (count) *count = static_cast<int>(std::size(start_dialog_ids));
  return start_dialog_ids;
}

void load_all_dialogs() {
  for (int id : start_dialog_ids) kit::load_dialog(id);
}

std::string latest_data_file(const std::string& program_directory) {
  const std::string fallback = sysio::join(sysio::join(program_directory, "Work"), "Untitled.i3d");
  // One line of a path; a pipe, a device or a file far too large reads as damaged, never hangs.
  sysio::ListReader in;
  if (!sysio::ListReader::open(program_directory + "/latestfilepath.lfp", in, 64 << 10)) return fallback;
  if (in.at_end()) return fallback;
  std::string line(in.raw_line());
  // The record is written (1X,A256): the path is the 256 characters after the leading blank; a
  // longer line is cut, trailing blanks do not count.
  line = line.empty() ? line : line.substr(1);
  if (line.size() > 256) line.resize(256);
  line = std::string(sysio::trim_right(line));
  if (line.size() < 4) return fallback;
  const std::string ext = line.substr(line.size() - 4);
  if (ext != ".i3d" && ext != ".I3D") return fallback;
  return line;
}

void init_colour_scales(ContourColourScales& s) {
  for (auto& t : s.colour) t.create(40, 0);
  for (auto& t : s.mono) t.create(16, 0);
  for (auto& t : s.grey) t.create(16, 0);
  auto& r = s.colour[0];
  auto& g = s.colour[1];
  auto& b = s.colour[2];
  const int red_rise[] = {64, 128, 160, 192, 224, 240};
  for (int i = 0; i < 6; ++i) r(22 + i) = red_rise[i];
  for (int band = 28; band <= 40; ++band) r(band) = 255;
  const int green_rise[] = {64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240};
  for (int i = 0; i < 12; ++i) g(2 + i) = green_rise[i];
  g(14) = 248;
  for (int band = 15; band <= 28; ++band) g(band) = 255;
  const int green_fall[] = {248, 232, 216, 200, 184, 168, 152, 136, 120, 104, 88, 72};
  for (int i = 0; i < 12; ++i) g(29 + i) = green_fall[i];
  for (int band = 1; band <= 15; ++band) b(band) = 255;
  const int blue_fall[] = {224, 192, 160, 128, 64};
  for (int i = 0; i < 5; ++i) b(16 + i) = blue_fall[i];

  const int mono_rg[] = {190, 180, 162, 139, 116, 93, 70, 46, 0, 0};
  const int mono_b[] = {246, 241, 236, 232, 227, 223, 218, 213, 204, 170};
  for (int band = 1; band <= 10; ++band) {
    s.mono[0](band) = mono_rg[band - 1];
    s.mono[1](band) = mono_rg[band - 1];
    s.mono[2](band) = mono_b[band - 1];
    for (auto& t : s.grey) t(band) = 221 - 17 * (band - 1);
  }
}

void init_program_state(AppState& app) {
  ProgramWide& p = app.program;
  std::error_code ec;
  p.program_directory = fs::current_path(ec).string();
  // The file routines of every subsystem find the settings files and programs there too.
  sysio::set_program_folder(p.program_directory);
  const std::string& dir = p.program_directory;
  make_folder(dir + "/Work");
  app.paths.data_file = latest_data_file(dir);
  app.paths.result_file.clear();
  make_folder(dir + "/Libraries");
  make_folder(dir + "/Libraries/Electrodes");
  make_folder(dir + "/Libraries/Workpieces");
  p.processor_count = sysio::processor_count();

  app.loop = MainLoopState{};
  app.camera = ViewCamera{};
  p.pick_state = PickState::point_info;
  p.fit_view_request = false;
  p.damage_item_present = true;
  DisplayOptions& d = app.display;
  d = DisplayOptions{};
  d.light_1 = app.camera.default_light_1;
  d.light_2 = app.camera.default_light_2;
  d.visible_objects.create(app.loop.object_count, 1);
  d.visible_tools.create(1, 1);
  init_colour_scales(app.colour_scales);
}

constexpr std::uint64_t splash_pixel_budget = std::uint64_t{1} << 23;

std::array<double, 2> splash_band(int w) {
  const double x1 = std::max(0.0, (static_cast<double>(w) - 800.0) / (2.0 * w));
  return {x1, 1.0 - x1};
}

void draw_splash(const std::string& program_directory) {
  kit::select_target(kit::Target{});
  const int w = kit::target_size().w;
  if (w <= 0) return;  // no client area: nothing to draw into
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
  const auto band = splash_band(w);
  // The top three quarters of the window (areas count y upwards).
  kit::set_area(band[0], 0.25, band[1], 1.0);
  // Decoded once and kept; a picture beyond a 4K screen's worth of pixels is not a splash picture.
  const std::string file = "KALVEN3D.dll";
  kit::draw_picture_file(program_directory.empty() ? file : program_directory + "/" + file, splash_pixel_budget);
}

void start_application(AppState& app) {
  // A write past a file-size limit then fails and is reported instead of ending the program.
  sysio::ignore_file_size_signal();
  // Every subsystem's handlers and repaints; the routes are merged here too, before the first event.
  wire_subsystems(app);
  routes();
  follow_typed_counts(app);
  init_program_state(app);
  app.program.scene_capacity = 0;
  app.paths.title = "KALVEN(R) 3D";
  kit::open_main_window(app.paths.title, 30001);
  draw_splash(app.program.program_directory);
  recreate_offscreen_bitmap(app);
  kit::insert_menu_item(40016, kit::MenuPlace::end_of_popup, 40018, "About KALVEN(R) 3D");
  kit::delete_menu_item(40000);
  kit::delete_menu_item(40008);
  load_all_dialogs();
  kit::select_gl_target(kit::Target{});
  kit::set_status_text(mouse_help_text);
  kit::enable_messages(kit::msg_field, true);
  kit::enable_messages(kit::msg_double_click, true);
  // The preferences, when the settings routine is there; a missing file keeps the built-in values.
  route_call(app, Handler::preferences, 16);
  app.loop.queued_command = 0;
  run_follow_ups(app);
  app.window.running = true;
}

int run_application(AppState& app) {
  start_application(app);
  run_message_loop(app);
  return 0;
}

}  // namespace shell
