// The whole application on the headless kit: start-up in a fresh program folder, then the message loop
// driven as a user would (keys, wheel, drags, double clicks, queued commands, Exit).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "kit/image.hpp"
#include "kit/kit.hpp"
#include "recording.hpp"
#include "scenario/program.hpp"
#include "shell/application.hpp"
#include "shell/image_export.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"

namespace fs = std::filesystem;
using shell::Handler;
using shell_test::C;
using shell_test::Call;
using shell_test::calls;

namespace {

class Application : public ::testing::Test {
 protected:
  // An empty program folder: the start-up must create what it needs itself.
  scenario::Program p{{.sample_databases = false}};
  shell::AppState& app = p.app();
  void SetUp() override {
    shell_test::register_recorders(app);
    calls().clear();
    shell_test::answers().clear();
  }
  void start() {
    p.start();
    calls().clear();
  }
  // Runs the loop until the queue is empty (the messages the test queued).
  void drain() { p.run(); }
  int count(Handler h) const {
    int n = 0;
    for (const auto& c : calls()) n += c.h == h;
    return n;
  }
};

TEST_F(Application, StartsInItsFolder) {
  const fs::path dir = fs::current_path();
  p.start();
  EXPECT_EQ(app.program.program_directory, dir.string());
  for (const char* sub : {"Work", "Libraries", "Libraries/Electrodes", "Libraries/Workpieces"})
    EXPECT_TRUE(fs::is_directory(dir / sub)) << sub;
  EXPECT_EQ(app.paths.data_file, (dir / "Work/Untitled.i3d").string());
  EXPECT_TRUE(app.paths.result_file.empty());
  EXPECT_GE(app.program.processor_count, 1);
  EXPECT_EQ(sysio::program_folder(), dir);

  const auto& w = kit::model::main_window();
  EXPECT_TRUE(w.open);
  EXPECT_EQ(w.title, "KALVEN(R) 3D");
  EXPECT_EQ(w.menu_id, 30001);
  EXPECT_EQ(w.status, shell::mouse_help_text);
  EXPECT_EQ(w.status,
            "Right click:  Floating menu  -  Middle button:  Rotate  -  Scroll:  Zoom  -  Left button:  Pan  -  "
            "Press H:  High definition");

  int menu = 0;
  ASSERT_NE(kit::model::find_menu_node(40018, &menu), nullptr);
  EXPECT_EQ(kit::model::find_menu_node(40018)->text, "About KALVEN(R) 3D");
  EXPECT_FALSE(kit::menu_has_item(40000));
  EXPECT_FALSE(kit::menu_has_item(40008));
  EXPECT_TRUE(kit::menu_has_item(40055));  // the floating menu keeps all its items
  EXPECT_TRUE(kit::menu_has_item(40084));
  EXPECT_EQ(app.program.damage_item_present, 1);

  int n = 0;
  const int* ids = shell::start_dialogs(&n);
  EXPECT_EQ(n, 38);
  for (int i = 0; i < n; ++i) EXPECT_TRUE(kit::DialogRef{ids[i]}.exists()) << ids[i];
  EXPECT_EQ(kit::model::dialogs().size(), 38u);
  EXPECT_TRUE(kit::headless::shown_dialogs().empty());

  EXPECT_TRUE(kit::messages_enabled(kit::msg_field));
  EXPECT_TRUE(kit::messages_enabled(kit::msg_double_click));
  EXPECT_FALSE(kit::messages_enabled(kit::msg_mouse_move));
  EXPECT_FALSE(kit::messages_enabled(kit::msg_mouse_up));

  // The preferences are loaded through the settings routine.
  EXPECT_NE(std::find(calls().begin(), calls().end(), C(Handler::preferences, 16)), calls().end());
  EXPECT_EQ(app.loop.view_mode, shell::ViewMode::splash);
  EXPECT_EQ(app.loop.queued_command, 0);
  EXPECT_TRUE(kit::headless::boxes().empty());

  // Starting again creates nothing and shows nothing.
  p.restart();
  EXPECT_TRUE(kit::headless::boxes().empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(Application, SplashPictureStandsInItsBand) {
  const auto wide = shell::splash_band(1200);
  EXPECT_DOUBLE_EQ(wide[0], 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(wide[1], 5.0 / 6.0);
  for (int w : {800, 600}) {
    EXPECT_EQ(shell::splash_band(w)[0], 0.0);
    EXPECT_EQ(shell::splash_band(w)[1], 1.0);
  }
  // The picture file is found in the program folder (the current folder at the start), whatever its format.
  const auto png = kit::encode_png(kit::make_raster(8, 6, kit::rgb(10, 20, 30)));
  ASSERT_TRUE(kit::write_file_bytes("KALVEN3D.dll", png));
  kit::headless::set_client_size(1200, 800);
  start();
  const auto* pic = kit::find_picture(kit::Target{});
  ASSERT_NE(pic, nullptr);
  const auto it = std::find_if(pic->items.begin(), pic->items.end(),
                               [](const kit::Item2d& i) { return i.kind == kit::ItemKind::picture; });
  ASSERT_NE(it, pic->items.end());
  EXPECT_EQ(it->text, fs::current_path().string() + "/KALVEN3D.dll");
  EXPECT_DOUBLE_EQ(it->area.x1, 1.0 / 6.0);
  EXPECT_DOUBLE_EQ(it->area.y1, 0.25);
  EXPECT_DOUBLE_EQ(it->area.y2, 1.0);
}

TEST(LatestDataFile, AcceptsOnlyExactExtensions) {
  shell_test::TempFolder folder("kalven_lfp");
  const std::string dir = fs::current_path().string();
  const std::string fallback = (fs::path(dir) / "Work" / "Untitled.i3d").string();
  struct Case {
    std::string line;
    std::string expected;
  };
  const std::string long_name = std::string(300, 'a') + ".i3d";
  // The record is written (1X,A256): the first character is the leading blank and is skipped.
  for (const Case& c : std::vector<Case>{{" cases/a.i3d", "cases/a.i3d"},
                                         {" cases/B.I3D   ", "cases/B.I3D"},
                                         {"   lead.i3d\r", "  lead.i3d"},
                                         {" " + std::string(252, 'b') + ".i3d" + "x", std::string(252, 'b') + ".i3d"},
                                         {" cases/a.i3", fallback},
                                         {" cases/a.I3d", fallback},
                                         {"", fallback},
                                         {" i3d", fallback},
                                         {" " + long_name, fallback}}) {
    std::ofstream(dir + "/latestfilepath.lfp", std::ios::binary) << c.line << "\nsecond.i3d\n";
    EXPECT_EQ(shell::latest_data_file(dir), c.expected) << c.line;
  }
  fs::remove(dir + "/latestfilepath.lfp");
  EXPECT_EQ(shell::latest_data_file(dir), fallback);
}

TEST(ColourScales, BandsOfTheThreeSchemes) {
  shell::ContourColourScales s;
  shell::init_colour_scales(s);
  auto colour = [&](int band) { return std::array<int, 3>{s.colour[0](band), s.colour[1](band), s.colour[2](band)}; };
  EXPECT_EQ(colour(1), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(colour(14), (std::array<int, 3>{0, 248, 255}));
  EXPECT_EQ(colour(21), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(colour(22), (std::array<int, 3>{64, 255, 0}));
  EXPECT_EQ(colour(28), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(colour(40), (std::array<int, 3>{255, 72, 0}));
  EXPECT_EQ(s.colour[0].count(), 40);
  EXPECT_EQ(s.mono[0].count(), 16);
  EXPECT_EQ(s.mono[0](8), 46);
  EXPECT_EQ(s.mono[2](10), 170);
  EXPECT_EQ(s.mono[2](11), 0);
  EXPECT_EQ(s.grey[1](1), 221);
  EXPECT_EQ(s.grey[2](10), 68);
  EXPECT_EQ(s.grey[0](16), 0);
}

TEST_F(Application, KeysMoveTheViewOnlyWhereTheyMay) {
  start();
  // Splash, no scene: nothing moves.
  app.camera.distance = 10.0f;
  kit::headless::key(263);
  kit::headless::key(258);
  drain();
  EXPECT_EQ(app.camera.distance, 10.0f);
  EXPECT_TRUE(calls().empty());

  // Ten page downs from 49.0 stop at 50.0; ten page ups from 1.0 stop at 0.5.
  app.loop.view_mode = shell::ViewMode::main_view;
  app.loop.scene_active = 1;
  app.camera.distance = 49.0f;
  for (int i = 0; i < 10; ++i) kit::headless::key(263);
  drain();
  EXPECT_EQ(app.camera.distance, 50.0f);
  EXPECT_EQ(count(Handler::redraw_view), 10);
  app.camera.distance = 1.0f;
  for (int i = 0; i < 10; ++i) kit::headless::key(262);
  drain();
  EXPECT_EQ(app.camera.distance, 0.5f);
  // The wheel keeps the same bounds: 4 moves the eye away, 5 towards the target.
  app.camera.distance = 49.9f;
  kit::headless::wheel(4);
  drain();
  EXPECT_EQ(app.camera.distance, 50.0f);
  app.camera.distance = 0.6f;
  kit::headless::wheel(5);
  drain();
  EXPECT_EQ(app.camera.distance, 0.5f);

  // A rotation turns the orientation and leaves the base transformation current.
  const auto before = app.camera.orientation;
  kit::headless::key(258);
  drain();
  EXPECT_NE(app.camera.orientation, before);
  EXPECT_EQ(kit::get_transform(), app.camera.base_transform);

  // View mode -2 never takes keys; view modes from 1 do without a scene.
  calls().clear();
  app.loop.view_mode = shell::ViewMode::nodal_curve_diagram;
  kit::headless::key(263);
  drain();
  EXPECT_TRUE(calls().empty());
  app.loop.view_mode = shell::ViewMode::wizard_model;
  app.loop.scene_active = 0;
  app.camera.distance = 5.0f;
  kit::headless::key(263);
  drain();
  EXPECT_FLOAT_EQ(app.camera.distance, 5.3f);

  // "H" with a large scene is refused with the message.
  app.program.scene_capacity = 40000;
  kit::headless::key(72);
  drain();
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Graphics...");
}

TEST_F(Application, DragsPanAndRotate) {
  start();
  app.loop.view_mode = shell::ViewMode::block_editor;
  kit::headless::mouse_down(1, 100, 100);
  drain();
  EXPECT_EQ(app.camera.drag_mode, shell::DragMode::pan);
  EXPECT_TRUE(kit::messages_enabled(kit::msg_mouse_move));
  shell::register_handler(app, Handler::redraw_view, [](shell::AppState& a, int, int) {
    calls().push_back({Handler::redraw_view, a.loop.redraw_positions[0], a.loop.redraw_positions[1]});
    return 0;
  });
  kit::headless::mouse_move(110, 95);
  drain();
  EXPECT_EQ(calls().back(), C(Handler::redraw_view, 110, 100));
  // A button-up of the right button ends the drag all the same.
  kit::headless::mouse_up(3, 110, 95);
  drain();
  EXPECT_EQ(app.camera.drag_mode, shell::DragMode::none);
  EXPECT_TRUE(kit::messages_enabled(kit::msg_mouse_move));

  kit::headless::mouse_down(2, 10, 10);
  drain();
  EXPECT_EQ(app.camera.drag_mode, shell::DragMode::rotate);
  const auto before = app.camera.orientation;
  kit::headless::mouse_move(20, 10);
  drain();
  EXPECT_NE(app.camera.orientation, before);
  kit::headless::mouse_up(2, 20, 10);
  drain();
  EXPECT_EQ(app.camera.drag_mode, shell::DragMode::none);
  EXPECT_FALSE(kit::messages_enabled(kit::msg_mouse_move));

  // The right button opens the floating menu at the cursor.
  kit::headless::mouse_down(3, 30, 40);
  drain();
  ASSERT_EQ(kit::headless::popups().size(), 1u);
  EXPECT_EQ(kit::headless::popups()[0].menu_id, 30002);
  EXPECT_EQ(kit::headless::popups()[0].x, 30);
}

TEST_F(Application, DoubleClicksPickByPickState) {
  start();
  // Point information before any result: nothing to find.
  kit::headless::double_click(50, 60);
  drain();
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, "No point found");
  EXPECT_EQ(kit::headless::boxes()[0].title, "Point info");
  EXPECT_EQ(kit::headless::boxes()[0].icon, kit::bi_information);
  EXPECT_EQ(app.camera.pick_x, 50);
  EXPECT_EQ(app.program.pick_state, shell::PickState::point_info);

  // With a loaded step and a node under the cursor.
  app.result_step.node_count = 2;
  app.result_step.node_coords.create(3, 2, 0.0f);
  app.result_step.node_coords(1, 2) = 1.5f;
  app.result_step.node_coords(2, 2) = -2.0f;
  app.result_step.node_coords(3, 2) = 0.25f;
  shell_test::answers().push_back({Handler::pick_node, 2});
  kit::headless::double_click(50, 60);
  drain();
  EXPECT_EQ(kit::headless::boxes().back().text, "Node: 2\nx: 1.5\ny: -2\nz: 0.25");

  // The nodal-curve pick always ends in state 0 with the label reset.
  app.program.pick_state = shell::PickState::nodal_curve_node;
  kit::DialogRef{1665}.put_string(6261, "Pick node <<");
  calls().clear();
  kit::headless::double_click(5, 5);
  drain();
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::nodal_curves, 18), C(Handler::nodal_curves, 7)}));
  EXPECT_EQ(app.program.pick_state, shell::PickState::point_info);
  EXPECT_EQ(kit::DialogRef{1665}.get_string(6261), "Pick node >>");

  // Step-5 picks.
  app.program.pick_state = shell::PickState::reference_object;
  calls().clear();
  kit::headless::double_click(5, 5);
  drain();
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::wizard, 87), C(Handler::wizard, 52)}));
  EXPECT_EQ(kit::DialogRef{1666}.get_string(6735), "Object >>");
  EXPECT_EQ(app.program.pick_state, shell::PickState::point_info);
}

