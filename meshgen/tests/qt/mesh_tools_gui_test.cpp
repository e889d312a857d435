// The refinement tool's views drawn by OpenGL on the Qt backend (unlit, so faces show their material
// colours): the selection with its ball, then the refined result. The pictures go to gui-shots/ of the
// build tree; the test counts the colours they show and checks that the tool's dialog shows its controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "block_fixtures.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/resources.hpp"
#include "kit/qt_screen.hpp"
#include "meshgen/mesh_tools.hpp"
#include "tool_objects.hpp"
#include "view/camera.hpp"

namespace {

namespace rd = meshgen::refine_dialog;
using kit::gui_testing::settle;

struct Census {
  int object = 0, highlight = 0, region = 0;
};

Census census(const kit::Raster& r) {
  Census c;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      if (p == kit::rgb(0, 187, 255))
        ++c.object;
      else if (p == kit::rgb(255, 238, 0))
        ++c.highlight;
      else if (p == kit::rgb(222, 222, 222))
        ++c.region;
    }
  return c;
}

class MeshToolsGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("mesh_tools_gui_test");
    kit::load_dialog(rd::id);
    settle();
    kit::select_gl_target(kit::Target{});
    display.render_style = core::RenderStyle::unlit;
  }
  void TearDown() override { kit::stop(); }

  // Fits the camera to the tool's opened mesh and draws the current scene.
  kit::Raster draw(const meshgen::ToolMesh& m, const std::string& name) {
    std::vector<float> x, y, z;
    for (int k = 1; k <= m.node_count; ++k) {
      x.push_back(m.coordinates(1, k));
      y.push_back(m.coordinates(2, k));
      z.push_back(m.coordinates(3, k));
    }
    view::reset_camera_parameters(camera);
    view::fit_view_to_nodes(camera, x, y, z);
    kit::set_lights(display.light_1, display.light_2);
    view::redraw_view(camera, display);
    return kit::gui_testing::shot(name);
  }

  fixtures::TempFolder folder;
  core::ProgramWide program;
  core::ViewCamera camera;
  core::DisplayOptions display;
};

TEST_F(MeshToolsGui, SelectionWithItsBallThenTheRefinedBlock) {
  const std::string path = folder.file("Block.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(6, 6, 3));
  meshgen::RefineToolState tool;
  std::int32_t type = 3;
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", path, type, meshgen::RefineMeshAction::open));
  // A ball on the middle of the top face.
  const kit::DialogRef d{rd::id};
  d.put_real(rd::centre1[0], 3.0);
  d.put_real(rd::centre1[1], 3.0);
  d.put_real(rd::centre1[2], 3.0);
  d.put_real(rd::radius, 1.9);
  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::region_changed));
  ASSERT_EQ(tool.any_selected, 1);
  EXPECT_TRUE(kit::gui_testing::shows_controls(kit::gui_testing::dialog_shot(rd::id, "mesh_tools_refine_dialog")));
  const kit::Raster selection = draw(tool.opened, "mesh_tools_selection");
  ASSERT_GT(selection.w, 100);
  const Census s = census(selection);
  EXPECT_GT(s.object, selection.w * selection.h / 100);
  EXPECT_GT(s.highlight, selection.w * selection.h / 1000) << "the top faces around the ball";
  EXPECT_GT(s.region, selection.w * selection.h / 400) << "the ball shows";

  ASSERT_TRUE(meshgen::refine_object_mesh(tool, program, "", "", type, meshgen::RefineMeshAction::refine));
  const kit::Raster refined = draw(tool.opened, "mesh_tools_refined");
  const Census r = census(refined);
  EXPECT_GT(r.object, refined.w * refined.h / 100);
  EXPECT_GT(r.highlight, refined.w * refined.h / 400) << "the refined and transition elements stand out";
  EXPECT_EQ(r.region, 0) << "no region in the result view";
}

}  // namespace
