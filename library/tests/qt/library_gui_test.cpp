// The electrode library opened on the Qt backend: the dialog over the split main window and the
// selected object's preview drawn by OpenGL in the 3D pane (unlit, in object 1's colour). The picture
// of the pane goes to gui-shots/ of the build tree; the test counts the colours it shows.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// An imported-mesh object: a column of 2 x 2 x 4 elements, 6 mm wide and 16 mm high.
void write_column(const fs::path& folder, const std::string& stem) {
  fs::create_directories(folder);
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 6;
  o.cooling_nodes.create(0, 0);
  ASSERT_TRUE(lob::write(folder / (stem + ".mob"), o).ok());
  const int n = 2, h = 4, per_layer = (n + 1) * (n + 1);
  gm::GeneratedMesh g;
  g.title = stem;
  g.coordinates.create(3, per_layer * (h + 1), 0.0f);
  auto id = [&](int i, int j, int k) { return k * per_layer + j * (n + 1) + i + 1; };
  for (int k = 0; k <= h; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        g.coordinates(1, id(i, j, k)) = 3.0f * float(i);
        g.coordinates(2, id(i, j, k)) = 3.0f * float(j);
        g.coordinates(3, id(i, j, k)) = 4.0f * float(k);
      }
  g.connectivity.create(8, n * n * h, 0);
  int e = 0;
  for (int k = 0; k < h; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        ++e;
        const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                          id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        for (int x = 1; x <= 8; ++x) g.connectivity(x, e) = c[x - 1];
      }
  g.object_ids.create(e, 1);
  ASSERT_TRUE(gm::write(folder / (stem + ".gen"), g).ok());
}

TEST(LibraryGui, ElectrodeLibraryShowsThePreview) {
  kit::gui_testing::start_main_window("library_gui_test");
  for (int id : {1658, 1659, 1660, 1662, 110, 112}) kit::load_dialog(id);
  kit::gui_testing::settle();

  const fs::path dir = fs::temp_directory_path() / ("kalven_library_gui_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  write_column(dir / "Libraries/Electrodes/Caps", "column");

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
  EXPECT_TRUE(kit::DialogRef{1658}.shown());
  EXPECT_EQ(view_mode, core::ViewMode::object_library);
  ASSERT_NE(panes[0], 0);

  // The 3D pane's picture, saved for a person to look at and read back.
  kit::gui_testing::settle();
  kit::select_target(kit::Target{kit::Target::pane, panes[0], 0});
  const int b = kit::capture_bitmap();
  kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
  const std::string file = (kit::gui_testing::shots() / "object_library_preview.png").string();
  EXPECT_TRUE(kit::save_target_image(file, kit::ImageFormat::png));
  kit::destroy_bitmap(b);
  const auto bytes = kit::read_file_bytes(file);
  const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
  ASSERT_TRUE(r.has_value());
  ASSERT_GT(r->w, 100);
  int object = 0;
  for (int y = 0; y < r->h; ++y)
    for (int x = 0; x < r->w; ++x)
      if (kit::pixel_at(*r, x, y) == kit::rgb(0, 187, 255)) ++object;
  EXPECT_GT(object, r->w * r->h / 100);

  kit::stop();
  fs::remove_all(dir);
}

}  // namespace
