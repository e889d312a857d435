// The object library driven from the menus, headless, in a program folder whose electrode library holds
// the categories Caps and abc: opening, listing, mesh-type lines, previews and the camera; duplicate,
// rename and remove with their refusals and failures; categories; the workpiece library; closing; and
// the new-object ways handed to the editors' slots (recorded here).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/view_state.hpp"
#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "library/object_library.hpp"
#include "library_fixture.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "view/camera.hpp"

namespace fs = std::filesystem;
namespace fx = library_fixture;

namespace {

constexpr const char* caps = "Libraries/Electrodes/Caps";
constexpr const char* abc = "Libraries/Electrodes/abc";

const kit::DialogModel& dialog(int id) { return *kit::model::find_dialog(id); }

std::vector<std::string> items(const scenario::Program& p, int field) { return p.field(1658, field).items; }
int selected(const scenario::Program& p, int field) { return p.field(1658, field).value; }
int state(const scenario::Program& p, int field) { return p.field(1658, field).state; }
std::string line(const scenario::Program& p) { return p.text(1658, 6029); }

// The largest x of the scene: each fixture object is a cube of its own size.
float scene_size(const scenario::Program& p) {
  const auto& x = p.scene().x;
  return x.empty() ? 0.0f : *std::max_element(x.begin(), x.end());
}

bool previewed(scenario::Program& p) { return p.app().loop.view_mode == core::ViewMode::object_library; }

std::string path_in(const scenario::Program& p, const char* folder, const std::string& name) {
  return p.path(std::string(folder) + "/" + name);
}

// Caps: Cap (type 6, size 1), Cap_1 (type 3, size 2), Odd (a head of mesh type 12).
// abc: a16.MOB with a16.GEN (type 6, size 3), block.mob (type 1 with its own mesh, size 4), tip (type 5, size 5).
void write_library(const scenario::Program& p) {
  const fs::path c = p.folder() / caps, a = p.folder() / abc;
  fx::write_pair(c, "Cap", 6, 1.0f);
  fx::write_pair(c, "Cap_1", 3, 2.0f);
  fs::create_directories(c);
  p.write_file(std::string(caps) + "/Odd.mob", "  4.00\r\n  12\r\n");
  fx::write_pair(a, "a16", 6, 3.0f, ".MOB", ".GEN");
  fx::write_object(a / "block.mob", fx::block_with_mesh(4.0f));
  fx::write_pair(a, "tip", 5, 5.0f);
}

// The editors' slots, recorded: the action and the object path handed over.
struct Call {
  int action;
  std::string object_path;
};
std::vector<Call> block_calls, surface_calls;

int record_block(shell::AppState& app, int action, int) {
  block_calls.push_back({action, app.paths.object_file});
  return 0;
}

// The CAD-surface page: action 3 writes the object file as the page does.
int record_surface(shell::AppState& app, int action, int) {
  surface_calls.push_back({action, app.paths.object_file});
  if (action == 3) fx::write_object(app.paths.object_file, fx::other_type(2));
  return 0;
}

std::vector<int> actions(const std::vector<Call>& calls) {
  std::vector<int> a;
  for (const Call& c : calls) a.push_back(c.action);
  return a;
}

TEST(LibraryScenario, OpensListsAndPreviews) {
  scenario::Program p;
  write_library(p);
  p.start();
  p.menu(40060);

  // The electrode library: its titles, the first category capitalised and selected, its objects.
  EXPECT_EQ(dialog(1658).title, "Electrode Library");
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(dialog(1658).x, 15);
  EXPECT_EQ(dialog(1658).y, 70);
  EXPECT_EQ(p.field(1658, 6039).caption, "Electrode category");
  EXPECT_EQ(p.field(1658, 6040).caption, "Electrode name");
  EXPECT_EQ(items(p, 6064), (std::vector<std::string>{"Caps", "Abc"}));
  EXPECT_EQ(selected(p, 6064), 1);
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Odd"}));
  EXPECT_EQ(selected(p, 6068), 1);
  EXPECT_EQ(line(p), "Mesh type: Imported external mesh (not editable)");
  EXPECT_EQ(state(p, 6159), kit::fs_disabled);
  for (int id : {6017, 6197, 6198, 6488, 6388, 6389, 6019, 6018}) EXPECT_EQ(state(p, id), kit::fs_enabled) << id;
  EXPECT_EQ(p.app().paths.object_file, path_in(p, caps, "Cap.mob"));
  EXPECT_TRUE(previewed(p));
  EXPECT_EQ(kit::facet_count(p.scene()), 6);
  EXPECT_FLOAT_EQ(scene_size(p), 1.0f);
  EXPECT_NE(p.app().window.graphics_windows[0], 0);
  EXPECT_EQ(p.app().display.render_style, core::RenderStyle::unlit);
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D");

  // Another object: its type and preview; a head of type 12 leaves line and "Edit..." as they were.
  p.select(1658, 6068, 2);
  EXPECT_EQ(line(p), "Mesh type: Saved from object mesh (not editable)");
  EXPECT_FLOAT_EQ(scene_size(p), 2.0f);
  p.select(1658, 6068, 3);
  EXPECT_EQ(line(p), "Mesh type: Saved from object mesh (not editable)");
  EXPECT_EQ(state(p, 6159), kit::fs_disabled);
  EXPECT_EQ(p.app().object_library.mesh_type, 12);

  // The other category: names as the folder gives them; a ".MOB" keeps its name, its ".GEN" is found.
  p.select(1658, 6064, 2);
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"a16", "block", "tip"}));
  EXPECT_EQ(p.app().paths.object_file, path_in(p, abc, "a16.MOB"));
  EXPECT_EQ(line(p), "Mesh type: Imported external mesh (not editable)");
  EXPECT_FLOAT_EQ(scene_size(p), 3.0f);
  EXPECT_TRUE(previewed(p));
  p.select(1658, 6068, 2);
  EXPECT_EQ(line(p), "Mesh type: Created by 6-face building blocks (editable)");
  EXPECT_EQ(state(p, 6159), kit::fs_enabled);
  EXPECT_FLOAT_EQ(scene_size(p), 4.0f);

  // A repaint keeps the camera the user turned; a new selection fits it again.
  core::ViewCamera& camera = p.app().camera;
  const core::Mat4 fitted = camera.orientation;
  core::Mat4 turned = fitted;
  std::swap(turned[0], turned[1]);
  camera.orientation = turned;
  camera.distance *= 2.0f;
  const float distance = camera.distance;
  const kit::Vec3 eye_before = kit::current_camera().eye;
  kit::headless::expose();
  p.run();
  EXPECT_NE(kit::current_camera().eye, eye_before);  // drawn again, from the turned camera
  EXPECT_EQ(camera.orientation, turned);
  EXPECT_FLOAT_EQ(camera.distance, distance);
  EXPECT_TRUE(previewed(p));
  p.select(1658, 6068, 3);
  EXPECT_EQ(camera.orientation, fitted);
  EXPECT_FLOAT_EQ(scene_size(p), 5.0f);
  EXPECT_EQ(line(p), "Mesh type: Refined mesh (not editable)");
  EXPECT_FALSE(p.app().program.fit_view_request);

  // A damaged object shows "Unknown" and no preview: the view is cleared, not left on the last object.
  p.write_file(std::string(abc) + "/tip.mob", "  4.00\r\n   5\r\n");
  p.select(1658, 6068, 3);
  EXPECT_EQ(line(p), "Mesh type: Unknown (not editable)");
  EXPECT_FALSE(previewed(p));
  EXPECT_EQ(kit::facet_count(p.scene()), 0);

  // OK with a batch file open: the batch file and the data file's name in the title.
  p.app().library_batch.shared_word = 1;
  p.app().paths.batch_file = p.path("Work/runs.fil");
  p.app().paths.data_file = p.path("Work/spot.i3d");
  p.click(1658, 6022);
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::main_view);
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + p.path("Work/runs.fil") + " - (spot.i3d)");

  // Without a batch file, an open data file gives its path.
  p.menu(40060);
  p.app().library_batch.shared_word = 0;
  p.app().loop.confirm_flag = 1;
  p.click(1658, 6022);
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + p.path("Work/spot.i3d"));
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(LibraryScenario, DuplicateRenameAndRemove) {
  scenario::Program p;
  write_library(p);
  fs::create_directories(p.folder() / caps / "Zed.mob");                 // a folder in the way of a rename
  fx::write_object(p.folder() / caps / "Stuck.mob", fx::other_type(6));  // its mesh "file" is a folder
  fs::create_directories(p.folder() / caps / "Stuck.gen" / "inside");
  p.start();
  p.menu(40060);
  ASSERT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Odd", "Stuck"}));

  // Duplicate Cap next to Cap_1: Cap_2, both files copied byte for byte, listed after Cap_1 and selected.
  p.click(1658, 6198);
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Cap_2", "Odd", "Stuck"}));
  EXPECT_EQ(selected(p, 6068), 3);
  for (const char* ext : {".mob", ".gen"})
    EXPECT_EQ(p.read_file(std::string(caps) + "/Cap_2" + ext), p.read_file(std::string(caps) + "/Cap" + ext)) << ext;
  EXPECT_EQ(p.app().paths.object_file, path_in(p, caps, "Cap_2.mob"));
  EXPECT_EQ(line(p), "Mesh type: Imported external mesh (not editable)");

  // An object without its mesh file cannot be duplicated: the message names the file, nothing is copied.
  p.select(1658, 6068, 4);
  p.answer_box(1);
  p.click(1658, 6198);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "An operating system occured\n" + path_in(p, caps, "Odd.gen"));
  EXPECT_EQ(p.boxes()[0].title, "Duplicate object...");
  EXPECT_FALSE(p.exists(std::string(caps) + "/Odd_1.mob"));
  EXPECT_FALSE(p.exists(std::string(caps) + "/Odd_1.gen"));
  EXPECT_EQ(items(p, 6068).size(), 5u);
  EXPECT_EQ(selected(p, 6068), 4);

  // Rename Cap_2 to a name typed with a leading blank and a small first letter.
  p.select(1658, 6068, 3);
  p.click(1658, 6197);
  EXPECT_TRUE(p.shown(1662));
  EXPECT_EQ(p.text(1662, 6201), "Cap_2");
  EXPECT_EQ(dialog(1662).x, 247);
  EXPECT_EQ(dialog(1662).mode, kit::ShowMode::semi_modeless);
  p.type(1662, 6201, " electrode 1");
  p.click(1662, 6203);
  EXPECT_FALSE(p.shown(1662));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Electrode 1", "Odd", "Stuck"}));
  EXPECT_EQ(selected(p, 6068), 3);
  EXPECT_FALSE(p.exists(std::string(caps) + "/Cap_2.mob"));
  EXPECT_FALSE(p.exists(std::string(caps) + "/Cap_2.gen"));
  EXPECT_EQ(p.read_file(std::string(caps) + "/Electrode 1.gen"), p.read_file(std::string(caps) + "/Cap.gen"));
  EXPECT_EQ(p.app().paths.object_file, path_in(p, caps, "Electrode 1.mob"));

  // Refused names keep the dialog open; the object's own name just closes it.
  struct Refusal {
    const char* typed;
    const char* text;
  };
  const Refusal refusals[] = {
      {"cap_1", "Please specify non-existing object name"},
      {"a/b", "Please specify object name without using any of the following characters: \\/:*?\"<>|"},
      {"say \"x\"", "Please specify object name without using any of the following characters: \\/:*?\"<>|"},
      {"..", "Please specify object name without using any of the following characters: \\/:*?\"<>|"},
      {"   ", "Please specify object name of at least one character"},
  };
  p.click(1658, 6197);
  for (const Refusal& r : refusals) {
    const std::size_t before = p.boxes().size();
    p.answer_box(1);
    p.type(1662, 6201, r.typed);
    p.click(1662, 6203);
    ASSERT_EQ(p.boxes().size(), before + 1) << r.typed;
    EXPECT_EQ(p.boxes().back().text, r.text) << r.typed;
    EXPECT_EQ(p.boxes().back().title, "New object name is not accepted");
    EXPECT_TRUE(p.shown(1662)) << r.typed;
  }
  const std::size_t boxes = p.boxes().size();
  p.type(1662, 6201, "  electrode 1 ");
  p.click(1662, 6203);
  EXPECT_FALSE(p.shown(1662));
  EXPECT_EQ(p.boxes().size(), boxes);

  // A name an object file in the folder already has (here something in the way of the object file) is
  // refused before anything is renamed: Cap_1 keeps both files under its name.
  const std::string cap1_gen = p.read_file(std::string(caps) + "/Cap_1.gen");
  p.select(1658, 6068, 2);
  p.click(1658, 6197);
  p.type(1662, 6201, "zed");
  p.answer_box(1);
  p.click(1662, 6203);
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  EXPECT_EQ(p.boxes().back().text, "Please specify non-existing object name");
  EXPECT_TRUE(p.shown(1662));
  p.click(1662, 6202);
  EXPECT_EQ(p.read_file(std::string(caps) + "/Cap_1.gen"), cap1_gen);
  EXPECT_TRUE(p.exists(std::string(caps) + "/Cap_1.mob"));
  EXPECT_FALSE(p.exists(std::string(caps) + "/Zed.gen"));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Electrode 1", "Odd", "Stuck"}));
  EXPECT_EQ(selected(p, 6068), 2);

  // Remove the first: the new first is selected.
  p.select(1658, 6068, 1);
  p.answer_box(1);
  p.click(1658, 6017);
  EXPECT_EQ(p.boxes().back().text, "Are you sure that you want to delete this object ?");
  EXPECT_FALSE(p.exists(std::string(caps) + "/Cap.mob"));
  EXPECT_FALSE(p.exists(std::string(caps) + "/Cap.gen"));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap_1", "Electrode 1", "Odd", "Stuck"}));
  EXPECT_EQ(selected(p, 6068), 1);
  EXPECT_EQ(line(p), "Mesh type: Saved from object mesh (not editable)");
  EXPECT_FLOAT_EQ(scene_size(p), 2.0f);

  // "No" keeps the object.
  p.answer_box(2);
  p.click(1658, 6017);
  EXPECT_EQ(items(p, 6068).size(), 4u);

  // A deletion that fails: the message names the file, the list is read again and matches the disk.
  p.select(1658, 6068, 4);
  p.answer_box(1);
  p.answer_box(1);
  p.click(1658, 6017);
  EXPECT_EQ(p.boxes().back().text, "The file could not be deleted:\n" + path_in(p, caps, "Stuck.gen"));
  EXPECT_EQ(p.boxes().back().title, "Remove object...");
  EXPECT_TRUE(p.exists(std::string(caps) + "/Stuck.mob"));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap_1", "Electrode 1", "Odd", "Stuck"}));
  EXPECT_EQ(selected(p, 6068), 4);

  // Remove the last: the one before it is selected.
  fs::remove_all(p.folder() / caps / "Stuck.gen");
  p.answer_box(1);
  p.click(1658, 6017);
  EXPECT_FALSE(p.exists(std::string(caps) + "/Stuck.mob"));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap_1", "Electrode 1", "Odd"}));
  EXPECT_EQ(selected(p, 6068), 3);

  // The only object of a category: the list empties, the object buttons are disabled.
  fx::write_pair(p.folder() / "Libraries/Electrodes/Single", "one", 6, 1.0f);
  p.menu(40060);
  ASSERT_EQ(items(p, 6064), (std::vector<std::string>{"Caps", "Single", "Abc"}));
  p.select(1658, 6064, 2);
  p.answer_box(1);
  p.click(1658, 6017);
  EXPECT_FALSE(p.exists("Libraries/Electrodes/Single/one.mob"));
  EXPECT_FALSE(p.exists("Libraries/Electrodes/Single/one.gen"));
  EXPECT_TRUE(items(p, 6068).empty());
  EXPECT_EQ(selected(p, 6068), 0);
  EXPECT_EQ(line(p), "Mesh type: Unknown (not editable)");
  for (int id : {6017, 6159, 6197, 6198, 6488, 6388, 6389}) EXPECT_EQ(state(p, id), kit::fs_disabled) << id;
  EXPECT_EQ(state(p, 6018), kit::fs_enabled);
  EXPECT_FALSE(previewed(p));
  EXPECT_EQ(kit::facet_count(p.scene()), 0);
  EXPECT_EQ(p.unanswered(), 0);
}

