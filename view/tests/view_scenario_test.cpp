// The views in the whole program: a test rebuild of the main view shows a generated block; the wheel,
// keys, drags, presets, styles and "H" move the camera and redraw through the view routines; view
// frames are saved, read back and refused as the user meets them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "block_scene.hpp"
#include "formats/view_frame.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "kit/headless_gfx.hpp"
#include "kit/menu.hpp"
#include "kit/message.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace fs = std::filesystem;

namespace {

using core::ViewCamera;
namespace hl = kit::headless;

int rebuilds = 0;

// The main view's rebuild as a scene builder does it: build, fit when asked, redraw.
int show_block(shell::AppState& app, int, int) {
  ++rebuilds;
  kit::select_gl_target(kit::Target{});
  const block_scene::Nodes n = block_scene::build(app.program.scene_capacity, false);
  view::fit_if_requested(app.program.fit_view_request, app.camera, n.x, n.y, n.z);
  view::redraw_view(app.camera, app.display);
  return 0;
}

class ViewScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    rebuilds = 0;
    shell::register_handler(p.app(), shell::Handler::rebuild_main_view, &show_block);
    p.start();
    // A result on show: the main view takes keys and mouse, and the view frame commands are enabled.
    shell::AppState& app = p.app();
    app.loop.view_mode = shell::ViewMode::main_view;
    app.loop.scene_active = 1;
    app.program.fit_view_request = true;
    for (int id : {6378, 6379}) kit::set_menu_enabled(id, true);
    hl::expose();
    p.run();
  }
  ViewCamera& camera() { return p.app().camera; }
  // The frame the main area shows now.
  kit::Frame3d shown() const {
    const auto f = hl::last_draw(kit::Target{});
    return f ? *f : kit::Frame3d{};
  }
  std::uint64_t draws() const {
    const kit::TargetPicture* pic = kit::find_picture(kit::Target{});
    return pic ? pic->revision : 0;
  }
  scenario::Program p;
};

TEST_F(ViewScenario, TheBlockIsFittedAndShown) {
  EXPECT_EQ(rebuilds, 1);
  EXPECT_FALSE(p.app().program.fit_view_request);
  EXPECT_EQ(p.app().program.scene_capacity, 34);
  EXPECT_FLOAT_EQ(camera().distance, 75.0f);
  EXPECT_EQ(camera().target, (std::array<float, 3>{5, 2, 1}));
  EXPECT_EQ(shown().camera.eye, camera().eye);
  EXPECT_EQ(shown().style, kit::rs_unlit);
  EXPECT_EQ(p.scene().facet_material.size(), 34u);
}

