// A pick drawn by OpenGL: the generated block, a double click on its front corner marks the node with
// the pink sphere; then the distance tool after two picks. The pictures go to gui-shots/ of the build
// tree for a person to look at; the test checks the marker's pixels and the dialog's values.
#include <gtest/gtest.h>

#include <QWidget>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "../../../kit/qt/qt_access.hpp"
#include "../pick_mesh.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "view/camera.hpp"
#include "view/distance_tool.hpp"
#include "view/picking.hpp"

namespace fs = std::filesystem;

namespace {

// Returns the pictures directory of the build tree, creating it and any missing parents first;
// when it already exists, create_directories leaves it as it is.
fs::path shots() {
  fs::path p = KALVEN_SHOTS_DIR;
  fs::create_directories(p);
  return p;
}

// Polls the kit's messages twenty times and then lets Qt handle its pending events, so that work
// queued by the calls before is done before a picture is taken or a pixel size is read.
void settle() {
  for (int i = 0; i < 20; ++i) kit::poll_message();
  kit::qt::process_pending_events();
}

class PickGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_qt_screen("pick_gui_test");
    // The distance dialog is loaded here, before the main window opens, so that the test can run
    // it later.
    kit::load_dialog(view::distance_dialog);
    kit::open_main_window("KALVEN(R) 3D", 30001);
    settle();
    kit::select_gl_target(kit::Target{});
    kit::open_scene(mesh.node_count, static_cast<int>(mesh.face_elements.size()), 1);
    kit::define_material(1, kit::rgb(70, 130, 180));
    kit::use_material(1);
    std::vector<float> x, y, z;
    // The mesh keeps its coordinates interleaved (x, y, z per node), and the kit takes them as
    // three separate arrays.
    for (int n = 0; n < mesh.node_count; ++n) {
      x.push_back(mesh.xyz[3 * n]);
      y.push_back(mesh.xyz[3 * n + 1]);
      z.push_back(mesh.xyz[3 * n + 2]);
    }
    kit::add_vertices(x, y, z);
    // Each face is four node numbers in a row of mesh.faces, so face f uses entries 4f to 4f+3.
    for (std::size_t f = 0; f < mesh.face_elements.size(); ++f)
      kit::add_facet(std::vector<int>(mesh.faces.begin() + 4 * f, mesh.faces.begin() + 4 * f + 4));
    bool request = true;
    view::fit_if_requested(request, camera, x, y, z);
    kit::set_lights(display.light_1, display.light_2);
    view::redraw_view(camera, display);
    // The view's size in pixels from the kit's conversion of pixel (0, 0).
    const auto n0 = kit::pixel_to_normalised(0, 0);
    // Pixel (0, 0) maps to half a pixel from the edge, so its normalised x is 0.5 / w. For
    // example, w = 800 gives n0[0] = 0.000625 and 0.5 / 0.000625 = 800; lround absorbs float
    // noise.
    w = static_cast<int>(std::lround(0.5 / n0[0]));
    // Normalised y grows upwards, so pixel row 0 maps to 1 - 0.5 / h. For example, h = 600 gives 1
    // - n0[1] = 0.000833 and a height of 600.
    h = static_cast<int>(std::lround(0.5 / (1.0 - n0[1])));
    // For example, 600 / 800 = 0.75; aim_at divides by this to undo the stretch.
    camera.pick_aspect = static_cast<float>(h) / static_cast<float>(w);
  }
  void TearDown() override { kit::stop(); }

  // Puts the pick words where the view shows node n; returns the pixel.
  std::array<int, 2> aim_at(int n) {
    // Node numbers start at 1 while xyz starts at 0, hence n - 1.
    const float* p = &mesh.xyz[3 * (n - 1)];
    std::array<double, 3> d{}, r{}, v{}, q{};
    for (int i = 0; i < 3; ++i) d[i] = camera.target[i] - camera.eye[i];
    auto unit = [](std::array<double, 3>& a) {
      const double l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
      for (double& c : a) c /= l;
    };
    auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
      return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    unit(d);
    // r is the right-hand direction, the view direction crossed with up. It is normalised because
    // up need not be perpendicular to d; v = r x d is then the true up of the screen.
    r = cross(d, {camera.up[0], camera.up[1], camera.up[2]});
    unit(r);
    v = cross(r, d);
    unit(v);
    double depth = 0, hx = 0, vy = 0;
    // depth is the distance along the view direction, while hx and vy are the offsets to the right
    // and up from the line of sight.
    for (int i = 0; i < 3; ++i) q[i] = p[i] - camera.eye[i], depth += d[i] * q[i];
    for (int i = 0; i < 3; ++i) hx += r[i] * q[i], vy += v[i] * q[i];
    const double sx = 3 * hx / depth, sy = 3 * vy / depth / camera.pick_aspect;
    // sx and sy lie between -0.5 and 0.5 across the view. For example, with w = 800, sx = 0.1
    // gives floor(0.6 * 800) = 480. Screen y is flipped because pixel rows grow downwards.
    camera.pick_x = static_cast<int>(std::floor((sx + 0.5) * w));
    camera.pick_y = static_cast<int>(std::floor((0.5 - sy) * h));
    return {camera.pick_x, camera.pick_y};
  }
  // The node nearest to the eye: nothing hides it.
  int front_node() const {
    // The comparison is strict, so on a tie the lowest node number wins; with no nodes the result
    // is 1.
    int best = 1;
    double best_d = 1e30;
    for (int n = 1; n <= mesh.node_count; ++n) {
      const float* p = &mesh.xyz[3 * (n - 1)];
      const double d = std::hypot(p[0] - camera.eye[0], p[1] - camera.eye[1], p[2] - camera.eye[2]);
      if (d < best_d) best_d = d, best = n;
    }
    return best;
  }
  // Copies the screen into a kit bitmap, saves it as name.png, and then reads the file back and
  // decodes it. If the read or the decode fails, an empty Raster is returned, so the size checks
  // fail instead of the pixel loops.
  kit::Raster shot(const std::string& name) {
    settle();
    kit::select_target(kit::Target{});
    const int b = kit::capture_bitmap();
    kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
    const std::string file = (shots() / (name + ".png")).string();
    EXPECT_TRUE(kit::save_target_image(file, kit::ImageFormat::png));
    kit::select_target(kit::Target{});
    kit::destroy_bitmap(b);
    const auto bytes = kit::read_file_bytes(file);
    const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
    return r ? *r : kit::Raster{};
  }

  // The corner search below relies on the block spanning 6 in x and 4 in y.
  pick_mesh::Mesh mesh = pick_mesh::box(6, 4, 2);
  view::PickMesh pick_mesh() const {
    view::PickMesh m = mesh.view();
    m.marker_radius = 0.3f;
    return m;
  }
  core::ViewCamera camera;
  core::DisplayOptions display;
  int w = 0, h = 0;
};

