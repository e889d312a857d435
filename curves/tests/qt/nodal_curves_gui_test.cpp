// The nodal result curves on the Qt backend: the node marker on a highlighted object, dialog 1665, and
// the graph with its curve, marker and caption. The pictures go to gui-shots/ of the build tree to be
// looked at; the test checks the colours each must show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QString>
#include <QWidget>

#include <filesystem>
#include <numeric>
#include <string>

#include "../../../kit/qt/qt_access.hpp"
#include "../../../results/tests/main_view_records.hpp"
#include "curves/nodal_dialog.hpp"
#include "formats/result_step_file.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "result_step_gen.hpp"
#include "results/main_view.hpp"

namespace {

namespace fs = std::filesystem;
namespace rsf = formats::result_step_file;
using kit::gui_testing::pane_shot;
using kit::gui_testing::settle;

// Pixels of a colour (within a small tolerance per channel), in the rows y0 .. y1 of the picture.
int count_colour(const kit::Raster& r, int red, int green, int blue, int y0 = 0, int y1 = -1) {
  if (y1 < 0) y1 = r.h - 1;
  int n = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, r.h - 1); ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      if (std::abs(kit::red_of(p) - red) <= 12 && std::abs(kit::green_of(p) - green) <= 12 &&
          std::abs(kit::blue_of(p) - blue) <= 12)
        ++n;
    }
  return n;
}

rsf::Content family_step(int n) {
  bench_gen::StepSpec spec;
  spec.nx = 10, spec.ny = 8, spec.nz = 6;
  rsf::Content c = bench_gen::make_result_step(spec);
  for (float& v : c.temperature) v += 150.0f * float(n) * float(4 - n) + 300.0f;
  c.header.ints[2] = c.header.ints[7] = n;
  c.header.reals[20] = 0.0125 * n;
  c.header.ints[53] = 1;
  for (std::size_t k = 0; k < c.node_pairs.size(); k += 2) c.node_pairs[k] = 0;  // no contact faces
  c.node_positions.resize(c.coordinates.size() / 3);
  std::iota(c.node_positions.begin(), c.node_positions.end(), 1);
  rsf::set_counts(c);
  return c;
}

TEST(NodalCurvesGui, MarkerDialogAndGraph) {
  kit::gui_testing::start_main_window("nodal_curves_gui_test");
  kit::load_dialog(curves::nodal_dialog);
  kit::load_dialog(102);
  settle();

  const fs::path dir = fs::temp_directory_path() / ("nodal_curves_gui_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (int n = 0; n <= 4; ++n)
    ASSERT_TRUE(rsf::write(dir / ("weld_fem" + std::to_string(n) + ".r3d"), family_step(n)).ok());

  results_test::MainViewRecords r;
  r.result_path = (dir / "weld_fem2.r3d").string();
  r.data_path = (dir / "weld.i3d").string();
  results::MainViewContext m = r.context();
  results::open_result_file(m, 2);
  ASSERT_EQ(r.result_view, 1);

  int process_marker = 3, coordinate_kind = 1;
  float chosen = 2.0f;
  bool toggle = false;
  core::PickState pick = core::PickState::point_info;
  curves::NodalDialogContext c{r.data_path, r.result_path, process_marker,  chosen, 1,       r.mode,
                               toggle,      pick,          coordinate_kind, r.step, r.panes, r.camera,
                               r.display,   1.0f,          r.capacity};
  curves::NodalCurveSet set;
  curves::run_nodal_result_curves_dialog(c, set, 1);
  ASSERT_TRUE(kit::DialogRef{curves::nodal_dialog}.shown());
  // Object mode 2 highlights the selected object; a larger sphere to be seen.
  kit::DialogRef{curves::nodal_dialog}.put_radio(6366);
  kit::DialogRef{curves::nodal_dialog}.put_real(6367, 0.6);
  curves::run_nodal_result_curves_dialog(c, set, 3);
  curves::run_nodal_result_curves_dialog(c, set, 17);
  const kit::Raster model = pane_shot(r.panes[0], "nodal_node_marker");
  ASSERT_GT(model.w, 100);
  EXPECT_GT(count_colour(model, 255, 238, 0), 50);  // the highlighted object
  EXPECT_GT(count_colour(model, 255, 0, 185), 3);   // the sphere

  kit::qt::process_pending_events();
  QWidget* window = kit::qt::dialog_widget(curves::nodal_dialog);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(
      window->grab().save(QString::fromStdString((kit::gui_testing::shots() / "nodal_dialog.png").string()), "PNG"));

  curves::run_nodal_result_curves_dialog(c, set, 6);
  ASSERT_EQ(curves::point_count(set), 5);
  EXPECT_EQ(r.mode, core::ViewMode::nodal_curve_diagram);
  const kit::Raster graph = pane_shot(r.panes[0], "nodal_curve_graph");
  ASSERT_GT(graph.h, 100);
  EXPECT_GT(count_colour(graph, 0, 0, 191), 50);                 // the curve
  EXPECT_GT(count_colour(graph, 191, 0, 0), 10);                 // the marker and its legend symbol
  EXPECT_GT(count_colour(graph, 0, 0, 0, 0, graph.h / 10), 30);  // the caption above the plot

  kit::DialogRef{curves::nodal_dialog}.hide();
  std::error_code ec;
  fs::remove_all(dir, ec);
  kit::stop();
}

}  // namespace