// A new name that would make the object's path longer than the 256 characters the editor and the mesh
// files hold is refused at the rename, with the path it would have; a name one shorter is taken.
TEST(LibraryScenario, RenameRefusesAPathLongerThanTheObjectFilesHold) {
  scenario::Program p;
  write_library(p);
  p.start();
  p.menu(40060);
  const std::string folder = p.path(caps);
  const std::size_t room = 256 - folder.size() - std::string("/.mob").size();  // the longest name taken
  ASSERT_GE(room, 8u);
  ASSERT_LE(room + 1, 251u) << "a name the file system takes";
  const std::string cap_gen = p.read_file(std::string(caps) + "/Cap.gen");

  p.click(1658, 6197);
  const std::string too_long = "L" + std::string(room, 'o');
  p.answer_box(1);
  p.type(1662, 6201, too_long);
  p.click(1662, 6203);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text,
            "The object file path would be longer than 256 characters:\n" + folder + "/" + too_long + ".mob");
  EXPECT_EQ(p.boxes()[0].title, "New object name is not accepted");
  EXPECT_TRUE(p.shown(1662));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Odd"}));
  EXPECT_EQ(p.read_file(std::string(caps) + "/Cap.gen"), cap_gen);
  EXPECT_TRUE(p.exists(std::string(caps) + "/Cap.mob"));
  EXPECT_EQ(p.app().paths.object_file, path_in(p, caps, "Cap.mob"));

  const std::string longest = "L" + std::string(room - 1, 'o');
  p.type(1662, 6201, longest);
  p.click(1662, 6203);
  EXPECT_EQ(p.boxes().size(), 1u);
  EXPECT_FALSE(p.shown(1662));
  EXPECT_EQ(p.app().paths.object_file, folder + "/" + longest + ".mob");
  EXPECT_EQ(p.app().paths.object_file.size(), 256u);
  EXPECT_EQ(p.read_file(std::string(caps) + "/" + longest + ".gen"), cap_gen);
  EXPECT_EQ(p.unanswered(), 0);
}