// Every action changes the camera (or the style) as the table says and draws once with it.
TEST_F(ViewScenario, WheelKeysDragsPresetsAndStylesRedrawThroughTheCamera) {
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<void(const ViewCamera& before, const ViewCamera& after)> check;
  };
  auto drag = [this](int button, int dx, int dy) {
    hl::mouse_down(button, 300, 300);
    p.run();
    hl::mouse_move(300 + dx, 300 + dy);
    p.run();
    hl::mouse_up(button, 300 + dx, 300 + dy);
    p.run();
  };
  const std::vector<Case> cases{
      {"wheel towards", [] { hl::wheel(kit::mb_wheel_towards); },
       [](const ViewCamera& b, const ViewCamera& a) { EXPECT_FLOAT_EQ(a.distance, b.distance + 3.0f); }},
      {"wheel away", [] { hl::wheel(kit::mb_wheel_away); },
       [](const ViewCamera& b, const ViewCamera& a) { EXPECT_FLOAT_EQ(a.distance, b.distance - 3.0f); }},
      {"page down", [] { hl::key(kit::key_page_down); },
       [](const ViewCamera& b, const ViewCamera& a) { EXPECT_FLOAT_EQ(a.distance, b.distance + 3.0f); }},
      {"key up", [] { hl::key(kit::key_up); },
       [](const ViewCamera& b, const ViewCamera& a) {
         EXPECT_NE(a.orientation, b.orientation);
         EXPECT_EQ(a.target, b.target);
       }},
      {"pan drag right", [&] { drag(kit::mb_left, 40, 0); },
       [](const ViewCamera& b, const ViewCamera& a) {
         // One step, scaled by the zoom since the fit.
         const float s = b.distance / b.reference_distance * b.pan_factor * b.model_extent;
         const float sx[3] = {b.orientation[0], b.orientation[1], b.orientation[2]};
         const float len = std::sqrt(sx[0] * sx[0] + sx[1] * sx[1] + sx[2] * sx[2]);
         for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a.target[i], b.target[i] - s * sx[i] / len, 1e-5f);
         EXPECT_EQ(a.drag_mode, core::DragMode::none);
       }},
      {"rotate drag", [&] { drag(kit::mb_middle, 10, 5); },
       [](const ViewCamera& b, const ViewCamera& a) {
         EXPECT_NE(a.orientation, b.orientation);
         EXPECT_EQ(a.target, b.target);
       }},
      {"view XZ", [this] { p.menu(40048); },
       [](const ViewCamera&, const ViewCamera& a) {
         EXPECT_EQ(a.orientation, view::preset_orientation(view::ViewPreset::xz));
         EXPECT_EQ(a.target, a.view_centre);
       }},
      {"view Default", [this] { p.menu(40050); },
       [](const ViewCamera&, const ViewCamera& a) {
         EXPECT_EQ(a.orientation, view::preset_orientation(view::ViewPreset::standard));
       }},
  };
  for (const Case& k : cases) {
    const ViewCamera before = camera();
    const auto before_draws = draws();
    k.act();
    p.run();
    SCOPED_TRACE(k.name);
    k.check(before, camera());
    EXPECT_GT(draws(), before_draws);
    EXPECT_EQ(shown().camera.eye, camera().eye);
    EXPECT_EQ(shown().camera.target, camera().target);
    EXPECT_EQ(rebuilds, 1);  // the view is redrawn, never rebuilt
  }

  // Render styles: the check mark moves, the automatic style goes off, the frame takes the style.
  for (int id : {40040, 40043, 40044, 40042}) {
    p.menu(id);
    EXPECT_EQ(static_cast<int>(p.app().display.render_style), id - 40040);
    EXPECT_EQ(shown().style, id - 40040);
    EXPECT_FALSE(p.app().display.automatic_style);
  }
}

