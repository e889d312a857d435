// The calculation module started the way a run starts it on a desktop: inside the terminal that
// KALVEN3D_TERMINAL names, titled with the data file, detached from the caller. The titled terminal
// window shows the steps (a screenshot is saved), closes when the module ends, and the family passes
// the checker.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "kit/image.hpp"
#include "runs/simulation_start.hpp"
#include "sysio/process.hpp"
#include "tamrek3_fixture.hpp"

#if defined(KALVEN_WITH_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

using namespace tamrek3_test;
using clock_type = std::chrono::steady_clock;

#if defined(KALVEN_WITH_X11)

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

bool titled(Display* d, Window w, const std::string& title) {
  char* name = nullptr;
  bool found = false;
  if (XFetchName(d, w, &name) && name) {
    found = title == name;
    XFree(name);
  }
  return found;
}

// A viewable window with the title, at the top level or one level below (a window manager's frame).
Window find_titled(Display* d, const std::string& title) {
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (titled(d, children[i], title)) {
      found = children[i];
      break;
    }
    Window r2, p2, *inner = nullptr;
    unsigned int m = 0;
    if (XQueryTree(d, children[i], &r2, &p2, &inner, &m)) {
      for (unsigned int j = 0; j < m && !found; ++j)
        if (titled(d, inner[j], title)) found = inner[j];
      if (inner) XFree(inner);
    }
  }
  if (children) XFree(children);
  return found;
}

std::optional<kit::Raster> screenshot(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.width <= 0 || a.height <= 0) return std::nullopt;
  XImage* img =
      XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  kit::Raster r = kit::make_raster(a.width, a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      kit::set_pixel(r, x, y,
                     kit::rgb(static_cast<int>((p & img->red_mask) >> 16), static_cast<int>((p & img->green_mask) >> 8),
                              static_cast<int>(p & img->blue_mask)));
    }
  XDestroyImage(img);
  return r;
}

TEST(Tamrek3Terminal, TheTitledTerminalShowsTheStepsAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!sysio::find_program("xterm")) GTEST_SKIP() << "no xterm";
  Display* display = XOpenDisplay(nullptr);
  if (!display) GTEST_SKIP() << "cannot open the X display";
  XSetErrorHandler(ignore_x_error);

  Folder f("terminal");
  const fs::path data = tamrek3_testing::write_sample_case(f.dir / "Work", "weld 1");
  tamrek3_testing::write_start_file(f.dir, data);
  fs::copy_file(TAMREK3_PROGRAM, f.dir / runs::module_name);
  ::setenv(runs::terminal_variable, "xterm", 1);
  ::setenv("TAMREK3_TEST", "pace:300", 1);
  const std::string title = runs::console_title(data.string());
  const runs::Launch l = runs::module_launch(f.dir.string(), title);
  runs::DetachedLauncher launcher;
  const sysio::IoStatus started = launcher.start(l);
  ::unsetenv("TAMREK3_TEST");
  ::unsetenv(runs::terminal_variable);
  ASSERT_TRUE(started.ok());
  EXPECT_EQ(l.args, (std::vector<std::string>{"-T", title, "-e", (f.dir / runs::module_name).string()}));

  Window window = 0;
  auto end = clock_type::now() + std::chrono::seconds(30);
  while (!window && clock_type::now() < end) {
    window = find_titled(display, title);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(window, 0u) << "no terminal titled " << title;
  // A few paced steps later the terminal holds their lines.
  std::this_thread::sleep_for(std::chrono::milliseconds(1800));
  XRaiseWindow(display, window);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::optional<kit::Raster> shot = screenshot(display, window);
  ASSERT_TRUE(shot.has_value());
  fs::create_directories(KALVEN_SCREENSHOT_DIR);
  EXPECT_TRUE(kit::write_image_file(std::string(KALVEN_SCREENSHOT_DIR) + "/tamrek3_terminal.png", kit::ImageFormat::png,
                                    *shot));
  bool varied = false;
  const std::uint32_t first = kit::pixel_at(*shot, 0, 0);
  for (int y = 0; y < shot->h && !varied; y += 3)
    for (int x = 0; x < shot->w && !varied; x += 3) varied = kit::pixel_at(*shot, x, y) != first;
  EXPECT_TRUE(varied) << "the terminal shows nothing";

  // The module ends, and its terminal with it.
  end = clock_type::now() + std::chrono::seconds(60);
  while (find_titled(display, title) && clock_type::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(find_titled(display, title), 0u) << "the terminal did not close";
  XCloseDisplay(display);
  EXPECT_TRUE(fs::exists(f.work("weld 1_last.r3d")));
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
}

#else

TEST(Tamrek3Terminal, TheTitledTerminalShowsTheStepsAndCloses) { GTEST_SKIP() << "built without X11"; }

#endif

}  // namespace