// Every file under the library folders with its bytes.
std::map<std::string, std::string> library_files(const scenario::Program& p) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(p.folder() / "Libraries")) {
    const std::string name = fs::relative(e.path(), p.folder()).generic_string();
    files[name] = e.is_regular_file() ? p.read_file(name) : "(folder)";
  }
  return files;
}

constexpr int object_buttons[] = {6017, 6159, 6197, 6198, 6488, 6388, 6389, 6890};
constexpr int object_dialogs[] = {1660, 1662, 1667, 1668, 1670, 1678, 110, 121, 1663};

// With no object listed the object buttons are disabled, no dialog of an object is open and nothing is
// drawn, whatever object the library showed before.
void expect_nothing_listed(scenario::Program& p) {
  EXPECT_TRUE(items(p, 6068).empty());
  const bool workpieces = p.app().object_library.library_kind == 2;
  for (int id : object_buttons)
    EXPECT_EQ(state(p, id), id == 6389 && workpieces ? kit::fs_hidden : kit::fs_disabled) << id;
  EXPECT_EQ(line(p), "Mesh type: Unknown (not editable)");
  EXPECT_TRUE(p.shown(1658));
  for (int d : object_dialogs) EXPECT_FALSE(p.shown(d)) << d;
  EXPECT_NE(p.app().loop.view_mode, core::ViewMode::object_library);
  EXPECT_EQ(kit::facet_count(p.scene()), 0);
}

