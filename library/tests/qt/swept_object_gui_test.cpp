// A revolution previewed on the Qt backend: the revolved object in the highlight colour beside the
// other object of the 2D mesh, drawn flat in its own colour, by OpenGL in the library's 3D pane. The
// picture goes to gui-shots/ of the build tree; the test counts the two colours it shows.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/object_colours.hpp"
#include "formats/planar_mesh_file.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "library/object_library.hpp"
#include "library/swept_object.hpp"
#include "view/camera.hpp"

namespace fs = std::filesystem;

namespace {

// Object 1: a ring section from radius 5 to 10, 4 high, in 2 x 2 quadrilaterals; object 2: a plate
// beside it from 12 to 20.
const std::string two_objects =
    "13\n"
    "1 5 0\n2 7.5 0\n3 10 0\n4 5 2\n5 7.5 2\n6 10 2\n7 5 4\n8 7.5 4\n9 10 4\n"
    "10 12 0\n11 20 0\n12 20 3\n13 12 3\n"
    "5\n"
    "1 1 2 5 4 1 0\n2 2 3 6 5 1 0\n3 4 5 8 7 1 0\n4 5 6 9 8 1 0\n5 10 11 12 13 2 0\n";

TEST(SweptObjectGui, RevolutionBesideTheOtherObject) {
  kit::gui_testing::start_main_window("swept_object_gui_test");
  for (int id : {1658, 1663}) kit::load_dialog(id);
  kit::gui_testing::settle();

  const fs::path dir = fs::temp_directory_path() / ("kalven_swept_gui_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Libraries/Electrodes/Caps");

  library::LibraryDialogState state;
  std::string object_path, batch, data, title;
  std::array<int, 2> panes{0, 0};
  core::ViewMode view_mode = core::ViewMode::splash;
  core::ProgramWide program;
  program.program_directory = dir.string();
  core::ViewCamera camera;
  core::DisplayOptions display;
  library::LibraryContext c{state,     object_path, panes,  batch,   data,  0, 0,
                            view_mode, program,     camera, display, title, {}};
  library::run_object_library_dialog(c, 1, 1);
  ASSERT_NE(panes[0], 0);

  // The preview as the dialog's build draws it: a half ring of six divisions.
  formats::planar_mesh::PlanarMesh mesh;
  ASSERT_TRUE(formats::planar_mesh::parse(two_objects, mesh).ok());
  library::PlanarObjectIndex index;
  library::index_planar_objects(mesh, index);
  library::SweepSettings s;
  s.mode = library::SweepMode::revolve;
  s.value = 180.0f;
  s.divisions = 6;
  formats::generated_mesh::GeneratedMesh swept;
  library::build_swept_mesh(mesh, index, s, swept);
  ASSERT_EQ(swept.element_count(), 24);
  kit::select_gl_target(kit::Target{kit::Target::pane, panes[0], 0});
  program.fit_view_request = true;
  library::show_swept_preview(mesh, 1, swept, program, camera);
  kit::set_lights(display.light_1, display.light_2);
  view::redraw_view(camera, display);

  kit::gui_testing::settle();
  kit::select_target(kit::Target{kit::Target::pane, panes[0], 0});
  const int b = kit::capture_bitmap();
  kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
  const std::string file = (kit::gui_testing::shots() / "swept_object_revolution.png").string();
  EXPECT_TRUE(kit::save_target_image(file, kit::ImageFormat::png));
  kit::destroy_bitmap(b);
  const auto bytes = kit::read_file_bytes(file);
  const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
  ASSERT_TRUE(r.has_value());
  ASSERT_GT(r->w, 100);
  std::int32_t blue = 0, green = 0, red = 0;
  core::get_object_display_colour(2, blue, green, red);
  int revolved = 0, flat = 0;
  for (int y = 0; y < r->h; ++y)
    for (int x = 0; x < r->w; ++x) {
      const std::uint32_t p = kit::pixel_at(*r, x, y);
      if (p == kit::rgb(255, 238, 0)) ++revolved;
      if (p == kit::rgb(red, green, blue)) ++flat;
    }
  EXPECT_GT(revolved, r->w * r->h / 100);
  EXPECT_GT(flat, r->w * r->h / 1000);

  kit::stop();
  fs::remove_all(dir);
}

}  // namespace
