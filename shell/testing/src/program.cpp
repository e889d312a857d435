// The scenario fixture: the program on the headless kit in a temporary program folder.
#include "scenario/program.hpp"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kit/draw2d.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "sample_databases.hpp"
#include "shell/application.hpp"

namespace scenario {

namespace fs = std::filesystem;
namespace hl = kit::headless;

namespace {

// The folder name joins the process id with a counter kept across calls, so two fixtures in one
// process, or tests in parallel processes, get separate folders; process 4211's third fixture, for
// example, gets kalven_scenario_4211_2. A leftover folder of that name is removed first, so each
// fixture starts empty.
fs::path fresh_folder() {
  static int n = 0;
  const fs::path p =
      fs::temp_directory_path() / ("kalven_scenario_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

}  // namespace

// Members start in declared order, so the folder exists before previous_ records the current
// folder. The sample databases are written before anything else, and a failure throws; the folder
// then becomes current before the kit starts and the fresh state is made.
Program::Program(Options options) : options_(options), folder_(fresh_folder()), previous_(fs::current_path()) {
  if (options_.sample_databases) {
    std::string error;
    if (!vestorin::write_sample_databases(folder_, &error))
      throw std::runtime_error("scenario: the sample databases could not be written: " + error);
  }
  fs::current_path(folder_);
  start_kit();
  app_ = std::make_unique<shell::AppState>();
}

// The kit stops before the folder is left and removed; the error_code overloads keep a failed
// folder change or removal from throwing out of the destructor.
Program::~Program() {
  kit::stop();
  std::error_code ec;
  fs::current_path(previous_, ec);
  fs::remove_all(folder_, ec);
}

void Program::start_kit() {
  kit::start_headless();
  kit::use_resources(kit::ResourceSet::from_folder(KALVEN_SCENARIO_RESOURCES));
  hl::set_client_size(options_.width, options_.height);
}

void Program::start() { shell::start_application(*app_); }

void Program::restart() {
  // The folder's files stay, so the new run sees what the earlier one wrote; the current folder is
  // set again in case the test or the program moved it.
  kit::stop();
  fs::current_path(folder_);  // the program folder is the current folder at start-up
  start_kit();
  app_ = std::make_unique<shell::AppState>();
  start();
}

std::string Program::path(std::string_view name) const { return (folder_ / name).string(); }

bool Program::exists(std::string_view name) const { return fs::exists(folder_ / name); }

std::string Program::read_file(std::string_view name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Program::write_file(std::string_view name, std::string_view bytes) const {
  std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Program::run() {
  // A queued command from 1 to 4 keeps the loop going even when the kit's queue is empty, so
  // follow-up commands run before run() returns; loop_once returning false, when the program has
  // ended, stops the loop at once.
  auto queued = [this] { return app_->loop.queued_command >= 1 && app_->loop.queued_command <= 4; };
  while (!kit::model::queue().empty() || queued())
    if (!shell::loop_once(*app_)) break;
}

void Program::menu(int command) {
  hl::menu(command);
  run();
}

void Program::click(int dialog, int control) {
  hl::click(dialog, control);
  run();
}

void Program::type(int dialog, int field, std::string_view text) { hl::type_text(dialog, field, text); }

void Program::leave(int dialog, int field, int next) {
  hl::leave(dialog, field, next);
  run();
}

void Program::enter(int dialog, int field, std::string_view text, int next) {
  type(dialog, field, text);
  leave(dialog, field, next);
}

void Program::select(int dialog, int field, int item) {
  hl::select(dialog, field, item);
  run();
}

void Program::key(int code) {
  hl::key(code);
  run();
}

void Program::double_click(int x, int y) {
  hl::double_click(x, y);
  run();
}

bool Program::double_click_at(std::array<float, 3> p) {
  const auto px = pixel_of(p);
  if (!px) return false;
  const kit::Target t = kit::current_gl_target();
  // The click goes to the pane that is the current GL target, or with 0 when that target is not a
  // pane.
  hl::double_click((*px)[0], (*px)[1], t.kind == kit::Target::pane ? t.id : 0);
  run();
  return true;
}

void Program::answer_box(int answer) { hl::answer_box(answer); }
void Program::answer_file(std::optional<std::string> file) { hl::answer_file(std::move(file)); }
void Program::answer_folder(std::optional<std::string> dir) { hl::answer_folder(std::move(dir)); }

const kit::FieldModel& Program::field(int dialog, int id) const { return hl::field(dialog, id); }

bool Program::shown(int dialog) const {
  const kit::DialogModel* d = kit::model::find_dialog(dialog);
  return d && d->shown;
}

bool Program::menu_enabled(int command) const {
  const kit::MenuNode* n = kit::model::find_menu_node(command);
  return n && n->enabled;
}

const std::vector<hl::BoxRecord>& Program::boxes() const { return hl::boxes(); }
const std::vector<hl::ChooserRecord>& Program::choosers() const { return hl::choosers(); }
int Program::unanswered() const { return hl::unscripted_count(); }
const kit::SceneData& Program::scene() const { return *kit::current_scene(); }

// The kit's fixed perspective: tan of half the horizontal field 1/6, of half the vertical field (h/w)/6;
// pixel centres at ((x + 0.5) / w, 1 - (y + 0.5) / h) of the 3D view (the current GL target).
std::optional<std::array<int, 2>> Program::pixel_of(std::array<float, 3> p) const {
  const kit::Camera3d c = kit::current_camera();
  auto sub = [](auto a, auto b) { return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
    return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto dot = [](std::array<double, 3> a, std::array<double, 3> b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto unit = [&](std::array<double, 3> a) {
    const double l = std::sqrt(dot(a, a));
    return l > 0 ? std::array<double, 3>{a[0] / l, a[1] / l, a[2] / l} : a;
  };
  const std::array<double, 3> eye{c.eye[0], c.eye[1], c.eye[2]};
  const std::array<double, 3> forward = unit(sub(std::array<double, 3>{c.target[0], c.target[1], c.target[2]}, eye));
  const std::array<double, 3> right = unit(cross(forward, {c.up[0], c.up[1], c.up[2]}));
  const std::array<double, 3> up = cross(right, forward);
  const std::array<double, 3> d = sub(std::array<double, 3>{p[0], p[1], p[2]}, eye);
  const double depth = dot(d, forward);
  // Points on or behind the eye plane are refused; the negated test also refuses a NaN depth.
  if (!(depth > 0)) return std::nullopt;
  const kit::Size2 s = kit::target_size(kit::current_gl_target());
  if (s.w <= 0 || s.h <= 0) return std::nullopt;
  // For a 1200 by 800 view, a point 12 ahead and 1 to the right gives nx = 6 × 1 / 12 = 0.5 and x
  // = floor(1.5 / 2 × 1200) = 900; a point straight ahead has ny = 0 and y = 400. The vertical
  // value is scaled by w/h because the vertical half-field is narrower by that ratio.
  const double nx = 6.0 * dot(d, right) / depth;
  const double ny = 6.0 * dot(d, up) / depth * s.w / s.h;
  if (std::abs(nx) > 1.0 || std::abs(ny) > 1.0) return std::nullopt;
  const int x = static_cast<int>(std::floor((nx + 1.0) / 2.0 * s.w));
  const int y = static_cast<int>(std::floor((1.0 - ny) / 2.0 * s.h));
  // A point exactly on the right or bottom edge (nx = 1 or ny = -1) gives x = w or y = h, so the
  // last pixel is taken instead.
  return std::array<int, 2>{std::min(x, s.w - 1), std::min(y, s.h - 1)};
}

}  // namespace scenario