// An empty category: no object button acts. A button message that arrives all the same (clicked while
// an object of another category was listed, queued behind the choice of the empty category) does
// nothing: no box, no tool, no editor, no file touched, nothing of the other category drawn or offered.
TEST(LibraryScenario, NoObjectButtonActsInAnEmptyCategory) {
  block_calls.clear();
  scenario::Program p;
  write_library(p);
  fs::create_directories(p.folder() / "Libraries/Electrodes/Empty");
  shell::register_handler(p.app(), core::Handler::block_mesher, &record_block);
  p.start();
  p.menu(40060);
  ASSERT_EQ(items(p, 6064), (std::vector<std::string>{"Caps", "Empty", "Abc"}));
  p.select(1658, 6064, 2);
  {
    SCOPED_TRACE("the empty category chosen");
    expect_nothing_listed(p);
  }
  for (int id : {6018, 6019, 6021, 6022}) EXPECT_EQ(state(p, id), kit::fs_enabled) << id;

  const auto files = library_files(p);
  for (int button : object_buttons) {
    SCOPED_TRACE("queued button " + std::to_string(button));
    p.select(1658, 6064, 3);
    p.select(1658, 6068, 2);  // the building-block object: "Edit..." is enabled as well
    ASSERT_EQ(state(p, button), kit::fs_enabled);
    kit::headless::select(1658, 6064, 2);
    kit::headless::click(1658, button);
    p.run();
    expect_nothing_listed(p);
  }
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_TRUE(block_calls.empty());
  EXPECT_EQ(library_files(p), files);

  // A way of making an object abandoned in the empty category leaves the type it would have made
  // behind; a repaint then draws nothing, not the object of Caps shown last.
  for (int way : {6171, 6083, 6599}) {
    SCOPED_TRACE("way " + std::to_string(way));
    p.select(1658, 6064, 1);
    ASSERT_EQ(p.app().paths.object_file, path_in(p, caps, "Cap.mob"));
    p.select(1658, 6064, 2);
    p.click(1658, 6018);
    p.type(1660, 6165, "later");
    p.click(1660, way);
    p.answer_file(std::nullopt);
    p.click(1660, 6167);
    kit::headless::expose();
    p.run();
    expect_nothing_listed(p);
  }
  EXPECT_EQ(library_files(p), files);
  EXPECT_EQ(p.unanswered(), 0);
}