TEST_F(Application, QueuedCommandsRunBeforeTheNextEvent) {
  start();
  // Opening a case with weld-strength-testing results queues the curves over elongation.
  shell::register_handler(app, Handler::wizard, [](shell::AppState& a, int action, int) {
    calls().push_back({Handler::wizard, action, 0});
    if (action == 23) a.loop.queued_command = 4;
    return 0;
  });
  kit::headless::menu(6150);
  shell::loop_once(app);
  EXPECT_EQ(app.loop.queued_command, 4);
  shell::loop_once(app);  // performed without any further event
  EXPECT_EQ(app.loop.queued_command, 0);
  EXPECT_EQ(app.process_curves.curve_kind, 14);
  EXPECT_EQ(app.process_curves.x_axis, 3);
  EXPECT_EQ(app.loop.curve_selection, 1);
  EXPECT_EQ(calls().back(), C(Handler::process_curves_view, 0));

  // A case without results opens the input wizard.
  app.loop.queued_command = 2;
  shell::loop_once(app);
  EXPECT_EQ(calls().back(), C(Handler::wizard, 14));

  // A value outside 1 to 4 is dropped and the loop takes the next event.
  app.loop.queued_command = 9;
  kit::headless::expose();
  shell::loop_once(app);
  EXPECT_EQ(app.loop.queued_command, 0);
}

