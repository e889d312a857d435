// The real program on the Qt backend: started in a fresh program folder on the X display, it shows its
// main window; a screenshot of it is saved, and the window's close box ends the program with code 0.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "kit/image.hpp"
#include "recording.hpp"

#if defined(KALVEN_PROGRAM_FILE) && defined(KALVEN_WITH_X11)
#include "x11_windows.hpp"
#define KALVEN_GUI_TEST 1
#endif

namespace fs = std::filesystem;

namespace {

#ifdef KALVEN_GUI_TEST

using clock_type = std::chrono::steady_clock;
using namespace x11_windows;

// Ends the started program whatever way the test leaves, so no orphan keeps the test's output open.
struct ChildGuard {
  pid_t pid = -1;
  ~ChildGuard() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Waits for the child's end; returns its wait status, or nullopt after the time limit.
std::optional<int> wait_for(pid_t pid, std::chrono::seconds limit) {
  const auto end = clock_type::now() + limit;
  while (clock_type::now() < end) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

TEST(Program, OpensItsWindowAndClosesCleanly) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  Display* display = XOpenDisplay(nullptr);
  if (!display) GTEST_SKIP() << "cannot open the X display";
  XSetErrorHandler(ignore_x_error);

  shell_test::TempFolder folder("kalven_program");
  const fs::path program = KALVEN_PROGRAM_FILE;
  const fs::path splash = program.parent_path() / "KALVEN3D.dll";
  if (fs::exists(splash)) fs::copy_file(splash, folder.path / "KALVEN3D.dll");

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (chdir(folder.path.c_str()) != 0) _exit(126);
    const std::string path = program.string();
    char* const args[] = {const_cast<char*>(path.c_str()), nullptr};
    execv(path.c_str(), args);
    _exit(127);
  }
  ChildGuard guard{pid};

  Window window = 0;
  const auto end = clock_type::now() + std::chrono::seconds(60);
  while (!window && clock_type::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      guard.pid = -1;
      XCloseDisplay(display);
      FAIL() << "the program ended before its window appeared, status " << status;
    }
    window = find_titled(display, "KALVEN(R) 3D", pid);
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!window) {
    XCloseDisplay(display);
    FAIL() << "no main window within 60 s";
  }
  // Until it has painted something (the window is not one flat colour) and made its folders. Other
  // programs on the display may cover the window: it is raised before each look.
  auto has_folders = [&] {
    return fs::is_directory(folder.path / "Work") && fs::is_directory(folder.path / "Libraries/Workpieces");
  };
  std::optional<kit::Raster> shot;
  bool varied = false;
  const auto painted_by = clock_type::now() + std::chrono::seconds(60);
  while (!(varied && has_folders()) && clock_type::now() < painted_by) {
    XRaiseWindow(display, window);
    XSync(display, False);
    shot = screenshot(display, window);
    ASSERT_TRUE(shot.has_value());
    const std::uint32_t first = kit::pixel_at(*shot, 0, 0);
    for (int y = 0; y < shot->h && !varied; y += 7)
      for (int x = 0; x < shot->w && !varied; x += 7) varied = kit::pixel_at(*shot, x, y) != first;
    if (!(varied && has_folders())) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(varied);
  EXPECT_TRUE(fs::is_directory(folder.path / "Work"));
  EXPECT_TRUE(fs::is_directory(folder.path / "Libraries/Workpieces"));
  fs::create_directories(KALVEN_SCREENSHOT_DIR);
  EXPECT_TRUE(kit::write_image_file(std::string(KALVEN_SCREENSHOT_DIR) + "/kalven3d_main_window.png",
                                    kit::ImageFormat::png, *shot));

  request_close(display, window);
  const auto status = wait_for(pid, std::chrono::seconds(30));
  if (status) guard.pid = -1;
  XCloseDisplay(display);
  ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
  ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);
}

#else

TEST(Program, OpensItsWindowAndClosesCleanly) { GTEST_SKIP() << "built without the program or X11"; }

#endif

}  // namespace
