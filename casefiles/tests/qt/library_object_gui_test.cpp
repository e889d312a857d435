// A cooled electrode-like library object previewed, and a model of two added objects, drawn by OpenGL
// on the Qt backend (unlit, so the faces show their material colours). The pictures go to gui-shots/
// of the build tree; the test counts the colours they show.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "casefiles/library_object.hpp"
#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "formats/library_object_file.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "view/camera.hpp"

namespace fs = std::filesystem;
namespace lob = formats::library_object;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

using kit::gui_testing::settle;
using kit::gui_testing::shots;

// A column of n x n x h elements, 6 mm wide, narrowing towards its tip at z = 0 like an electrode cap,
// at revision 4.00 with the nodes of its top face as cooling nodes.
lob::LibraryObject electrode(int n, int h) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 1;
  o.blocks.block_system.create(0, 0);
  o.blocks.block_points.create(3, 22, 0, 0.0f);
  o.blocks.block_mesh_control.create(3, 3, 0, 0);
  o.has_mesh = true;
  const int per_layer = (n + 1) * (n + 1);
  o.coordinates.create(3, per_layer * (h + 1), 0.0f);
  auto id = [&](int i, int j, int k) { return k * per_layer + j * (n + 1) + i + 1; };
  for (int k = 0; k <= h; ++k) {
    const float scale = 0.5f + 0.5f * float(std::min(k, h / 2)) / float(h / 2);
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const int node = id(i, j, k);
        o.coordinates(1, node) = scale * (6.0f * float(i) / float(n) - 3.0f);
        o.coordinates(2, node) = scale * (6.0f * float(j) / float(n) - 3.0f);
        o.coordinates(3, node) = 2.0f * float(k);
      }
  }
  o.connectivity.create(8, n * n * h, 0);
  int e = 0;
  for (int k = 0; k < h; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        ++e;
        const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                          id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        for (int x = 1; x <= 8; ++x) o.connectivity(x, e) = c[x - 1];
      }
  o.object_ids.create(e, 1);
  o.cooling_nodes.create(per_layer, 0);
  for (int i = 1; i <= per_layer; ++i) o.cooling_nodes(i) = h * per_layer + i;
  return o;
}

// A flat sheet 20 x 20 x 2 mm of one element.
lob::LibraryObject sheet() {
  lob::LibraryObject o = electrode(1, 1);
  const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int k = 1; k <= 8; ++k) {
    o.coordinates(1, k) = 20.0f * cube[k - 1][0];
    o.coordinates(2, k) = 20.0f * cube[k - 1][1];
    o.coordinates(3, k) = 2.0f * cube[k - 1][2];
  }
  o.cooling_nodes.create(0, 0);
  return o;
}

struct Census {
  int object = 0, cooling = 0, highlight = 0, other = 0;
};

Census census(const kit::Raster& r) {
  Census c;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      if (p == white) continue;
      if (p == kit::rgb(0, 187, 255))
        ++c.object;
      else if (p == kit::rgb(150, 255, 255))
        ++c.cooling;
      else if (p == kit::rgb(255, 238, 0))
        ++c.highlight;
      else
        ++c.other;
    }
  return c;
}

class LibraryObjectGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("library_object_gui_test");
    settle();
    kit::select_gl_target(kit::Target{});
    // ctest runs each test as a process of its own, side by side: one folder per test.
    dir = fs::temp_directory_path() / (std::string("kalven_library_object_gui_") + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    display.render_style = core::RenderStyle::unlit;
  }
  void TearDown() override {
    kit::stop();
    fs::remove_all(dir);
  }

  kit::Raster draw(const std::string& name) {
    kit::set_lights(display.light_1, display.light_2);
    view::redraw_view(camera, display);
    return kit::gui_testing::shot(name);
  }

  fs::path dir;
  core::ProgramWide program;
  core::ViewCamera camera;
  core::DisplayOptions display;
};

// The electrode from above and aside: its sides in object 1's colour, its cooled top face in cyan.
TEST_F(LibraryObjectGui, PreviewOfACooledElectrode) {
  const std::string mob = (dir / "cap.mob").string();
  ASSERT_TRUE(lob::write(mob, electrode(4, 6)));
  program.fit_view_request = true;
  int failure = -1;
  casefiles::read_library_object_file(mob, failure, {}, program, camera);
  ASSERT_EQ(failure, 0);
  const kit::Raster r = draw("library_object_preview");
  ASSERT_GT(r.w, 100);
  const Census c = census(r);
  EXPECT_GT(c.object, r.w * r.h / 100);
  EXPECT_GT(c.cooling, r.w * r.h / 400);
  EXPECT_EQ(c.highlight, 0);

  // Turned upside down the top face is at the bottom, away from the eye: far less cyan shows.
  program.fit_view_request = true;
  casefiles::read_library_object_file(mob, failure, {false, false, true}, program, camera);
  ASSERT_EQ(failure, 0);
  const Census flipped = census(draw("library_object_preview_flipped"));
  EXPECT_LT(flipped.cooling, c.cooling / 4);
}

// A sheet, then the electrode on top of it: the sheet in object 1's colour, the new electrode
// highlighted, its cooled top face in cyan.
TEST_F(LibraryObjectGui, ModelAfterAddingTwoObjects) {
  core::ModelMesh mesh;
  core::ObjectTable objects;
  core::OneBased<std::int32_t, 1> connections(1);
  std::int32_t a = 0, b = 0;
  core::init_model_mesh(mesh, a, b);
  core::resize_object_name_arrays(objects, mesh);
  const std::string files[2] = {(dir / "sheet.mob").string(), (dir / "cap.mob").string()};
  ASSERT_TRUE(lob::write(files[0], sheet()));
  ASSERT_TRUE(lob::write(files[1], electrode(4, 6)));
  for (const std::string& f : files) {
    objects.case_object_count += 1;
    core::resize_object_name_arrays(objects, mesh);
    program.fit_view_request = true;
    casefiles::AddObjectContext cx{mesh, objects, connections, program, camera};
    casefiles::AddObjectRequest request{
        {}, objects.case_object_count, objects.case_object_count - 1, casefiles::PlacementMode::on_top_of_all};
    std::int32_t blocks = 0;
    float revision = 0;
    ASSERT_EQ(casefiles::add_library_object(f, request, cx, blocks, revision), casefiles::AddObjectStatus::added);
  }
  const kit::Raster r = draw("library_object_model");
  ASSERT_GT(r.w, 100);
  const Census c = census(r);
  EXPECT_GT(c.object, r.w * r.h / 100);     // the sheet
  EXPECT_GT(c.highlight, r.w * r.h / 200);  // the new electrode's sides
  EXPECT_GT(c.cooling, 0);                  // its top face
}

}  // namespace