// An empty library (no category): the category's "Remove..." and the object buttons are disabled, and
// their messages, arriving all the same, act on nothing.
TEST(LibraryScenario, NoButtonActsInAnEmptyLibrary) {
  scenario::Program p;
  write_library(p);
  fs::create_directories(p.folder() / "Libraries/Workpieces");
  p.start();
  p.menu(40060);  // an object of the electrode library is the current one
  p.click(1658, 6022);
  p.menu(40002);
  ASSERT_TRUE(items(p, 6064).empty());
  expect_nothing_listed(p);
  for (int id : {6019, 6018}) EXPECT_EQ(state(p, id), kit::fs_disabled) << id;
  for (int id : {6021, 6022}) EXPECT_EQ(state(p, id), kit::fs_enabled) << id;

  const auto files = library_files(p);
  // Remove and add a category or an object, edit, duplicate, rename, the tools, an added object's name.
  for (int operation : {9, 7, 8, 13, 6, 21, 22, 23, 28, 34, 43, 52}) {
    SCOPED_TRACE("operation " + std::to_string(operation));
    shell::route_call(p.app(), core::Handler::object_library, operation, 0);
    p.run();
    expect_nothing_listed(p);
  }
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(library_files(p), files);
}

TEST(LibraryScenario, CategoriesAndTheWorkpieceLibrary) {
  scenario::Program p;
  write_library(p);
  fx::write_pair(p.folder() / "Libraries/Workpieces/Sheets", "plate", 4, 2.0f);
  p.start();

  // The workpiece library hides "Cooling..."; the electrode library shows it again.
  p.menu(40002);
  EXPECT_EQ(dialog(1658).title, "Workpiece Library");
  EXPECT_EQ(p.field(1658, 6039).caption, "Workpiece category");
  EXPECT_EQ(state(p, 6389), kit::fs_hidden);
  EXPECT_EQ(items(p, 6064), (std::vector<std::string>{"Sheets"}));
  EXPECT_EQ(line(p), "Mesh type: Extruded from KALVEN 2D mesh (not editable)");

  // The parametric way of the workpiece library prepares the standard sheet dialog; "Cancel" comes back.
  p.click(1658, 6018);
  EXPECT_EQ(dialog(1660).title, "Add workpiece object...");
  EXPECT_EQ(p.field(1660, 6740).caption, "Define standard workpiece by geometric parameters");
  p.type(1660, 6165, "sheet");
  p.click(1660, 6740);
  p.click(1660, 6167);
  EXPECT_TRUE(p.shown(1676));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.field(1676, 6779).value, 6796);
  EXPECT_EQ(p.text(1676, 6790), "12.000");
  EXPECT_EQ(p.text(1676, 6793), "4.500");
  EXPECT_EQ(p.field(1676, 6791).state, kit::fs_hidden);
  EXPECT_EQ(p.field(1676, 6787).state, kit::fs_enabled);
  EXPECT_EQ(p.field(1676, 6786).state, kit::fs_hidden);
  p.click(1676, 6794);
  EXPECT_FALSE(p.shown(1676));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.app().paths.object_file, p.path("Libraries/Workpieces/Sheets/plate.mob"));
  EXPECT_EQ(p.app().object_library.mesh_type, 4);
  EXPECT_TRUE(previewed(p));

  // Removing the only category empties both lists; only "Add new..." and "OK" stay usable.
  p.answer_box(1);
  p.click(1658, 6019);
  EXPECT_EQ(p.boxes().back().text,
            "Are you sure that you want to delete this category and all its belonging objects ?");
  EXPECT_FALSE(fs::exists(p.folder() / "Libraries/Workpieces/Sheets"));
  EXPECT_TRUE(fs::is_directory(p.folder() / "Libraries/Workpieces"));
  EXPECT_TRUE(items(p, 6064).empty());
  EXPECT_TRUE(items(p, 6068).empty());
  for (int id : {6019, 6018, 6017, 6159, 6197, 6198, 6488, 6388, 6890})
    EXPECT_EQ(state(p, id), kit::fs_disabled) << id;
  for (int id : {6021, 6022}) EXPECT_EQ(state(p, id), kit::fs_enabled) << id;
  EXPECT_EQ(state(p, 6389), kit::fs_hidden);
  p.click(1658, 6022);

  p.menu(40060);
  EXPECT_EQ(state(p, 6389), kit::fs_enabled);
  EXPECT_EQ(dialog(1658).title, "Electrode Library");

  // New categories: a typed name is cleaned and raised; refused names leave the dialog open.
  p.click(1658, 6021);
  EXPECT_TRUE(p.shown(1659));
  EXPECT_EQ(dialog(1659).title, "Add electrode category...");
  EXPECT_EQ(p.text(1659, 6161), "Type name of new category here");
  EXPECT_EQ(dialog(1659).mode, kit::ShowMode::semi_modeless);
  p.type(1659, 6161, " wheel cap");
  p.click(1659, 6163);
  EXPECT_FALSE(p.shown(1659));
  EXPECT_TRUE(fs::is_directory(p.folder() / "Libraries/Electrodes/Wheel cap"));
  // Inserted at its byte-order place among the names shown ("Abc" sorts before it).
  EXPECT_EQ(items(p, 6064), (std::vector<std::string>{"Caps", "Abc", "Wheel cap"}));
  EXPECT_EQ(selected(p, 6064), 3);
  EXPECT_TRUE(items(p, 6068).empty());
  EXPECT_EQ(line(p), "Mesh type: Unknown (not editable)");
  EXPECT_EQ(state(p, 6018), kit::fs_enabled);

  struct Refusal {
    const char* typed;
    const char* text;
    const char* title;
  };
  const char* forbidden = "Please specify object name without using any of the following characters: \\/:*?\"<>|";
  const Refusal refusals[] = {
      {"wheel cap", "Please specify non-existing category name", "Name of new category is not accepted"},
      {"Wheel cap", "Please specify non-existing category name", "Name of new category is not accepted"},
      {"", "Please specify category name of at least one character", "Name of new category is not accepted"},
      {"a/b", forbidden, "New category name is not accepted"},
      {"..", forbidden, "New category name is not accepted"},
      {".", forbidden, "New category name is not accepted"},
  };
  p.click(1658, 6021);
  for (const Refusal& r : refusals) {
    p.answer_box(1);
    p.type(1659, 6161, r.typed);
    p.click(1659, 6163);
    EXPECT_EQ(p.boxes().back().text, r.text) << r.typed;
    EXPECT_EQ(p.boxes().back().title, r.title) << r.typed;
    EXPECT_TRUE(p.shown(1659)) << r.typed;
  }
  EXPECT_EQ(items(p, 6064).size(), 3u);
  EXPECT_FALSE(fs::exists(p.folder() / "Libraries/Electrodes/A"));

  // A folder that cannot be made (a file of that name is there): the message, and the lists from disk.
  p.write_file("Libraries/Electrodes/Blocked", "a file");
  p.answer_box(1);
  p.type(1659, 6161, "blocked");
  p.click(1659, 6163);
  EXPECT_EQ(p.boxes().back().text,
            "The category folder could not be created:\n" + p.path("Libraries/Electrodes/Blocked"));
  EXPECT_EQ(items(p, 6064), (std::vector<std::string>{"Caps", "Wheel cap", "abc"}));
  EXPECT_EQ(p.unanswered(), 0);
}

