// The electrode cooling tool on the Qt backend: an electrode with a bore opened from the library,
// its cooling faces found and drawn by OpenGL in the cooling colour beside the rest in object 1's
// colour. The picture goes to gui-shots/ of the build tree for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../electrode_meshes.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/library_object_file.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "library/object_library.hpp"

namespace fs = std::filesystem;
namespace lob = formats::library_object;
namespace gm = formats::generated_mesh;

namespace {

TEST(ObjectToolsGui, ElectrodeShowsItsCoolingFaces) {
  kit::gui_testing::start_main_window("object_tools_gui_test");
  for (int id : {1658, 1667}) kit::load_dialog(id);
  kit::gui_testing::settle();

  const fs::path dir = fs::temp_directory_path() / ("kalven_object_tools_gui_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path caps = dir / "Libraries/Electrodes/Caps";
  fs::create_directories(caps);
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 6;
  o.cooling_nodes.create(0, 0);
  ASSERT_TRUE(lob::write(caps / "Cap.mob", o).ok());
  // A half-open view into the bore needs a quarter electrode: its bore lies open on two planes.
  const electrode_meshes::Electrode cap{8, 6, true, 8.0f, 12.0f, {{0, 3, 0, 3, 3}}};
  ASSERT_TRUE(gm::write(caps / "Cap.gen", electrode_meshes::make(cap)).ok());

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
  library::run_object_library_dialog(c, 28, 0);  // Cooling...
  kit::gui_testing::settle();
  EXPECT_TRUE(kit::DialogRef{1667}.shown());
  EXPECT_FALSE(kit::DialogRef{1658}.shown());
  library::run_object_library_dialog(c, 29, 0);  // Add electrode cooling

  kit::gui_testing::settle();
  kit::select_target(kit::Target{kit::Target::pane, panes[0], 0});
  const int b = kit::capture_bitmap();
  kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
  const std::string file = (kit::gui_testing::shots() / "electrode_cooling_faces.png").string();
  EXPECT_TRUE(kit::save_target_image(file, kit::ImageFormat::png));
  kit::destroy_bitmap(b);
  const auto bytes = kit::read_file_bytes(file);
  const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
  ASSERT_TRUE(r.has_value());
  int cooled = 0, body = 0;
  for (int y = 0; y < r->h; ++y)
    for (int x = 0; x < r->w; ++x) {
      const auto p = kit::pixel_at(*r, x, y);
      cooled += p == kit::rgb(150, 255, 255) ? 1 : 0;
      body += p == kit::rgb(0, 187, 255) ? 1 : 0;
    }
  EXPECT_GT(cooled, r->w * r->h / 500);
  EXPECT_GT(body, r->w * r->h / 100);

  library::run_object_library_dialog(c, 33, 0);  // Cancel
  kit::stop();
  fs::remove_all(dir);
}

}  // namespace