// "Remesh..." resets the view to the default of a new case through the view routines: parameters reset,
// looking down z at the view centre, the kit's own transformation untouched, the lights set again.
TEST_F(ViewScenario, RemeshRestoresTheDefaultView) {
  kit::rotate(20.0f, 0, 1, 0);
  const kit::Mat4 kit_before = kit::get_transform();
  p.app().display.light_1 = {1, 2, 3};
  kit::set_menu_enabled(40054, true);  // as after a case is loaded
  p.menu(40054);
  EXPECT_EQ(camera().distance, 7.5f);
  EXPECT_EQ(camera().zoom_step, 0.3f);
  EXPECT_EQ(camera().target, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(camera().orientation, core::identity_matrix());
  EXPECT_EQ(kit::get_transform(), kit_before);
  EXPECT_EQ(kit::current_lights().light1, (kit::Vec3{1, 2, 3}));
}

// "H" and the floating menu's "High definition": one frame rendered into a bitmap and put into the view
// while the scene capacity is at most 35000; above, only the box.
TEST_F(ViewScenario, HighDefinitionFrameAndItsLimit) {
  struct Case {
    int capacity;
    bool menu;
    bool drawn;
  };
  for (const Case& k :
       std::vector<Case>{{35000, false, true}, {35000, true, true}, {35001, false, false}, {35001, true, false}}) {
    hl::clear_records();
    p.app().program.scene_capacity = k.capacity;
    const auto before = draws();
    if (k.menu)
      p.menu(40055);
    else
      p.key('H');
    const auto puts = hl::items_of(kit::Target{}, kit::ItemKind::bitmap);
    if (k.drawn) {
      EXPECT_GT(draws(), before);
      ASSERT_EQ(puts.size(), 1u) << k.capacity;
      EXPECT_EQ(puts[0]->image.w, 1200);
      EXPECT_EQ(puts[0]->image.h, 800);
      EXPECT_TRUE(p.boxes().empty());
    } else {
      EXPECT_EQ(draws(), before);
      ASSERT_EQ(p.boxes().size(), 1u);
      EXPECT_EQ(p.boxes()[0].title, "Graphics...");
      EXPECT_EQ(p.boxes()[0].text.rfind("Too many elements to show in high definition!", 0), 0u);
    }
    EXPECT_EQ(camera().offscreen_bitmap, 0);
    EXPECT_TRUE(p.app().display.high_definition);
    EXPECT_EQ(p.unanswered(), k.drawn ? 0 : 1);
  }
}

TEST_F(ViewScenario, AViewFrameIsSavedAndRestoresAMovedCameraExactly) {
  fs::create_directories(p.folder() / "frames");
  const std::string file = p.path("frames/side.vfr");
  p.answer_file(file);
  p.menu(6378);
  EXPECT_TRUE(p.boxes().empty());
  const ViewCamera saved = camera();
  const std::string bytes = p.read_file("frames/side.vfr");
  ASSERT_GT(bytes.size(), 300u);
  EXPECT_EQ(bytes.substr(0, 8), "  4.00\r\n");
  EXPECT_EQ(bytes.substr(8, 1 + 256 + 2), " " + file + std::string(256 - file.size(), ' ') + "\r\n");
  EXPECT_EQ(bytes.substr(267, 104),
            "  0.500000000D+01  0.200000000D+01  0.100000000D+01  0.000000000D+00  0.000000000D+00  "
            "0.100000000D+01\r\n");
  formats::ViewFrame f;
  f.path = file;
  f.target = saved.target, f.view_centre = saved.view_centre;
  f.min_distance = saved.min_distance, f.max_distance = saved.max_distance, f.zoom_step = saved.zoom_step;
  f.distance = saved.distance, f.reference_distance = saved.reference_distance, f.model_extent = saved.model_extent;
  f.orientation = saved.orientation, f.rotation_step = saved.rotation_step, f.pan_factor = saved.pan_factor;
  EXPECT_EQ(bytes, formats::encode_view_frame(f));
  EXPECT_EQ(p.app().paths.view_frame_file, file);

  // Move the camera every way, then read the frame back.
  hl::wheel(kit::mb_wheel_towards);
  hl::key(kit::key_left);
  hl::key(kit::key_down);
  p.run();
  hl::mouse_down(kit::mb_left, 10, 10);
  p.run();
  hl::mouse_move(30, 40);
  p.run();
  hl::mouse_up(kit::mb_left, 30, 40);
  p.run();
  camera().rotation_step = 5.0f;
  ASSERT_NE(camera().target, saved.target);
  fs::current_path(p.folder());
  p.answer_file(file);
  p.menu(6379);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(camera().target, saved.target);
  EXPECT_EQ(camera().view_centre, saved.view_centre);
  EXPECT_EQ(camera().distance, saved.distance);
  EXPECT_EQ(camera().zoom_step, saved.zoom_step);
  EXPECT_EQ(camera().min_distance, saved.min_distance);
  EXPECT_EQ(camera().max_distance, saved.max_distance);
  EXPECT_EQ(camera().reference_distance, saved.reference_distance);
  EXPECT_EQ(camera().model_extent, saved.model_extent);
  EXPECT_EQ(camera().orientation, saved.orientation);
  EXPECT_EQ(camera().rotation_step, saved.rotation_step);
  EXPECT_EQ(camera().pan_factor, saved.pan_factor);
  EXPECT_EQ(shown().camera.eye, saved.eye);  // redrawn from the frame
  // The open chooser made the file's folder current; the program's data version is its own.
  EXPECT_EQ(fs::current_path(), p.folder() / "frames");
  EXPECT_EQ(p.app().program.data_version, 4.0f);
  ASSERT_EQ(p.choosers().size(), 2u);
  EXPECT_EQ(p.choosers()[0].title, "Save view frame file as...");
  EXPECT_EQ(p.choosers()[1].title, "Open view frame file");
  EXPECT_EQ(p.choosers()[1].initial, file);
}

// Names must end in ".vfr" or ".VFR"; a cancelled chooser is silent.
TEST_F(ViewScenario, WrongExtensionsAreRefusedWithTheirBox) {
  struct Case {
    int command;
    std::string name;
    bool accepted;
  };
  p.write_file("old.vfr", formats::encode_view_frame(formats::ViewFrame{
                              .path = "x.vfr", .distance = 9, .orientation = core::identity_matrix()}));
  p.write_file("old.VFR", p.read_file("old.vfr"));
  p.write_file("old.Vfr", p.read_file("old.vfr"));
  const std::vector<Case> cases{
      {6378, "a.Vfr", false},   {6378, "a.vfr.txt", false}, {6378, "a.VFR", true},   {6378, "b.vfr", true},
      {6379, "old.Vfr", false}, {6379, "old.VFR", true},    {6379, "old.vfr", true},
  };
  for (const Case& k : cases) {
    hl::clear_records();
    fs::current_path(p.folder());
    p.answer_file(p.path(k.name));
    p.menu(k.command);
    SCOPED_TRACE(k.name);
    if (k.accepted) {
      EXPECT_TRUE(p.boxes().empty());
      EXPECT_TRUE(p.exists(k.name));
    } else {
      ASSERT_EQ(p.boxes().size(), 1u);
      EXPECT_EQ(p.boxes()[0].text, "File type must be *.vfr");
      EXPECT_EQ(p.boxes()[0].title, k.command == 6378 ? "Save view frame file as..." : "Open view frame file...");
      if (k.command == 6378) {
        EXPECT_FALSE(p.exists(k.name));
      }
    }
  }
  hl::clear_records();
  p.answer_file(std::nullopt);
  p.menu(6378);
  p.answer_file(std::nullopt);
  p.menu(6379);
  EXPECT_TRUE(p.boxes().empty());
}

// A file with eight of its nine records: the box, and the camera holds what the eight records gave.
TEST_F(ViewScenario, ADamagedFileGivesItsBoxAndKeepsWhatWasRead) {
  formats::ViewFrame f{.path = p.path("eight.vfr"),
                       .target = {1, 2, 3},
                       .view_centre = {0, 0, 3},
                       .min_distance = 1,
                       .max_distance = 90,
                       .zoom_step = 2,
                       .distance = 20,
                       .reference_distance = 20,
                       .model_extent = 4,
                       .orientation = view::preset_orientation(view::ViewPreset::yz),
                       .rotation_step = 7,
                       .pan_factor = 0.5f};
  std::string text = formats::encode_view_frame(f);
  text.erase(text.rfind("\r\n", text.size() - 3) + 2);  // the last record goes
  p.write_file("eight.vfr", text);
  const float rotation = camera().rotation_step, pan = camera().pan_factor;
  const auto before = draws();
  p.answer_file(p.path("eight.vfr"));
  p.menu(6379);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "View frame file is damaged or contain inappropriate data");
  EXPECT_EQ(p.boxes()[0].title, "Read view frame file as...");
  EXPECT_EQ(camera().target, f.target);
  EXPECT_EQ(camera().distance, 20.0f);
  EXPECT_EQ(camera().orientation, f.orientation);
  EXPECT_EQ(camera().rotation_step, rotation);
  EXPECT_EQ(camera().pan_factor, pan);
  EXPECT_EQ(draws(), before);  // not redrawn

  // A frame whose reference distance is 0 leaves panning off.
  f.reference_distance = 0;
  p.write_file("flat.vfr", formats::encode_view_frame(f));
  p.answer_file(p.path("flat.vfr"));
  p.menu(6379);
  hl::mouse_down(kit::mb_left, 10, 10);
  p.run();
  hl::mouse_move(50, 10);
  p.run();
  hl::mouse_up(kit::mb_left, 50, 10);
  p.run();
  EXPECT_EQ(camera().target, f.target);
}

// A frame that cannot be written: a box naming the file, and the old file stays; a path longer than
// the file's 256-character field is refused before anything is written.
TEST_F(ViewScenario, AFailedWriteKeepsTheOldFileAndSaysSo) {
  p.write_file("keep.vfr", "old bytes");
  sysio::test_hooks::set_write_faults({.fail_after_bytes = 50});
  p.answer_file(p.path("keep.vfr"));
  p.menu(6378);
  sysio::test_hooks::reset_write_faults();
  EXPECT_EQ(p.read_file("keep.vfr"), "old bytes");
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Save view frame file as...");
  EXPECT_NE(p.boxes()[0].text.find(p.path("keep.vfr")), std::string::npos);

  hl::clear_records();
  const std::string deep = "frames/" + std::string(250, 'd') + "/long.vfr";
  fs::create_directories(p.folder() / fs::path(deep).parent_path());
  p.answer_file(p.path(deep));
  p.menu(6378);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_NE(p.boxes()[0].text.find("256"), std::string::npos);
  EXPECT_FALSE(p.exists(deep));
}

}  // namespace