TEST_F(Application, ExposeAndResizeRepaintByViewMode) {
  start();
  app.loop.view_mode = shell::ViewMode::object_library;
  kit::headless::expose();
  drain();
  EXPECT_EQ(calls(), std::vector<Call>{C(Handler::object_library, 3, 0)});
  calls().clear();
  kit::headless::resize(900, 700);
  drain();
  EXPECT_TRUE(calls().empty());

  app.loop.view_mode = shell::ViewMode::wizard_model;
  kit::headless::expose();
  kit::headless::resize(1000, 700);
  drain();
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::wizard, 25), C(Handler::wizard, 32), C(Handler::wizard, 25)}));

  // The main view with the process-curve panel on: the 3D view, then the diagram's owner, whether or not
  // the curve is available (the owner draws the note into the diagram's pane); the panel off draws none.
  calls().clear();
  app.loop.view_mode = shell::ViewMode::main_view;
  app.process_curves.panel_on = true;
  app.process_curves.unavailable = 1;
  app.window.graphics_windows = kit::split_main_window(90);
  kit::headless::resize(1100, 700);
  drain();
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::rebuild_main_view, 0), C(Handler::draw_process_curve, 5)}));
  EXPECT_NE(app.camera.offscreen_bitmap, 0);
  app.process_curves.panel_on = false;
  calls().clear();
  kit::headless::expose();
  drain();
  EXPECT_EQ(calls(), std::vector<Call>{C(Handler::rebuild_main_view, 0)});
  app.process_curves.panel_on = true;
  app.process_curves.unavailable = 0;
  calls().clear();
  kit::headless::expose();
  drain();
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::rebuild_main_view, 0), C(Handler::draw_process_curve, 5)}));
}

