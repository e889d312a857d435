// OpenGL rendering through the kit API on the Qt backend: a two-coloured cube drawn into a pane,
// captured into a bitmap and saved; 2D over 3D; the high-definition frame; dialog pictures.
// Pictures land in gui-shots/ of the build tree for a person to look at.

#include "qt_test_support.hpp"

#include "kit/target_backend.hpp"
#include "sysio/test_paths.hpp"

#include <QOpenGLWidget>

#include <algorithm>
#include <cmath>

using namespace kit_qt_test;

namespace {

// Lights that give the front face (normal +z) a known share: ambient 0.3 + 2 x 0.6 x 0.5.
const float kSide = 20.f * std::sqrt(3.f);

// Builds the cube through the kit scene calls. Vertex number = 1 + (x>0) + 2 (y>0) + 4 (z>0). Face
// 0 (z = +1) gets material 1, red 200, and the other five get green 180. Each use_material applies
// to the facets added after it. reversed turns every face's corner order round. The camera sits on
// +z at distance 20, looking at the origin.
void cube_scene(bool reversed) {
  kit::open_scene(8, 6, 2);
  kit::define_material(1, kit::rgb(200, 0, 0));
  kit::define_material(2, kit::rgb(0, 180, 0));
  std::vector<float> x, y, z;
  for (int i = 0; i < 8; ++i) {
    x.push_back(i & 1 ? 1.f : -1.f);
    y.push_back(i & 2 ? 1.f : -1.f);
    z.push_back(i & 4 ? 1.f : -1.f);
  }
  // The scene was just opened, so the vertices added first are numbered from 1, which the face
  // table relies on.
  int first = kit::add_vertices(x, y, z);
  EXPECT_EQ(first, 1);
  const int faces[6][4] = {{5, 6, 8, 7}, {1, 3, 4, 2}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
  for (int f = 0; f < 6; ++f) {
    kit::use_material(f == 0 ? 1 : 2);
    std::vector<int> c(faces[f], faces[f] + 4);
    if (reversed) std::reverse(c.begin(), c.end());
    kit::add_facet(c);
  }
  kit::close_scene();
  kit::set_camera({0, 0, 20}, {0, 0, 0}, {0, 1, 0});
  kit::set_lights({kSide, 0, 21}, {-kSide, 0, 21});
}

// Reads a target's pixels through the target backend's render hook.
kit::Raster pixels_of(kit::Target t) { return kit::get_target_hooks().render(t); }

// Largest difference over the three channels. The tests allow 6 for rounding in the lit colour.
int distance(std::uint32_t a, std::uint32_t b) {
  return std::max({std::abs(kit::red_of(a) - kit::red_of(b)), std::abs(kit::green_of(a) - kit::green_of(b)),
                   std::abs(kit::blue_of(a) - kit::blue_of(b))});
}

// Background colour expected wherever nothing is drawn.
constexpr std::uint32_t white = 0xFFFFFF;

class QtRender : public ::testing::Test {
 protected:
  // Events are processed so the main window exists before the test selects targets in it.
  // TearDown's stop lets the next test start the backend fresh.
  void SetUp() override {
    start(test_paths::resources());
    kit::open_main_window("KALVEN(R) 3D", 30001);
    kit::qt::process_pending_events();
  }
  void TearDown() override { kit::stop(); }
};

TEST_F(QtRender, CubeInAPaneCapturedSavedAndReversed) {
  auto panes = kit::split_main_window(90);
  kit::qt::process_pending_events();
  const kit::Target pane{kit::Target::pane, panes[0], 0};
  // The 3D target is chosen with select_gl_target and the 2D or capture target separately with
  // select_target. Both are set for the same pane.
  kit::select_gl_target(pane);
  cube_scene(false);
  kit::draw_scene(kit::rs_flat);
  kit::qt::process_pending_events();

  kit::select_target(pane);
  const kit::Size2 size = kit::target_size();
  ASSERT_GT(size.w, 100);
  ASSERT_GT(size.h, 100);
  // The captured bitmap is selected so that save_target_image writes it. Reading the PNG back
  // checks that the file has the pane's size and the drawn pixels.
  int b = kit::capture_bitmap();
  kit::select_target({kit::Target::bitmap, b, 0});
  const auto file = shots_folder() / "cube_flat.png";
  ASSERT_TRUE(kit::save_target_image(file.string(), kit::ImageFormat::png));
  auto bytes = kit::read_file_bytes(file.string());
  ASSERT_TRUE(bytes.has_value());
  auto shot = kit::decode_png(*bytes);
  ASSERT_TRUE(shot.has_value());
  ASSERT_EQ(shot->w, size.w);
  ASSERT_EQ(shot->h, size.h);
  for (auto [x, y] : {std::pair{0, 0}, {size.w - 1, 0}, {0, size.h - 1}, {size.w - 1, size.h - 1}})
    EXPECT_EQ(kit::pixel_at(*shot, x, y), white) << x << "," << y;
  // kSide puts each light at (±20 sqrt 3, 0, 21). Seen from the face centre (0, 0, 1), that is (20
  // sqrt 3, 0, 20), length 40, so cos = 0.5. The lit red is 200 x (0.3 + 2 x 0.6 x 0.5) = 180.
  const std::uint32_t front = kit::rgb(int(std::lround(200 * 0.9)), 0, 0);
  EXPECT_LE(distance(kit::pixel_at(*shot, size.w / 2, size.h / 2), front), 6);

  // The view on screen draws the same frame itself.
  auto* view = qobject_cast<QOpenGLWidget*>(kit::qt::view_widget(panes[0]));
  ASSERT_NE(view, nullptr);
  QImage on_screen = view->grabFramebuffer();
  QRgb c = on_screen.pixel(on_screen.width() / 2, on_screen.height() / 2);
  EXPECT_LE(distance(kit::rgb(qRed(c), qGreen(c), qBlue(c)), front), 6);

  // Reversed facets: the front face is culled and the inside of the back face shows.
  kit::select_gl_target(pane);
  // The GL target is selected again before the scene is rebuilt. With the front face culled, the
  // centre shows the inside of the z = -1 face, which is green material 2 with no red.
  cube_scene(true);
  kit::draw_scene(kit::rs_flat);
  kit::Raster inner = pixels_of(pane);
  std::uint32_t centre = kit::pixel_at(inner, size.w / 2, size.h / 2);
  EXPECT_EQ(kit::red_of(centre), 0);
  EXPECT_GT(kit::green_of(centre), 100);
  kit::select_target(pane);
  kit::save_target_image((shots_folder() / "cube_reversed.png").string(), kit::ImageFormat::png);
}

TEST_F(QtRender, EachNewSceneOfTheSameShapeShowsItsOwnColours) {
  // Animation frames rebuild a scene of the same size with new colours: every frame must show
  // its own, even when the new scene takes the old one's memory.
  const kit::Target main{kit::Target::main_area, 0, 0};
  kit::select_gl_target(main);
  const kit::Size2 s = kit::client_size();
  for (int frame = 1; frame <= 6; ++frame) {
    cube_scene(false);
    // Material 1 is redefined after close_scene, and the new colour must still reach the drawing.
    // The unlit style gives the exact colour, for example rgb(240, 0, 0) in frame 6.
    kit::define_material(1, kit::rgb(40 * frame, 0, 0));
    kit::draw_scene(kit::rs_unlit);
    kit::qt::process_pending_events();
    kit::Raster r = pixels_of(main);
    EXPECT_EQ(kit::pixel_at(r, s.w / 2, s.h / 2), kit::rgb(40 * frame, 0, 0)) << "frame " << frame;
  }
}

TEST_F(QtRender, TwoDimensionalDrawingOverAndBesideTheView) {
  auto panes = kit::split_main_window(90);
  kit::qt::process_pending_events();
  const kit::Target pane{kit::Target::pane, panes[0], 0}, legend{kit::Target::pane, panes[1], 0};
  kit::select_gl_target(pane);
  cube_scene(false);
  kit::draw_scene(kit::rs_gouraud);

  // A line and a text over the 3D frame.
  kit::select_target(pane);
  kit::set_colour(kit::rgb(0, 0, 255));
  kit::set_line_width(3);
  // Drawing units run upwards from the bottom. The line at y = 0.1 is checked at pixel row 0.9 h,
  // and the text at y = 0.9 is searched in rows 0.05 h to 0.15 h.
  kit::draw_line(0.0, 0.1, 1.0, 0.1);
  kit::set_colour(kit::rgb(0, 0, 0));
  kit::set_font(101, 0.02, 0.05);
  kit::draw_text(0.05, 0.9, "Temperature [C]");
  kit::qt::process_pending_events();
  const kit::Size2 s = kit::target_size();
  kit::Raster r = pixels_of(pane);
  EXPECT_EQ(kit::pixel_at(r, s.w / 3, int(std::lround(0.9 * s.h))), kit::rgb(0, 0, 255));
  // The 2D drawing is composed over the Gouraud frame rather than replacing it.
  EXPECT_EQ(kit::red_of(kit::pixel_at(r, s.w / 2, s.h / 2)) > 80, true);  // the cube is still there
  int dark = 0;
  for (int x = int(0.05 * s.w); x < int(0.5 * s.w); ++x)
    for (int y = int(0.05 * s.h); y < int(0.15 * s.h); ++y)
      if (kit::pixel_at(r, x, y) == 0) ++dark;
  EXPECT_GT(dark, 20) << "text pixels";
  kit::save_target_image((shots_folder() / "over_3d.png").string(), kit::ImageFormat::png);
  // The view on screen shows the same composition.
  auto* view = qobject_cast<QOpenGLWidget*>(kit::qt::view_widget(panes[0]));
  ASSERT_NE(view, nullptr);
  QImage on_screen = view->grabFramebuffer();
  ASSERT_EQ(on_screen.size(), QSize(s.w, s.h));
  EXPECT_EQ(on_screen.pixel(s.w / 3, int(std::lround(0.9 * s.h))) & 0xFFFFFF, 0x0000FFu);
  EXPECT_GT(qRed(on_screen.pixel(s.w / 2, s.h / 2)), 80);

  // The legend pane: colour bands as filled polygons.
  kit::select_target(legend);
  kit::clear_area();
  // Units map x 0..1 and y 0..10, so band k fills y k..k+1. Row 0.95 h is y 0.5 in band 0, blue
  // 255. Row 0.05 h is y 9.5 in band 9, rgb(225, 0, 30). Column 0.9 w lies right of the bands, at
  // 0.2..0.6, and stays white.
  kit::set_units(0, 0, 1, 10);
  for (int k = 0; k < 10; ++k) {
    kit::set_colour(kit::rgb(25 * k, 0, 255 - 25 * k));
    std::vector<double> x = {0.2, 0.6, 0.6, 0.2}, y = {double(k), double(k), k + 1.0, k + 1.0};
    kit::fill_polygon(x, y);
  }
  kit::Raster l = pixels_of(legend);
  const kit::Size2 ls = kit::target_size();
  EXPECT_EQ(kit::pixel_at(l, int(0.4 * ls.w), int(0.95 * ls.h)), kit::rgb(0, 0, 255));
  EXPECT_EQ(kit::pixel_at(l, int(0.4 * ls.w), int(0.05 * ls.h)), kit::rgb(225, 0, 30));
  EXPECT_EQ(kit::pixel_at(l, int(0.9 * ls.w), ls.h / 2), white);
}

TEST_F(QtRender, HighDefinitionFrameIntoABitmapThenIntoTheWindow) {
  kit::select_gl_target({kit::Target::main_area, 0, 0});
  cube_scene(false);
  // The window first shows a wire frame. The flat high-definition frame reaches it only through
  // put_bitmap, so a flat red centre proves the copy happened.
  kit::draw_scene(kit::rs_wire);
  const kit::Size2 s = kit::client_size();
  int b = kit::create_bitmap(s.w, s.h);
  kit::select_target({kit::Target::bitmap, b, 0});
  kit::render_scene_hq(kit::rs_flat);
  kit::select_target({kit::Target::main_area, 0, 0});
  kit::put_bitmap(b, 0, 0);
  kit::qt::process_pending_events();
  kit::Raster r = pixels_of({kit::Target::main_area, 0, 0});
  ASSERT_EQ(r.w, s.w);
  const std::uint32_t front = kit::rgb(180, 0, 0);
  EXPECT_LE(distance(kit::pixel_at(r, s.w / 2, s.h / 2), front), 6);
  EXPECT_EQ(kit::pixel_at(r, 0, 0), white);
  // Multisampled edges: some pixels between the face colour and white along the outline.
  int mixed = 0;
  for (int x = 0; x < s.w; ++x) {
    std::uint32_t p = kit::pixel_at(r, x, s.h / 2);
    // A pixel between red and white has both green and red above 20, which neither the pure face
    // colour nor white has.
    if (p != white && kit::green_of(p) > 20 && kit::red_of(p) > 20) ++mixed;
  }
  EXPECT_GT(mixed, 0);
  kit::select_target({kit::Target::main_area, 0, 0});
  kit::save_target_image((shots_folder() / "high_definition.png").string(), kit::ImageFormat::png);
  // The bitmap was created by the test and is destroyed once its pixels are saved.
  kit::destroy_bitmap(b);
}

TEST_F(QtRender, DialogPicturesForAPerson) {
  kit::load_dialog(1669);
  kit::DialogRef batch{1669};
  ASSERT_TRUE(batch.exists());
  std::vector<std::string> files = {"Work/case1.i3d", "Work/case2.i3d"};
  batch.put_list(6472, files, 1);
  batch.show(15, 70);
  kit::qt::process_pending_events();
  QImage shot = kit::qt::dialog_widget(1669)->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString((shots_folder() / "dialog_1669.png").string())));

