// The process-curve diagram drawn by the Qt backend under Xvfb, dialog 103 beside it: the current, tool
// displacement, the weld current of nugget A, the strength test against elongation, a clipped value range
// and a hidden marker. The pictures go to gui-shots/ of the build tree to be looked at; the test checks the
// curve and the marker show their colours, the axes and legend leave ink, and the legend stays inside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QWidget>

#include <cmath>
#include <filesystem>
#include <string>

#include "../../../kit/qt/qt_access.hpp"
#include "curves/process_curves.hpp"
#include "formats/process_files.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"

namespace {

namespace fs = std::filesystem;
namespace pf = formats::process_files;
using kit::gui_testing::settle;

bool bluish(std::uint32_t p) { return kit::blue_of(p) > 140 && kit::red_of(p) < 90 && kit::green_of(p) < 90; }
bool reddish(std::uint32_t p) { return kit::red_of(p) > 140 && kit::green_of(p) < 90 && kit::blue_of(p) < 90; }
bool dark(std::uint32_t p) { return kit::red_of(p) + kit::green_of(p) + kit::blue_of(p) < 300; }

class ProcessCurvesGui : public ::testing::Test {
 protected:
  fs::path dir;
  core::ProcessCurveSet set;
  curves::ProcessCurveDialogMemory memory;
  int scene_active = 0, scene_content = 0;
  core::ViewMode view_mode = core::ViewMode::main_view;
  std::array<int, 2> panes{0, 0};
  std::string data_file, result_path;