int repaints = 0;

// A view mode's owner adds its repaint hook, which replaces any hook of that mode before it; a view mode
// nobody owns repaints nothing.
TEST_F(Application, RepaintHooksOfTheViewModes) {
  start();
  repaints = 0;
  shell::add_repaint_hook(app, shell::ViewMode::block_editor,
                          [](shell::AppState&, bool resized) { repaints += resized ? 10 : 1; });
  app.loop.view_mode = shell::ViewMode::block_editor;
  kit::headless::expose();
  kit::headless::resize(900, 700);
  drain();
  EXPECT_EQ(repaints, 11);
  EXPECT_TRUE(calls().empty());  // the block mesher's repaint through its slot was replaced

  app.loop.view_mode = static_cast<shell::ViewMode>(7);
  kit::headless::expose();
  kit::headless::resize(1000, 700);
  drain();
  EXPECT_EQ(repaints, 11);
  EXPECT_TRUE(calls().empty());
}

TEST_F(Application, ExitEndsTheLoop) {
  start();
  kit::headless::key(263);
  kit::headless::menu(40005);
  shell::run_message_loop(app);
  EXPECT_FALSE(app.window.running);
  EXPECT_FALSE(kit::model::main_window().open);
  EXPECT_TRUE(kit::headless::boxes().empty());
}