TEST_F(PickGui, APickedNodeShowsItsMarkerAndTheDistanceDialogItsValues) {
  // Guards against a view size that could not be derived from the pixel conversion.
  ASSERT_GT(w, 100);
  const int front = front_node();
  const auto px = aim_at(front);
  ASSERT_EQ(view::pick_node_at_cursor(pick_mesh(), camera, display, 1.0f, core::PickState::point_info), front);
  const kit::Raster r = shot("pick_marker");
  ASSERT_EQ(r.w, w);
  int pink_pixels = 0, near_cursor = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      // Counts pink pixels and, among them, those within 40 pixels of the aimed pixel in both x
      // and y. Equality of the two counts means no pink shows away from the picked node.
      if (kit::red_of(p) > 200 && kit::green_of(p) < 60 && kit::blue_of(p) > 120) {
        ++pink_pixels;
        near_cursor += std::abs(x - px[0]) < 40 && std::abs(y - px[1]) < 40;
      }
    }
  EXPECT_GT(pink_pixels, 20);
  EXPECT_EQ(near_cursor, pink_pixels);

  // The distance tool after two picks: the front corner and the corner across the top.
  core::ResultViewWords words;
  core::PickState state = core::PickState::point_info;
  // The tool shares the words, display, state and camera with the fixture, so aim_at's pick words
  // reach it.
  view::DistanceTool tool{words, display, state, camera, 1.0f, pick_mesh(), mesh.xyz};
  view::run_node_distance_dialog(tool, 1);
  // The checks below show that the pick after this aim becomes the first distance node and the
  // next pick becomes the second.
  aim_at(front);
  view::run_node_distance_dialog(tool, 4);
  const float* a = &mesh.xyz[3 * (front - 1)];
  int across = 0;
  // Finds the first node at the same z that lies 6 away in x and 4 away in y; the loop stops at
  // that node.
  for (int n = 1; n <= mesh.node_count && across == 0; ++n) {
    const float* b = &mesh.xyz[3 * (n - 1)];
    if (std::abs(b[0] - a[0]) == 6 && std::abs(b[1] - a[1]) == 4 && b[2] == a[2]) across = n;
  }
  ASSERT_NE(across, 0);
  aim_at(across);
  view::run_node_distance_dialog(tool, 4);
  EXPECT_EQ(words.distance_node_1, front);
  EXPECT_EQ(words.distance_node_2, across);
  const kit::DialogRef d{view::distance_dialog};
  // The distance is sqrt(6^2 + 4^2) = sqrt(52) = 7.2111, shown to four decimals.
  EXPECT_EQ(d.get_string(6845).value_or(""), "7.2111");
  settle();
  QWidget* window = kit::qt::dialog_widget(view::distance_dialog);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->grab().save(QString::fromStdString((shots() / "distance_dialog.png").string()), "PNG"));
  view::run_node_distance_dialog(tool, 2);
}

}  // namespace