  // A wide dialog with picture fields: a curve drawn into one of them.
  kit::load_dialog(6051);
  kit::DialogRef step4{6051};
  // This part runs only when the resources have dialog 6051 with picture field 6205.
  if (step4.exists() && step4.has_field(6205)) {
    step4.show(15, 70);
    kit::select_target({kit::Target::picture, 6205, 6051});
    kit::clear_area();
    kit::set_units(0, -1.2, 6.3, 1.2);
    kit::set_colour(kit::rgb(200, 0, 0));
    kit::set_line_width(2);
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i) {
      x.push_back(i * 0.063);
      y.push_back(std::sin(i * 0.063));
    }
    kit::draw_polyline(x, y);
    kit::qt::process_pending_events();
    kit::Raster pic = pixels_of({kit::Target::picture, 6205, 6051});
    int red = 0;
    // The raster is three bytes per pixel. The curve pixels are counted by red 200 and green 0.
    for (std::size_t i = 0; i + 2 < pic.rgb.size(); i += 3)
      if (pic.rgb[i] == 200 && pic.rgb[i + 1] == 0) ++red;
    EXPECT_GT(red, 50);
    step4.set_width(730);
    kit::qt::process_pending_events();
    shot = kit::qt::dialog_widget(6051)->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((shots_folder() / "dialog_6051.png").string())));
  }
}

}  // namespace

