// The CAD surface page drawn by OpenGL on the Qt backend: dialog 112 beside a tube with its
// tubular bounding box, then the mesh the remesher made of it. The pictures go to gui-shots/ of the build
// tree; the test counts the surface's colour and the box's grey, then the mesh's colour.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "core/object_colours.hpp"
#include "formats/remesh_control.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/qt_screen.hpp"
#include "remesh/cad_surface_dialog.hpp"
#include "remesh/remesher_run.hpp"
#include "remesh/stl_conversion.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
using kit::gui_testing::pane_shot;
using kit::gui_testing::settle;

std::map<std::uint32_t, int> colours(const kit::Raster& r) {
  std::map<std::uint32_t, int> c;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      if (const std::uint32_t p = kit::pixel_at(r, x, y); p != white) ++c[p];
  return c;
}

// A tube about the z axis, radii 2 and 5, height 8, as ASCII STL: a surface a tubular box fits.
std::string tube_stl() {
  std::string s = "solid c\n";
  const int n = 32;
  auto v = [&](double x, double y, double z) {
    s += "vertex " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
  };
  auto tri = [&](std::array<double, 9> p) {
    s += "facet normal 0 0 0\nouter loop\n";
    v(p[0], p[1], p[2]), v(p[3], p[4], p[5]), v(p[6], p[7], p[8]);
    s += "endloop\nendfacet\n";
  };
  for (int j = 0; j < n; ++j) {
    const double a = 2 * M_PI * j / n, b = 2 * M_PI * (j + 1) / n;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const double R = 5, r = 2;
    tri({R * ca, R * sa, 0, R * cb, R * sb, 0, R * cb, R * sb, 8});  // outer wall
    tri({R * ca, R * sa, 0, R * cb, R * sb, 8, R * ca, R * sa, 8});
    tri({r * ca, r * sa, 0, r * cb, r * sb, 8, r * cb, r * sb, 0});  // inner wall, facing the axis
    tri({r * ca, r * sa, 0, r * ca, r * sa, 8, r * cb, r * sb, 8});
    tri({r * ca, r * sa, 0, r * cb, r * sb, 0, R * cb, R * sb, 0});  // bottom ring
    tri({r * ca, r * sa, 0, R * cb, R * sb, 0, R * ca, R * sa, 0});
    tri({r * ca, r * sa, 8, R * cb, R * sb, 8, r * cb, r * sb, 8});  // top ring
    tri({r * ca, r * sa, 8, R * ca, R * sa, 8, R * cb, R * sb, 8});
  }
  return s + "endsolid c\n";
}

class CadSurfaceGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("cad_surface_gui_test");
    kit::load_dialog(remesh::cad_dialog_id);
    settle();
    dir = fs::temp_directory_path() / "kalven_cad_surface_gui";
    fs::remove_all(dir);
    fs::create_directories(dir);
    start_folder = fs::current_path();
    sysio::set_program_folder(dir);
    fs::current_path(dir);
    fs::create_symlink(std::string(KALVEN_PROGRAM_DIR) + "/dorvax3", dir / "dorvax3");
    display.render_style = core::RenderStyle::unlit;
  }
  void TearDown() override {
    kit::stop();
    fs::current_path(start_folder);
    fs::remove_all(dir);
  }

  fs::path dir, start_folder;
  remesh::CadSurfaceDialogState state;
  core::ViewMode view_mode = core::ViewMode::main_view;
  std::array<int, 2> panes{0, 0};
  core::DisplayOptions display;
  bool fit = false;
  core::ViewCamera camera;
  int capacity = 0;
};

TEST_F(CadSurfaceGui, SurfaceWithTubularBoxThenTheGeneratedMesh) {
  const std::string object = (dir / "tip.mob").string();
  remesh::CadSurfaceContext ctx{state, view_mode, object, panes, display, fit, camera, capacity};
  const kit::DialogRef page{remesh::cad_dialog_id};
  kit::select_dialog(page.id);
  ASSERT_TRUE(page.exists());
  ASSERT_TRUE(page.has_field(1372));
  remesh::run_cad_surface_mesh_dialog(ctx, 7);
  page.set_field_state(1371, kit::fs_enabled);
  page.show(15, 70);

  // The working surface as "Load" makes it from the STL file (the chooser itself is the kit's).
  ASSERT_TRUE(sysio::write_file_atomically((dir / "tip.stl").string(), tube_stl()));
  state.working_surface_path = (dir / remesh::working_surface_name).string();
  ASSERT_EQ(remesh::convert_stl_to_surface_mesh((dir / "tip.stl").string(), state.working_surface_path), 0);
  page.put_check(6084, 1);
  page.put_radio(1547);
  fit = true;
  remesh::run_cad_surface_mesh_dialog(ctx, 10);
  ASSERT_EQ(state.surface_loaded, 1);
  ASSERT_EQ(view_mode, core::ViewMode::cad_surface);
  EXPECT_EQ(page.field_state(1372), kit::fs_enabled);

  std::int32_t red, green, blue;
  core::get_object_display_colour(1, blue, green, red);
  const std::uint32_t surface_colour = kit::rgb(red, green, blue);
  kit::Raster r = pane_shot(panes[0], "cad_surface_tubular_box");
  ASSERT_GT(r.w, 100);
  auto c = colours(r);
  EXPECT_GT(c[surface_colour], r.w * r.h / 100);
  EXPECT_GT(int(c.size()), 1);  // the box's own colour besides the surface

  // The remesher's mesh of it, as "Generate mesh" gets it, shown by the page.
  remesh::run_cad_surface_mesh_dialog(ctx, 2);
  state.automatic_increase = 1;
  state.control.cell_count = 4000;
  ASSERT_TRUE(formats::remesh_control::write(formats::remesh_control::file_name,
                                             remesh::control_to_write(state, (dir / "tip.gen").string())));
  ASSERT_TRUE(remesh::run_remesh_program(remesh::remesher_name).ok());
  ASSERT_TRUE(fs::exists(dir / "tip.gen"));
  remesh::run_cad_surface_mesh_dialog(ctx, 11);
  ASSERT_EQ(state.meshing_completed, 1);
  r = pane_shot(panes[0], "cad_surface_generated_mesh");
  ASSERT_GT(r.w, 100);
  c = colours(r);
  EXPECT_GT(c[surface_colour], r.w * r.h / 100);
}

}  // namespace
