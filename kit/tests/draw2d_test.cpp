// 2D pictures: items keep the settings in force, whole-target clears start afresh, 2D over a 3D
// frame, bitmaps, picture files and the backend's change notices.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/image.hpp"
#include "kit/scene.hpp"
#include "kit/target_backend.hpp"

namespace fs = std::filesystem;

namespace {

// Fixed targets used across tests: the main area and pane 2, whose sizes come from the hooks
// installed in SetUp.
const kit::Target main_area{kit::Target::main_area, 0, 0};
const kit::Target pane2{kit::Target::pane, 2, 0};

class Draw2d : public ::testing::Test {
 protected:
  // Every change notice the backend sends is appended here.
  std::vector<kit::Target> changes;
  // Pictures, hooks and drawing settings are kit-wide state, so each is reset here to keep tests
  // from seeing each other's leftovers.
  void SetUp() override {
    kit::reset_pictures();
    kit::TargetHooks h;
    h.size = [](const kit::Target& t) {
      // Panes measure 100 x 50 pixels and every other target 200 x 100.
      return t.kind == kit::Target::pane ? kit::Size2{100, 50} : kit::Size2{200, 100};
    };
    h.changed = [this](const kit::Target& t) { changes.push_back(t); };
    kit::set_target_hooks(h);
    kit::select_target(main_area);
    kit::set_area(0, 0, 1, 1);
    kit::set_units(0, 0, 1, 1);
    kit::set_colour(0);
    kit::set_line_width(1);
  }
  void TearDown() override {
    // The hooks are cleared before the fixture goes, since the changed hook holds this.
    kit::set_target_hooks({});
    kit::reset_pictures();
  }
  // Called only after something was drawn on the target, so a picture exists.
  const std::vector<kit::Item2d>& items(const kit::Target& t) { return kit::find_picture(t)->items; }
};

TEST_F(Draw2d, ItemsKeepTheSettingsInForceAndTheCoordinatesAsPassed) {
  kit::select_target(pane2);
  kit::set_area(0.1, 0.2, 0.9, 0.8);
  kit::set_units(-5, 0, 5, 100);
  kit::set_colour(kit::rgb(191, 0, 0));
  kit::set_line_width(2);
  kit::set_font(101, 0.0145, 0.032);
  kit::draw_line(-5, 0, 5, 100);
  const double px[3] = {1, 2, 3}, py[3] = {4, 5, 6};
  kit::draw_polyline(px, py);
  kit::fill_polygon(px, py);
  kit::draw_text(0, 50, "Time [ms]   ", kit::Justify::centre, 90);
  kit::draw_marker(1, 2, 2);
  EXPECT_EQ(kit::find_picture(main_area), nullptr);  // nothing went to the main area
  const auto& it = items(pane2);
  ASSERT_EQ(it.size(), 5u);
  EXPECT_EQ(it[0].kind, kit::ItemKind::line);
  EXPECT_EQ(it[0].x, std::vector<double>({-5, 5}));
  EXPECT_EQ(it[0].y, std::vector<double>({0, 100}));
  // Area and units are stored as passed, not converted to pixels.
  EXPECT_EQ(it[0].area.x1, 0.1);
  EXPECT_EQ(it[0].area.y2, 0.8);
  EXPECT_EQ(it[0].units.x1, -5);
  EXPECT_EQ(it[0].units.y2, 100);
  EXPECT_EQ(it[0].colour, kit::rgb(191, 0, 0));
  EXPECT_EQ(it[0].line_width, 2);
  EXPECT_EQ(it[0].font.height, 0.032);
  EXPECT_EQ(it[1].kind, kit::ItemKind::polyline);
  EXPECT_EQ(it[1].y, std::vector<double>({4, 5, 6}));
  EXPECT_EQ(it[2].kind, kit::ItemKind::polygon);
  EXPECT_EQ(it[3].kind, kit::ItemKind::text);
  EXPECT_EQ(it[3].text, "Time [ms]");  // trailing blanks of a padded field carry no ink
  EXPECT_EQ(it[3].just, kit::Justify::centre);
  EXPECT_EQ(it[3].angle, 90);
  EXPECT_EQ(it[4].kind, kit::ItemKind::marker);
  EXPECT_EQ(it[4].symbol, 2);
  // Five items gave five change notices and raised the revision to 5.
  EXPECT_EQ(changes.size(), 5u);
  EXPECT_EQ(kit::find_picture(pane2)->revision, 5u);
  // Pixel mapping of the user units inside the area (pane 100 x 50, y down).
  const auto p = kit::user_to_pixel(it[0], 5, 100, {100, 50});
  // The area spans pixels 10 to 90 across and 10 to 40 down; user x 5 is the right end of -5..5,
  // giving 90, and user y 100 is the top of 0..100, giving 10.
  EXPECT_NEAR(p[0], 90, 1e-9);
  EXPECT_NEAR(p[1], 10, 1e-9);
  // x0 = 0.1 x 100 = 10 and x1 = 0.9 x 100 = 90; with y down, y0 = (1 - 0.8) x 50 = 10 and y1 = (1
  // - 0.2) x 50 = 40.
  const auto b = kit::area_pixels(it[0].area, {100, 50});
  EXPECT_EQ(b.x0, 10);
  EXPECT_EQ(b.y0, 10);
  EXPECT_EQ(b.x1, 90);
  EXPECT_EQ(b.y1, 40);
}

TEST_F(Draw2d, WholeClearStartsAfreshPartialClearIsAnItem) {
  kit::draw_line(0, 0, 1, 1);
  kit::set_area(0, 0, 0.5, 1);
  // Clearing half the area keeps the line and adds a clear item, two in all.
  kit::clear_area();
  EXPECT_EQ(items(main_area).size(), 2u);
  kit::set_area(0, 0, 1, 1);
  // A clear of the whole area drops everything before it and leaves just its own clear item.
  kit::clear_area();
  ASSERT_EQ(items(main_area).size(), 1u);
  EXPECT_EQ(items(main_area)[0].kind, kit::ItemKind::clear);
  // Degenerate polylines and polygons draw nothing.
  const double one[1] = {0};
  kit::draw_polyline(one, one);
  kit::fill_polygon(one, one);
  EXPECT_EQ(items(main_area).size(), 1u);
}

TEST_F(Draw2d, TwoDimensionalDrawingOverAThreeDimensionalFrame) {
  kit::open_scene(0, 0, 0);
  kit::select_gl_target(main_area);
  kit::draw_line(0, 0, 1, 1);
  kit::draw_scene(kit::rs_flat);  // the frame covers the earlier 2D items
  const kit::TargetPicture* p = kit::find_picture(main_area);
  // The frame is held apart from the item list.
  ASSERT_TRUE(p->frame);
  EXPECT_TRUE(p->items.empty());
  kit::draw_text(0.5, 0.5, "over");
  // Text drawn after the frame goes on the list and leaves the frame in place.
  EXPECT_TRUE(p->frame);
  EXPECT_EQ(p->items.size(), 1u);
  kit::clear_area();  // the whole area: the frame goes
  EXPECT_FALSE(p->frame);
}

TEST_F(Draw2d, BitmapsCaptureAndPut) {
  const int b = kit::create_bitmap(4, 3);
  EXPECT_GT(b, 0);
  EXPECT_TRUE(kit::bitmap_exists(b));
  kit::select_target({kit::Target::bitmap, b, 0});
  // A bitmap target is as large as the bitmap.
  EXPECT_EQ(kit::target_size().w, 4);
  EXPECT_EQ(kit::target_size().h, 3);
  // Capture a target whose picture the kit composes itself: a put bitmap shows in the capture.
  kit::Raster dot = kit::make_raster(2, 1, kit::rgb(1, 2, 3));
  kit::select_target(pane2);
  kit::clear_area();
  // With no render hook the capture of pane2 takes the pane's size, 100 wide, and a handle of its
  // own.
  const int c = kit::capture_bitmap();
  EXPECT_NE(c, b);
  EXPECT_EQ(kit::target_size({kit::Target::bitmap, c, 0}).w, 100);
  kit::put_bitmap(b, 10, 20);
  const auto& it = items(pane2);
  ASSERT_EQ(it.back().kind, kit::ItemKind::bitmap);
  EXPECT_EQ(it.back().x[0], 10);
  EXPECT_EQ(it.back().y[0], 20);
  // The put item carries the bitmap's pixels and size, 4 x 3.
  ASSERT_TRUE(it.back().pixels);
  EXPECT_EQ(it.back().pixels->w, 4);
  EXPECT_EQ(it.back().image.h, 3);
  // A captured bitmap keeps the pixels it was given, and a put shows them at the position.
  kit::TargetHooks h = kit::get_target_hooks();
  // With a render hook the capture takes the raster the hook returns; the hook is removed at once
  // so later captures compose again.
  h.render = [dot](const kit::Target&) { return dot; };
  kit::set_target_hooks(h);
  const int d = kit::capture_bitmap();
  h.render = nullptr;
  kit::set_target_hooks(h);
  kit::select_target(main_area);
  kit::clear_area();
  kit::put_bitmap(d, 5, 7);
  const auto& put = items(main_area).back();
  ASSERT_TRUE(put.pixels);
  // Column 1 of row 0 is the second pixel of the 2 x 1 dot.
  EXPECT_EQ(kit::pixel_at(*put.pixels, 1, 0), kit::rgb(1, 2, 3));
  kit::destroy_bitmap(d);
  EXPECT_FALSE(kit::bitmap_exists(d));
  kit::select_target(main_area);
  const std::size_t before = items(main_area).size();
  kit::put_bitmap(d, 0, 0);  // destroyed: nothing
  EXPECT_EQ(items(main_area).size(), before);
}

TEST_F(Draw2d, CaptureWithoutARendererComposesClearsAndPuts) {
  kit::TargetHooks h = kit::get_target_hooks();
  h.render = [](const kit::Target&) { return kit::make_raster(3, 2, kit::rgb(9, 8, 7)); };
  kit::set_target_hooks(h);
  const int src = kit::capture_bitmap();  // 3 x 2 of (9, 8, 7)
  h.render = nullptr;
  kit::set_target_hooks(h);
  kit::select_target(main_area);
  kit::put_bitmap(src, 198, 99);  // partly outside: clipped
  const int cap = kit::capture_bitmap();
  kit::put_bitmap(cap, 0, 0);
  const auto& last = items(main_area).back();
  ASSERT_TRUE(last.pixels);
  // On the 200 x 100 target the put at (198, 99) covers columns 198 and 199 of row 99 only, so 199
  // shows the source colour and 197, left of it, stays white paper.
  EXPECT_EQ(kit::pixel_at(*last.pixels, 199, 99), kit::rgb(9, 8, 7));
  EXPECT_EQ(kit::pixel_at(*last.pixels, 197, 99), 0xFFFFFFu);
}

TEST_F(Draw2d, AWholeTargetPutReplacesWhatItCovers) {
  kit::open_scene(0, 0, 0);
  kit::select_gl_target(main_area);
  kit::draw_scene(kit::rs_flat);
  kit::draw_line(0, 0, 1, 1);
  const int full = kit::create_bitmap(200, 100), part = kit::create_bitmap(50, 50);
  // A 50 x 50 put covers part of the target, so it is added next to the line and the frame stays.
  kit::put_bitmap(part, 0, 0);
  EXPECT_EQ(items(main_area).size(), 2u);
  EXPECT_TRUE(kit::find_picture(main_area)->frame);
  // A put of the target's full size at the origin replaces items and frame; repeated three times
  // it still leaves one item.
  for (int i = 0; i < 3; ++i) kit::put_bitmap(full, 0, 0);
  EXPECT_EQ(items(main_area).size(), 1u);
  EXPECT_FALSE(kit::find_picture(main_area)->frame);
}

TEST_F(Draw2d, PictureFiles) {
  // The process id keeps folders of parallel runs apart.
  const fs::path dir = fs::temp_directory_path() / ("kalven_draw2d_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  EXPECT_FALSE(kit::draw_picture_file((dir / "KALVEN3D.dll").string()));  // missing
  const std::string junk = (dir / "junk.dll").string();
  const std::uint8_t garbage[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(kit::write_file_bytes(junk, garbage));
  // Five bytes that decode as no image draw nothing and return false.
  EXPECT_FALSE(kit::draw_picture_file(junk));
  const std::string pic = (dir / "KALVEN3D.dll").string();
  // A PNG is written under a .dll name; draw_picture_file reads it by its content.
  ASSERT_TRUE(kit::write_image_file(pic, kit::ImageFormat::png, kit::make_raster(8, 6, kit::rgb(0, 0, 128))));
  kit::set_area(0.25, 0.25, 0.75, 1);
  // The item records the area in force, 0.25 to 0.75 across, the path as its text, and the decoded
  // pixels.
  EXPECT_TRUE(kit::draw_picture_file(pic));
  const auto& it = items(main_area).back();
  EXPECT_EQ(it.kind, kit::ItemKind::picture);
  EXPECT_EQ(it.text, pic);
  EXPECT_EQ(it.image.w, 8);
  EXPECT_EQ(it.image.h, 6);
  ASSERT_TRUE(it.pixels && it.file);
  EXPECT_EQ(kit::pixel_at(*it.pixels, 7, 5), kit::rgb(0, 0, 128));
  EXPECT_EQ(it.area.x1, 0.25);
  fs::remove_all(dir);
}

// The splash picture is drawn on every repaint: it is decoded once and kept while the file stays the
// same; a new file is decoded again, and a picture beyond the budget, or a pipe, draws nothing.
TEST_F(Draw2d, PictureFilesAreDecodedOnce) {
  const fs::path dir = fs::temp_directory_path() / ("kalven_draw2d_once_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string pic = (dir / "KALVEN3D.dll").string();
  ASSERT_TRUE(kit::write_image_file(pic, kit::ImageFormat::png, kit::make_raster(8, 6, kit::rgb(0, 0, 128))));
  // The second argument is a pixel budget: 8 x 6 = 48 fits a budget of 48.
  ASSERT_TRUE(kit::draw_picture_file(pic, 48));
  ASSERT_TRUE(kit::draw_picture_file(pic, 48));
  const auto& list = items(main_area);
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[list.size() - 1].pixels, list[list.size() - 2].pixels);  // the same decoded raster
  EXPECT_FALSE(kit::draw_picture_file(pic, 47));                          // 48 pixels: over a budget of 47

  // Rewriting the file as a 4 x 2 BMP makes the next draw decode it afresh rather than reuse the
  // kept raster.
  ASSERT_TRUE(kit::write_image_file(pic, kit::ImageFormat::bmp, kit::make_raster(4, 2, kit::rgb(1, 2, 3))));
  ASSERT_TRUE(kit::draw_picture_file(pic, 48));
  EXPECT_EQ(items(main_area).back().image.w, 4);
  EXPECT_EQ(kit::pixel_at(*items(main_area).back().pixels, 0, 0), kit::rgb(1, 2, 3));

  const std::string fifo = (dir / "pipe.dll").string();
  // alarm(20) ends the process with SIGALRM if reading the pipe blocks, so a hang fails the run
  // instead of stalling it; alarm(0) cancels it afterwards.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);
  EXPECT_FALSE(kit::draw_picture_file(fifo));
  ::alarm(0);
  fs::remove_all(dir);
}

}  // namespace