// A duplicate whose object file goes missing between the copies: the copied mesh file is removed again,
// the message names the object file, and the list is read again from the disk.
TEST(LibraryScenario, FailedDuplicateLeavesNoHalfCopy) {
  scenario::Program p;
  write_library(p);
  const fs::path folder = p.folder() / caps;
  fx::write_object(p.folder() / "linked_target.mob", fx::other_type(6));
  fx::write_mesh(folder / "Linked.gen", 1.0f);
  fs::create_symlink(p.folder() / "linked_target.mob", folder / "Linked.mob");
  p.start();
  p.menu(40060);
  ASSERT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Linked", "Odd"}));
  p.select(1658, 6068, 3);
  fs::remove(p.folder() / "linked_target.mob");
  p.answer_box(1);
  p.click(1658, 6198);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "An operating system occured\n" + path_in(p, caps, "Linked.mob"));
  EXPECT_EQ(p.boxes()[0].title, "Duplicate object...");
  EXPECT_FALSE(fs::exists(folder / "Linked_1.gen"));
  EXPECT_FALSE(fs::exists(folder / "Linked_1.mob"));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Cap", "Cap_1", "Odd"}));
}

// The library folders come from libpath.lps (line 1 electrodes, line 2 workpieces); a line naming a
// drive-letter folder, or a missing line, leaves the default folder.
TEST(LibraryScenario, LibraryFoldersFromThePathFile) {
  scenario::Program p;
  write_library(p);
  fx::write_pair(p.folder() / "Elsewhere/Mine", "tool", 6, 1.0f);
  p.start();
  p.write_file("libpath.lps", p.path("Elsewhere") + "\r\n");
  p.menu(40060);
  EXPECT_EQ(items(p, 6064), (std::vector<std::string>{"Mine"}));
  EXPECT_EQ(p.app().paths.object_file, p.path("Elsewhere/Mine/tool.mob"));
  p.click(1658, 6022);
  p.menu(40002);  // no second line: the default workpiece folder, which is empty
  EXPECT_TRUE(items(p, 6064).empty());
  p.click(1658, 6022);
  p.write_file("libpath.lps", "C:\\KALVEN3D\\Libraries\\Electrodes\r\n");
  p.menu(40060);
  EXPECT_EQ(items(p, 6064), (std::vector<std::string>{"Caps", "Abc"}));
}