TEST_F(Application, CloseRequestEndsTheProgram) {
  kit::headless::expose();
  kit::headless::close_request();
  EXPECT_EQ(shell::run_application(app), 0);
  EXPECT_FALSE(kit::model::main_window().open);
}

TEST_F(Application, ImageExport) {
  start();
  const std::string dir = fs::current_path().string();
  // A mixed-case or foreign ending is refused and nothing is written.
  for (const char* name : {"view.Png", "view.jpg", "bmp"}) {
    kit::headless::answer_file(dir + "/" + name);
    shell::export_view_image(app, 40024);
    EXPECT_EQ(kit::headless::boxes().back().text, "File type must be *.bmp, *.eps, *.pcx or *.png");
    EXPECT_EQ(kit::headless::boxes().back().title, "Save model as image...");
    EXPECT_FALSE(fs::exists(dir + "/" + name));
  }
  const auto& chooser = kit::headless::choosers().back();
  EXPECT_EQ(chooser.title, "Save model as image");
  EXPECT_EQ(chooser.filter_index, 4);
  EXPECT_EQ(chooser.initial, dir + "/view.jpg");  // the last name chosen

  // The 3D view is drawn again once, then saved.
  calls().clear();
  kit::headless::answer_file(dir + "/view.PNG");
  shell::export_view_image(app, 40024);
  EXPECT_EQ(calls(), std::vector<Call>{C(Handler::redraw_view, 0)});
  EXPECT_TRUE(fs::exists(dir + "/view.PNG"));
  for (const char* name : {"view.bmp", "view.pcx"}) {
    kit::headless::answer_file(dir + "/" + name);
    shell::export_view_image(app, 40024);
    EXPECT_GT(fs::file_size(dir + "/" + name), 0u) << name;
  }

  // EPS: the PNG of the same name is written first and stays.
  kit::headless::answer_file(dir + "/pic.eps");
  shell::export_view_image(app, 40024);
  EXPECT_TRUE(fs::exists(dir + "/pic.png"));
  ASSERT_TRUE(fs::exists(dir + "/pic.eps"));
  std::ifstream eps(dir + "/pic.eps");
  std::string first;
  std::getline(eps, first);
  EXPECT_EQ(first.rfind("%!PS-Adobe", 0), 0u);

  // Cancel does nothing; the colour legend without its window does nothing.
  const auto boxes = kit::headless::boxes().size();
  kit::headless::answer_file(std::nullopt);
  shell::export_view_image(app, 40024);
  kit::headless::answer_file(dir + "/legend.png");
  shell::export_view_image(app, 40023);
  EXPECT_FALSE(fs::exists(dir + "/legend.png"));
  EXPECT_EQ(kit::headless::choosers().back().title, "Save colorbar as image");
  // The legend is captured as it stands, not drawn again.
  app.window.graphics_windows = kit::split_main_window(90);
  calls().clear();
  kit::headless::answer_file(dir + "/legend.bmp");
  shell::export_view_image(app, 40023);
  EXPECT_TRUE(fs::exists(dir + "/legend.bmp"));
  EXPECT_TRUE(calls().empty());

  // A file that cannot be written is reported.
  kit::headless::answer_file(dir + "/missing/folder/x.png");
  shell::export_view_image(app, 40024);
  EXPECT_EQ(kit::headless::boxes().size(), boxes + 1);
  EXPECT_EQ(kit::headless::boxes().back().icon, kit::bi_exclamation);
}