namespace {

// Starts Qt by itself with resources parsed from text and a red 8 x 4 PNG, instead of using the
// fixture. The field first shows bitmap 9300. After clear_area and a marker, the field's own
// drawing shows instead, white in the corner. put_picture brings the bitmap back.
TEST(QtPictureField, BitmapResourceUntilTheProgramDrawsThenAgainOnPut) {
  static int argc = 1;
  static char name[] = "kit_qt_test";
  static char* argv[] = {name, nullptr};
  kit::start_qt(argc, argv);
  kit::ResourceSet res;
  kit::parse_resources("dialog 950 \"Picture\"\n  picture 9501 size 40 20 bitmap 9300\nend\n", "950.dlg", res);
  kit::Raster red = kit::make_raster(8, 4, kit::rgb(220, 0, 0));
  kit::add_resource_file("bitmaps/9300.png", kit::encode_png(red), res);
  ASSERT_TRUE(res.errors.empty());
  kit::use_resources(res);
  kit::load_dialog(950);
  kit::DialogRef d{950};
  d.show();
  kit::qt::process_pending_events();
  const kit::Target pic{kit::Target::picture, 9501, 950};
  const kit::Size2 s = kit::target_size(pic);
  EXPECT_EQ(kit::pixel_at(pixels_of(pic), s.w / 2, s.h / 2), kit::rgb(220, 0, 0));

  kit::select_target(pic);
  kit::clear_area();
  kit::set_colour(kit::rgb(0, 0, 255));
  kit::draw_marker(0.5, 0.5, 2);
  kit::Raster drawn = pixels_of(pic);
  EXPECT_EQ(kit::pixel_at(drawn, s.w / 2, s.h / 2), kit::rgb(0, 0, 255));
  EXPECT_EQ(kit::pixel_at(drawn, 1, 1), white);

  d.put_picture(9501, 9300);
  EXPECT_EQ(kit::pixel_at(pixels_of(pic), 1, 1), kit::rgb(220, 0, 0));
  // Stops the backend this test started, as the fixture's TearDown does for the other tests.
  kit::stop();
}

}  // namespace