  void SetUp() override {
    kit::gui_testing::start_main_window("process_curves_gui_test");
    kit::load_dialog(103);
    settle();
    dir = fs::temp_directory_path() / ("curves_gui_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    data_file = (dir / "weld.i3d").string();
    write_case();
  }
  void TearDown() override {
    kit::stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void write_case() {
    pf::ElectricalFile e;
    pf::ToolFile t;
    pf::WeldFile w;
    w.header.welds = 1;
    w.header.objects = 2;
    w.header.interfaces = 1;
    w.header.rows.assign(2, 1);
    for (int k = 1; k <= 200; ++k) {
      const float s = float(k);
      pf::ElectricalRecord r;
      r.step = k;
      r.time = 0.001f * s;
      r.current = 8000.0f + 3000.0f * std::sin(s / 15.0f);
      r.voltage = 1.0f;
      e.records.push_back(r);
      pf::ToolRecord q;
      q.step = k;
      q.process_time = 0.001f * s;
      q.velocity = -2.0f;
      q.time_increment = 0.001f;
      q.force = -3000.0f;
      q.weld = k <= 120 ? 1 : 2;
      t.records.push_back(q);
      pf::WeldStep ws;
      ws.step = k;
      ws.time = 0.001f * s;
      ws.current = r.current;
      ws.nugget_counts = {k < 50 ? 1 : 2};
      for (int n = 0; n < ws.nugget_counts[0]; ++n)
        for (float v : {r.current / 2.0f, 0.1f * s, 0.01f * s, 0.01f * s, 0.02f * s}) ws.nuggets.push_back(v);
      w.steps.push_back(ws);
    }
    pf::StrengthTestFile st;
    for (int k = 0; k < 80; ++k) {
      pf::StrengthTestRecord r;
      r.step = 301 + k;
      r.time = 0.01f * float(k + 1);
      r.time_increment = 0.01f;
      r.last = {0.0f, 5.0f, 4000.0f * std::sqrt(float(k + 1)) - 30.0f * float(k)};
      st.records.push_back(r);
    }
    ASSERT_TRUE(pf::write_electrical(dir / "weld.elc", e).ok());
    ASSERT_TRUE(pf::write_tool(dir / "weld_1.tfc", t).ok());
    ASSERT_TRUE(pf::write_weld(dir / "weld.wld", w).ok());
    ASSERT_TRUE(pf::write_strength_test(dir / "weld.wst", st).ok());
  }

  curves::ProcessCurveContext context() {
    return {set, data_file, scene_active, scene_content, view_mode, panes, result_path};
  }

  // The first pane's picture, saved as `name`.png and read back.
  kit::Raster shot_of_pane(const std::string& name) {
    settle();
    const kit::Target t{kit::Target::pane, panes[0], 0};
    kit::select_target(t);
    const int b = kit::capture_bitmap();
    kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
    const std::string file = (kit::gui_testing::shots() / (name + ".png")).string();
    EXPECT_TRUE(kit::save_target_image(file, kit::ImageFormat::png));
    kit::destroy_bitmap(b);
    const auto bytes = kit::read_file_bytes(file);
    const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
    return r ? *r : kit::Raster{};
  }
  static int count(const kit::Raster& r, bool (*pred)(std::uint32_t), double x0 = 0, double x1 = 1, double y0 = 0,
                   double y1 = 1) {
    int n = 0;
    for (int y = int(y0 * r.h); y < int(y1 * r.h); ++y)
      for (int x = int(x0 * r.w); x < int(x1 * r.w); ++x) n += pred(kit::pixel_at(r, x, y));
    return n;
  }
};

TEST_F(ProcessCurvesGui, SixDiagramsWithTheDialogBeside) {
  struct Case {
    const char* name;
    int kind, axis, nugget;
    bool clipped, hidden;
  };
  bool first = true;
  for (const Case& c :
       {Case{"process_curve_displacement", 2, 1, 0, false, false}, Case{"process_curve_current", 5, 1, 0, false, false},
        Case{"process_curve_weld_current_a", 9, 1, 1, false, false},
        Case{"process_curve_strength_test", 14, 3, 0, false, false},
        Case{"process_curve_clipped", 5, 2, 0, true, false},
        Case{"process_curve_hidden_marker", 5, 1, 0, false, true}}) {
    SCOPED_TRACE(c.name);
    set.curve_kind = c.kind;
    set.x_axis = c.axis;
    set.nugget = c.nugget;
    set.marker_index = c.hidden ? -150 : 150;
    set.first_placement = 0;
    curves::ProcessCurveContext ctx = context();
    if (first) {
      curves::open_process_curves_view(ctx, memory);
      first = false;
    } else {
      set.automatic_range = 1;
      set.first_step = 1;
      set.origin_point = 1;
      set.last_step = core::default_last_step;
      set.call_mode = 1;
      curves::update_process_curves(ctx);
      set.call_mode = 0;
    }
    if (c.clipped) {
      set.automatic_range = 0;
      set.value_min = 6.0f;
      set.value_max = 10.0f;
      curves::update_process_curves(ctx);
    }
    curves::update_process_curves_dialog(set, memory, 103, 1);
    ASSERT_EQ(set.unavailable, 0);
    const kit::Raster r = shot_of_pane(c.name);
    ASSERT_GT(r.w, 400);
    // The curve inside the plot rectangle; the marker (point and legend dot) in red unless hidden.
    EXPECT_GT(count(r, bluish, 0.15, 0.91, 0.09, 0.88), 100);
    EXPECT_EQ(count(r, bluish, 0.0, 0.14, 0.0, 1.0), 0);
    if (c.hidden) {
      EXPECT_EQ(count(r, reddish), 0);
    } else {
      EXPECT_GT(count(r, reddish), 10);
    }
    // The legend's ink in the band above the plot, the numbers below the x axis and left of the y axis.
    if (!c.hidden) {
      EXPECT_GT(count(r, dark, 0.21, 0.9, 0.02, 0.09), 50);
    }
    EXPECT_GT(count(r, dark, 0.15, 0.9, 0.87, 0.95), 50);
    EXPECT_GT(count(r, dark, 0.03, 0.14, 0.1, 0.87), 50);
    // The legend line ends well inside the pane.
    EXPECT_EQ(count(r, dark, 0.93, 0.98, 0.03, 0.09), 0);
  }
  // Dialog 103 as it stands beside the last diagram.
  kit::qt::process_pending_events();
  QWidget* window = kit::qt::dialog_widget(103);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->grab().save(
      QString::fromStdString((kit::gui_testing::shots() / "process_curves_dialog.png").string()), "PNG"));
}

}  // namespace