// The box of an image that cannot be written names the file and, below it, the cause; nothing is left
// behind.
TEST_F(Application, AnImageThatCannotBeWrittenNamesTheCause) {
  start();
  const std::string dir = fs::current_path().string();
  std::ofstream(dir + "/plain") << "a file, not a folder";
  std::ofstream(dir + "/locked.png") << "old";
  fs::permissions(dir + "/locked.png", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct Case {
    const char* what;
    std::string typed;  // as the chooser hands it back
    std::string file;   // the file the box names
    std::string cause;
    sysio::test_hooks::WriteFaults faults{};
  };
  const std::vector<Case> cases = {
      {"a name with a slash into a missing folder", dir + "/shots/view.png", dir + "/shots/view.png",
       "The folder does not exist: " + dir + "/shots"},
      {"two missing folders", dir + "/a/b/view.bmp", dir + "/a/b/view.bmp",
       "The folder does not exist: " + dir + "/a/b"},
      {"EPS into a missing folder: its PNG fails first", dir + "/shots/view.eps", dir + "/shots/view.png",
       "The folder does not exist: " + dir + "/shots"},
      {"a file where a folder should be", dir + "/plain/view.pcx", dir + "/plain/view.pcx",
       "The folder path runs through a file: " + dir + "/plain"},
      {"a read-only file", dir + "/locked.png", dir + "/locked.png", "The file is read-only"},
      {"a full disk", dir + "/full.png", dir + "/full.png", "No space is left on the disk", {.fail_after_bytes = 8}},
      {"a full disk under the EPS",
       dir + "/full.eps",
       dir + "/full.png",
       "No space is left on the disk",
       {.fail_after_bytes = 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = kit::headless::boxes().size();
    sysio::test_hooks::set_write_faults(c.faults);
    kit::headless::answer_file(c.typed);
    shell::export_view_image(app, 40024);
    sysio::test_hooks::reset_write_faults();
    ASSERT_EQ(kit::headless::boxes().size(), before + 1);
    EXPECT_EQ(kit::headless::boxes().back().title, "Save model as image...");
    EXPECT_EQ(kit::headless::boxes().back().text, "The image file could not be written:\n" + c.file + "\n" + c.cause);
  }
  EXPECT_FALSE(fs::exists(dir + "/shots"));
  EXPECT_FALSE(fs::exists(dir + "/full.png"));
  EXPECT_FALSE(fs::exists(dir + "/full.eps"));
  std::ifstream locked(dir + "/locked.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(locked), {}), "old");
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();

  // A folder that takes no new files. The superuser writes into any folder: then the picture is
  // simply written.
  fs::create_directory(dir + "/closed");
  fs::permissions(dir + "/closed", fs::perms::owner_read | fs::perms::owner_exec);
  const bool refused = ::access((dir + "/closed").c_str(), W_OK) != 0;
  const std::size_t before = kit::headless::boxes().size();
  kit::headless::answer_file(dir + "/closed/view.png");
  shell::export_view_image(app, 40024);
  if (refused) {
    ASSERT_EQ(kit::headless::boxes().size(), before + 1);
    EXPECT_EQ(kit::headless::boxes().back().text, "The image file could not be written:\n" + dir +
                                                      "/closed/view.png\nThe folder takes no new files (permission "
                                                      "denied): " +
                                                      dir + "/closed");
  } else {
    EXPECT_EQ(kit::headless::boxes().size(), before);
    EXPECT_TRUE(fs::exists(dir + "/closed/view.png"));
  }
  fs::permissions(dir + "/closed", fs::perms::owner_all);
}

// Image files used to be rewritten in place: a write that failed half-way left the old picture cut
// off. Now the old file stays whole, the failure is shown and no temporary file is left.
TEST_F(Application, AFailedImageWriteKeepsTheOldPicture) {
  auto write_text = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  auto read_text = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  start();
  const fs::path dir = fs::current_path();
  const std::string old = "the old picture, longer than the bytes that get through";
  for (const char* name : {"view.bmp", "view.pcx", "view.png", "view.eps"}) {
    const fs::path path = dir / name;
    write_text(path, old);
    write_text(dir / "view.png", old);
    sysio::test_hooks::set_write_faults({.fail_after_bytes = 16});
    kit::headless::answer_file(path.string());
    shell::export_view_image(app, 40024);
    sysio::test_hooks::reset_write_faults();
    EXPECT_EQ(read_text(path), old) << name;
    EXPECT_EQ(read_text(dir / "view.png"), old) << name;  // also the PNG an EPS is made from
    ASSERT_FALSE(kit::headless::boxes().empty());
    EXPECT_EQ(kit::headless::boxes().back().title, "Save model as image...");
    EXPECT_EQ(kit::headless::boxes().back().icon, kit::bi_exclamation);
    EXPECT_NE(kit::headless::boxes().back().text.find((dir / "view.").string()), std::string::npos) << name;
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

}  // namespace