TEST(LibraryScenario, NewObjectsReachTheEditors) {
  block_calls.clear();
  surface_calls.clear();
  scenario::Program p;
  write_library(p);
  shell::register_handler(p.app(), core::Handler::block_mesher, &record_block);
  shell::register_handler(p.app(), core::Handler::cad_surface, &record_surface);
  p.start();
  p.menu(40060);

  // "Add new..." shows the name dialog for the electrode library.
  p.click(1658, 6018);
  EXPECT_TRUE(p.shown(1660));
  EXPECT_EQ(dialog(1660).title, "Add electrode object...");
  EXPECT_EQ(p.text(1660, 6165), "Type name of new object here");
  EXPECT_EQ(p.field(1660, 6740).caption, "Define ISO electrode by geometric parameters");
  EXPECT_EQ(p.field(1660, 6169).value, 1);

  // Building blocks: the name joins the list, the editor starts a new object under its path.
  p.type(1660, 6165, "bb");
  p.click(1660, 6167);
  EXPECT_FALSE(p.shown(1660));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_TRUE(p.shown(110));
  const std::string bb = path_in(p, caps, "Bb.mob");
  EXPECT_EQ(p.app().paths.object_file, bb);
  EXPECT_EQ(actions(block_calls), (std::vector<int>{7, 2, 4}));
  EXPECT_EQ(block_calls.front().object_path, bb);
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Bb", "Cap", "Cap_1", "Odd"}));
  EXPECT_EQ(line(p), "Mesh type: Created by 6-face building blocks (editable)");
  EXPECT_EQ(state(p, 6159), kit::fs_disabled);

  // "Save and close" after a failed save: the editor stays open.
  fx::write_object(bb, fx::block_with_mesh(6.0f));
  block_calls.clear();
  p.app().block_editor.last_save_ok = false;
  p.click(110, 1334);
  EXPECT_EQ(actions(block_calls), (std::vector<int>{2, 3, 8}));
  EXPECT_TRUE(p.shown(110));
  EXPECT_FALSE(p.shown(1658));
  // After a save: the library again with the saved object's preview, its camera kept.
  p.app().block_editor.last_save_ok = true;
  p.click(110, 1334);
  EXPECT_FALSE(p.shown(110));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(state(p, 6159), kit::fs_enabled);
  EXPECT_TRUE(previewed(p));
  EXPECT_FLOAT_EQ(scene_size(p), 6.0f);

  // Edit: the selected object read into the editor; page 114's "Save and close" comes back as well.
  block_calls.clear();
  p.click(1658, 6159);
  EXPECT_FALSE(p.shown(1658));
  EXPECT_TRUE(p.shown(110));
  EXPECT_EQ(actions(block_calls), (std::vector<int>{6, 2, 4}));
  EXPECT_EQ(block_calls.front().object_path, bb);
  kit::DialogRef{110}.hide();
  kit::DialogRef{114}.show();
  block_calls.clear();
  p.click(114, 1422);
  EXPECT_EQ(actions(block_calls), (std::vector<int>{14, 3, 8}));
  EXPECT_FALSE(p.shown(114));
  EXPECT_TRUE(p.shown(1658));

  // A CAD surface object, kept: only the scratch surface goes; the object is listed with its type.
  p.write_file(std::string(caps) + "/fem3_srf.tri.msh", "surface");
  p.click(1658, 6018);
  p.type(1660, 6165, "surf");
  p.click(1660, 6170);
  p.click(1660, 6167);
  EXPECT_TRUE(p.shown(112));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.field(112, 1371).state, kit::fs_enabled);
  EXPECT_EQ(actions(surface_calls), (std::vector<int>{7}));
  const std::string surf = path_in(p, caps, "Surf.mob");
  EXPECT_EQ(surface_calls.back().object_path, surf);
  fx::write_mesh(p.folder() / caps / "Surf.gen", 7.0f);
  p.click(112, 1368);
  EXPECT_EQ(actions(surface_calls), (std::vector<int>{7, 2, 3}));
  EXPECT_FALSE(p.exists(std::string(caps) + "/fem3_srf.tri.msh"));
  EXPECT_TRUE(p.exists(std::string(caps) + "/Surf.gen"));
  EXPECT_FALSE(p.shown(112));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(items(p, 6068), (std::vector<std::string>{"Bb", "Cap", "Cap_1", "Odd", "Surf"}));
  EXPECT_EQ(selected(p, 6068), 5);
  EXPECT_EQ(line(p), "Mesh type: Created from CAD surface (not editable)");
  EXPECT_FLOAT_EQ(scene_size(p), 7.0f);

  // A CAD surface object dropped: its mesh, the scratch surface and (missing here) its object file go.
  p.click(1658, 6018);
  p.type(1660, 6165, "gone");
  p.click(1660, 6170);
  p.click(1660, 6167);
  fx::write_mesh(p.folder() / caps / "Gone.gen", 1.0f);
  p.write_file(std::string(caps) + "/fem3_srf.tri.msh", "surface");
  p.click(112, 1369);
  EXPECT_FALSE(p.exists(std::string(caps) + "/Gone.gen"));
  EXPECT_FALSE(p.exists(std::string(caps) + "/fem3_srf.tri.msh"));
  EXPECT_FALSE(p.shown(112));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(items(p, 6068).size(), 5u);
  EXPECT_EQ(p.app().paths.object_file, surf);

  // The result and 2D-mesh ways with their file choice cancelled: the library comes back, nothing is added.
  for (int way : {6171, 6083}) {
    p.click(1658, 6018);
    p.type(1660, 6165, "later");
    p.click(1660, way);
    p.answer_file(std::nullopt);
    p.click(1660, 6167);
    EXPECT_FALSE(p.shown(1660)) << way;
    EXPECT_FALSE(p.shown(121)) << way;
    EXPECT_FALSE(p.shown(1663)) << way;
    EXPECT_TRUE(p.shown(1658)) << way;
    EXPECT_EQ(items(p, 6068).size(), 5u) << way;
  }

  // A bulk-data import: a cancelled choice adds nothing, a wrong extension is refused.
  p.click(1658, 6018);
  p.type(1660, 6165, "imported");
  p.click(1660, 6599);
  p.answer_file(std::nullopt);
  p.click(1660, 6167);
  EXPECT_FALSE(p.shown(1660));
  EXPECT_EQ(items(p, 6068).size(), 5u);
  p.write_file("Work/part.Bdf", "GRID");
  p.click(1658, 6018);
  p.type(1660, 6165, "imported");
  p.click(1660, 6599);
  p.answer_file(p.path("Work/part.Bdf"));
  p.answer_box(1);
  p.click(1660, 6167);
  EXPECT_EQ(p.boxes().back().text, "File type must be *.bdf");
  EXPECT_EQ(p.boxes().back().title, "Select standard format hexahedral mesh file...");
  EXPECT_EQ(items(p, 6068).size(), 5u);

  // The parametric way prepares the ISO electrode dialog with the A0 values.
  p.click(1658, 6018);
  p.type(1660, 6165, "iso");
  p.click(1660, 6740);
  p.click(1660, 6167);
  EXPECT_TRUE(p.shown(1675));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.app().paths.object_file, path_in(p, caps, "Iso.mob"));
  EXPECT_EQ(p.field(1675, 6741).value, 6764);
  EXPECT_EQ(p.field(1675, 6742).value, 1);
  EXPECT_EQ(p.text(1675, 6753), "16.000");
  EXPECT_EQ(p.text(1675, 6759), "10.500");
  EXPECT_EQ(p.field(1675, 6754).state, kit::fs_hidden);
  EXPECT_EQ(p.field(1675, 6771).state, kit::fs_enabled);
  EXPECT_EQ(p.field(1675, 6770).state, kit::fs_hidden);
  // Its "Cancel" returns to the library with the selected object.
  p.click(1675, 6762);
  EXPECT_FALSE(p.shown(1675));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.app().paths.object_file, surf);
  EXPECT_TRUE(previewed(p));
  EXPECT_EQ(p.unanswered(), 0);
  for (const auto& m : kit::model::misses()) ADD_FAILURE() << "dialog " << m.dialog << " has no field " << m.field;
}

}  // namespace
