// Drawing on the headless backend: target sizes from the window model and the dialog resources,
// the readers of what was drawn, and the shipped artwork decoding as the program loads it.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "kit/headless_gfx.hpp"
#include "kit/image.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "sysio/test_paths.hpp"

namespace {

// Each test starts a headless kit with one parsed dialog, 6051 with picture field 6205 of 490 x
// 200 units, installed before load_dialog needs it, and a main window.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    kit::ResourceSet r;
    kit::parse_resources("dialog 6051 \"Step\" width 730\n  picture 6205 size 490 200\nend\n", "dialogs/6051.dlg", r);
    // ASSERT in SetUp stops the test before it runs against a dialog that did not parse.
    ASSERT_TRUE(r.errors.empty());
    kit::use_resources(r);
    kit::load_dialog(6051);
    kit::open_main_window("KALVEN(R) 3D", 0);
  }
  void TearDown() override { kit::stop(); }
};

TEST_F(Headless, TargetSizesFollowTheWindowAndTheResources) {
  kit::headless::set_client_size(1000, 700);
  EXPECT_EQ(kit::target_size({kit::Target::main_area, 0, 0}), (kit::Size2{1000, 700}));
  // A split at 90 gives the first pane 90 percent of the width: 900 and 100 of the 1000 pixels,
  // both the full 700 high.
  const auto panes = kit::split_main_window(90);
  EXPECT_EQ(kit::target_size({kit::Target::pane, panes[0], 0}), (kit::Size2{900, 700}));
  EXPECT_EQ(kit::target_size({kit::Target::pane, panes[1], 0}), (kit::Size2{100, 700}));
  // Picture fields: their size in dialog units at 1.5 x 1.625 pixels.
  EXPECT_EQ(kit::target_size({kit::Target::picture, 6205, 6051}), (kit::Size2{735, 325}));
  // Field 6206 is not in the parsed dialog, so its size is zero rather than an error; field 6205
  // above is 490 x 1.5 = 735 by 200 x 1.625 = 325.
  EXPECT_EQ(kit::target_size({kit::Target::picture, 6206, 6051}), (kit::Size2{0, 0}));  // no such field
  kit::select_gl_target({kit::Target::pane, panes[0], 0});
  // Normalised coordinates take the pixel's centre and put y up: x = (449 + 0.5) / 900, y = 1 -
  // (349 + 0.5) / 700.
  const auto n = kit::pixel_to_normalised(449, 349);
  EXPECT_DOUBLE_EQ(n[0], 449.5 / 900);
  EXPECT_DOUBLE_EQ(n[1], 1 - 349.5 / 700);
}

TEST_F(Headless, ReadersOfTheRecords) {
  const kit::Target legend{kit::Target::pane, kit::split_main_window(90)[1], 0};
  kit::select_target(legend);
  kit::clear_area();
  kit::set_colour(kit::rgb(255, 0, 0));
  kit::draw_text(0.5, 0.9, "Temperature [K]   ", kit::Justify::centre);
  kit::draw_line(0, 0, 1, 1);
  kit::draw_text(0.5, 0.1, "293");
  // The padding of the first text is dropped, and only texts appear, in drawing order.
  EXPECT_EQ(kit::headless::texts_drawn(legend), (std::vector<std::string>{"Temperature [K]", "293"}));
  EXPECT_EQ(kit::headless::items_of(legend, kit::ItemKind::line).size(), 1u);
  // Four items: the clear, the line and the two texts.
  EXPECT_EQ(kit::headless::items_of(legend).size(), 4u);
  const std::string d = kit::headless::describe_picture(legend);
  // rgb(255, 0, 0) is written as 0000ff in the description.
  EXPECT_NE(d.find("line colour 0000ff width 1 points 2 (0, 0) (1, 1)"), std::string::npos) << d;

  // The first argument is kept as requested_vertices; the scene itself counts only the vertices
  // actually added.
  kit::open_scene(26, 32, 1);
  kit::define_material(1, kit::rgb(255, 0, 185));
  kit::use_material(1);
  const float r[3] = {0, 1, 0}, z[3] = {-1, 0, 1};
  // The profile runs from r = 0 through r = 1 back to r = 0; the expected counts fit one vertex
  // per axis point plus 8 around the middle, 1 + 8 + 1 = 10, with 8 facets in each of the two
  // bands, 16.
  kit::revolve(r, z, 8);
  const auto s = kit::headless::summarize_scene();
  EXPECT_EQ(s.vertices, 10);
  EXPECT_EQ(s.facets, 16);
  EXPECT_EQ(s.materials, 1);
  EXPECT_EQ(s.requested_vertices, 26);
  // Nothing is recorded for the legend until it is selected for GL and draw_scene runs.
  EXPECT_FALSE(kit::headless::last_draw(legend));
  kit::select_gl_target(legend);
  kit::draw_scene(kit::rs_unlit);
  ASSERT_TRUE(kit::headless::last_draw(legend));
  EXPECT_EQ(kit::headless::last_draw(legend)->scene_revision, s.revision);
}

TEST_F(Headless, StopForgetsPicturesAndScene) {
  kit::open_scene(1, 0, 0);
  const float x[1] = {1};
  kit::add_vertices(x, x, x);
  kit::draw_line(0, 0, 1, 1);
  // Stopping and starting again must forget the picture and the scene made above.
  kit::stop();
  kit::start_headless();
  EXPECT_EQ(kit::find_picture({kit::Target::main_area, 0, 0}), nullptr);
  EXPECT_EQ(kit::headless::summarize_scene().vertices, 0);
}

// The shipped bitmaps and the splash picture are PNG files of the sizes their picture fields expect.
TEST(Artwork, ShippedPicturesDecode) {
  const std::filesystem::path dir = test_paths::resources() / "bitmaps";
  // Without the resources folder the test is skipped, not failed.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no artwork folder";
  struct ExpectedPicture {
    const char* name;
    int w, h;
  };
  // The .dll entry is decoded by its content like the PNG files.
  for (const auto& e : {ExpectedPicture{"2001.png", 300, 160}, ExpectedPicture{"40027.png", 240, 195},
                        ExpectedPicture{"40028.png", 240, 195}, ExpectedPicture{"40085.png", 90, 16},
                        ExpectedPicture{"40087.png", 90, 16}, ExpectedPicture{"40088.png", 90, 16},
                        ExpectedPicture{"40089.png", 90, 16}, ExpectedPicture{"6764.png", 336, 364},
                        ExpectedPicture{"6765.png", 336, 364}, ExpectedPicture{"6766.png", 336, 364},
                        ExpectedPicture{"6767.png", 336, 364}, ExpectedPicture{"6768.png", 336, 364},
                        ExpectedPicture{"6769.png", 336, 364}, ExpectedPicture{"6796.png", 336, 260},
                        ExpectedPicture{"6797.png", 336, 260}, ExpectedPicture{"KALVEN3D.dll", 800, 450}}) {
    const auto bytes = kit::read_file_bytes((dir / e.name).string());
    ASSERT_TRUE(bytes) << e.name;
    const auto r = kit::decode_image(*bytes);
    ASSERT_TRUE(r) << e.name;
    EXPECT_EQ(r->w, e.w) << e.name;
    EXPECT_EQ(r->h, e.h) << e.name;
    // The pixel in column 0 of the last row must be white.
    EXPECT_EQ(kit::pixel_at(*r, 0, r->h - 1), 0xFFFFFFu) << e.name;  // white paper
  }
}

}  // namespace
