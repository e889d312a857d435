// The calculation module started the way a run starts it on a desktop: inside the terminal that
// KALVEN3D_TERMINAL names, titled with the data file, detached from the caller. The titled terminal
// window shows the steps (a screenshot is saved), closes when the module ends, and the family passes
// the checker. Then the same from the program itself on the Qt backend, driven through its menus and
// file chooser by the keyboard (xdotool): the program's window closes once the run has started.
// Every wait is for the state it checks, with a generous limit: the module holds its end until the test
// has pictured its terminal, and keys go to a window only once it has the keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/image.hpp"
#include "runs/simulation_start.hpp"
#include "sample_databases.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/process.hpp"
#include "tamrek3_fixture.hpp"

#if defined(KALVEN_WITH_X11)
#include "x11_windows.hpp"
#endif

namespace {

using namespace tamrek3_test;
using clock_type = std::chrono::steady_clock;

#if defined(KALVEN_WITH_X11)

using namespace x11_windows;

// Waits until `ready` holds or the time is up.
template <class Ready>
bool wait_until(Ready ready, std::chrono::seconds limit) {
  const auto end = clock_type::now() + limit;
  while (clock_type::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ready();
}

// Whether a picture shows anything: more than one colour.
bool varied(const kit::Raster& r) {
  const std::uint32_t first = kit::pixel_at(r, 0, 0);
  for (int y = 0; y < r.h; y += 3)
    for (int x = 0; x < r.w; x += 3)
      if (kit::pixel_at(r, x, y) != first) return true;
  return false;
}

// The terminal of a run that holds its end (TAMREK3_TEST hold): once the last step file is written and
// the terminal shows text, its picture is saved as `name`; then the module is let go.
void picture_held_run(Display* d, Window terminal, const fs::path& data, const std::string& name) {
  const std::string stem = data.stem().string();
  EXPECT_TRUE(wait_until([&] { return fs::exists(data.parent_path() / (stem + "_last.r3d")); },
                         std::chrono::seconds(120)))
      << "the run did not reach its last step";
  std::optional<kit::Raster> shot;
  EXPECT_TRUE(wait_until(
      [&] {
        XRaiseWindow(d, terminal);
        XSync(d, False);
        shot = screenshot(d, terminal);
        return shot && varied(*shot);
      },
      std::chrono::seconds(30)))
      << "the terminal shows nothing";
  if (shot) {
    fs::create_directories(KALVEN_SCREENSHOT_DIR);
    EXPECT_TRUE(kit::write_image_file(std::string(KALVEN_SCREENSHOT_DIR) + "/" + name, kit::ImageFormat::png, *shot));
  }
  EXPECT_TRUE(sysio::write_file_atomically(data.parent_path() / (stem + ".go"), std::string_view("go\n")));
}

// A display of the test's own (a private X server), so that keystrokes and screenshots meet no window
// of the tests running beside it on the shared display. DISPLAY names it while it lives.
struct PrivateDisplay {
  pid_t server = -1;
  std::string name, previous;
  bool had_previous = false;
  Display* display = nullptr;
  PrivateDisplay() {
    const auto xvfb = sysio::find_program("Xvfb");
    int fds[2];
    if (!xvfb || pipe(fds) != 0) return;
    server = fork();
    if (server == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]), path = xvfb->string();
      execl(path.c_str(), path.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (server > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // the server is ready then
    close(fds[0]);
    if (number.empty()) return;
    name = ":" + number;
    if (const char* d = std::getenv("DISPLAY")) {
      had_previous = true;
      previous = d;
    }
    setenv("DISPLAY", name.c_str(), 1);
    display = XOpenDisplay(name.c_str());
  }
  ~PrivateDisplay() {
    if (display) XCloseDisplay(display);
    if (had_previous)
      setenv("DISPLAY", previous.c_str(), 1);
    else if (!name.empty())
      unsetenv("DISPLAY");
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
};

TEST(Tamrek3Terminal, TheTitledTerminalShowsTheStepsAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!sysio::find_program("xterm")) GTEST_SKIP() << "no xterm";
  PrivateDisplay own;
  if (!own.display) GTEST_SKIP() << "no display of its own (Xvfb)";
  Display* display = own.display;
  XSetErrorHandler(ignore_x_error);

  Folder f("terminal");
  const fs::path data = tamrek3_testing::write_sample_case(f.dir / "Work", "weld 1");
  tamrek3_testing::write_start_file(f.dir, data);
  fs::copy_file(TAMREK3_PROGRAM, f.dir / runs::module_name);
  ::setenv(runs::terminal_variable, "xterm", 1);
  ::setenv("TAMREK3_TEST", "hold:1", 1);
  const std::string title = runs::console_title(data.string());
  const runs::Launch l = runs::module_launch(f.dir.string(), title);
  runs::DetachedLauncher launcher;
  const sysio::IoStatus started = launcher.start(l);
  ::unsetenv("TAMREK3_TEST");
  ::unsetenv(runs::terminal_variable);
  ASSERT_TRUE(started.ok());
  EXPECT_EQ(l.args, (std::vector<std::string>{"-T", title, "-e", "/bin/sh", "-c", "exec \"$0\"",
                                              (f.dir / runs::module_name).string()}));

  Window window = 0;
  ASSERT_TRUE(wait_until([&] { return (window = find_titled(display, title)) != 0; }, std::chrono::seconds(60)))
      << "no terminal titled " << title;
  // The terminal holds the steps' lines while the module waits to be let go.
  picture_held_run(display, window, data, "tamrek3_terminal.png");

  // The module ends, and its terminal with it.
  EXPECT_TRUE(wait_until([&] { return find_titled(display, title) == 0; }, std::chrono::seconds(120)))
      << "the terminal did not close";
  EXPECT_TRUE(fs::exists(f.work("weld 1_last.r3d")));
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
}

// The viewable top-level windows of a process (one level below the root) that a window manager would
// manage: its menus and other popups (override-redirect windows) are left out.
std::vector<Window> process_windows(Display* d, long pid) {
  std::vector<Window> found;
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.override_redirect) continue;
    if (window_pid(d, children[i]) == pid) found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

// Ends the started program whatever way the test leaves.
struct ChildGuard {
  pid_t pid = -1;
  ~ChildGuard() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// xdotool with its arguments; true when it ran and succeeded.
bool xdotool(const std::vector<std::string>& args) {
  const auto tool = sysio::find_program("xdotool");
  if (!tool) return false;
  sysio::SpawnRequest r;
  r.program = *tool;
  r.args = args;
  const sysio::ProcessResult res = sysio::run_and_wait(r, {}, std::chrono::milliseconds(20000));
  return res.kind == sysio::ProcessResult::Kind::Exited && res.code == 0;
}

// Whether the keyboard goes to window `w` (the X input focus is on it or inside it).
bool has_keyboard(Display* d, Window w) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  while (focus != 0 && focus != PointerRoot) {
    if (focus == w) return true;
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, focus, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

// The program's file chooser (the window of the program that was not there `before` the command that
// opens it; other dialogs, such as the wizard's first step, may stay open beside it): once it has the
// keyboard, the path typed into its name box, replacing whatever is there, and confirmed. A completion
// list may take the first Return; a later one then confirms.
bool choose_file(Display* d, long pid, const std::vector<Window>& before, const fs::path& file) {
  auto is_open = [&](Window w) {
    const std::vector<Window> now = process_windows(d, pid);
    return std::find(now.begin(), now.end(), w) != now.end();
  };
  Window chooser = 0;
  auto appeared = [&] {
    for (Window w : process_windows(d, pid))
      if (std::find(before.begin(), before.end(), w) == before.end()) {
        chooser = w;
        return true;
      }
    return false;
  };
  if (!wait_until(appeared, std::chrono::seconds(60))) return false;
  // The keyboard to the chooser, asked for until it has it.
  if (!wait_until(
          [&] {
            if (!is_open(chooser)) return false;
            if (!has_keyboard(d, chooser)) xdotool({"windowfocus", "--sync", std::to_string(chooser)});
            return has_keyboard(d, chooser);
          },
          std::chrono::seconds(60)))
    return false;
  if (!xdotool({"key", "ctrl+a"}) || !xdotool({"type", "--delay", "15", file.string()})) return false;
  for (int attempt = 0; attempt < 4 && is_open(chooser); ++attempt) {
    xdotool({"key", "Return"});
    wait_until([&] { return !is_open(chooser); }, std::chrono::seconds(15));
  }
  return !is_open(chooser);
}

TEST(Tamrek3Terminal, TheProgramStartsARunInItsTerminalAndCloses) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (!sysio::find_program("xterm")) GTEST_SKIP() << "no xterm";
  if (!sysio::find_program("xdotool")) GTEST_SKIP() << "no xdotool";
  PrivateDisplay own;
  if (!own.display) GTEST_SKIP() << "no display of its own (Xvfb)";
  Display* display = own.display;
  XSetErrorHandler(ignore_x_error);

  Folder f("program");
  std::string error;
  ASSERT_TRUE(vestorin::write_sample_databases(f.dir, &error)) << error;
  const fs::path data = tamrek3_testing::write_sample_case(f.dir / "Work", "weld 1");
  fs::copy_file(TAMREK3_PROGRAM, f.dir / runs::module_name);
  const fs::path program = KALVEN_PROGRAM_FILE;
  const fs::path splash = program.parent_path() / "KALVEN3D.dll";
  if (fs::exists(splash)) fs::copy_file(splash, f.dir / "KALVEN3D.dll");

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv(runs::terminal_variable, "xterm", 1);
    setenv("TAMREK3_TEST", "hold:1", 1);
    if (chdir(f.dir.c_str()) != 0) _exit(126);
    const std::string path = program.string();
    char* const args[] = {const_cast<char*>(path.c_str()), nullptr};
    execv(path.c_str(), args);
    _exit(127);
  }
  ChildGuard guard{pid};
  const std::string main_title = "KALVEN(R) 3D";
  Window main_window = 0;
  ASSERT_TRUE(
      wait_until([&] { return (main_window = find_titled(display, main_title, pid)) != 0; }, std::chrono::seconds(60)))
      << "no program window";
  const std::string wid = std::to_string(main_window);
  // Keys go to the window once it is drawn and has the keyboard.
  ASSERT_TRUE(wait_until(
      [&] {
        const std::optional<kit::Raster> shot = screenshot(display, main_window);
        return shot && varied(*shot);
      },
      std::chrono::seconds(60)))
      << "the program window shows nothing";
  auto focus_main = [&] {
    return xdotool({"windowfocus", "--sync", wid}) &&
           wait_until([&] { return has_keyboard(display, main_window); }, std::chrono::seconds(30));
  };

  // File > Open data file...: the second item of the menu the keyboard opens. The window's title then
  // names the case.
  std::vector<Window> before = process_windows(display, pid);
  ASSERT_TRUE(focus_main());
  ASSERT_TRUE(xdotool({"key", "--delay", "150", "alt+f", "Down", "Return"}));
  ASSERT_TRUE(choose_file(display, pid, before, data)) << "the file chooser did not take the data file";
  EXPECT_TRUE(wait_until([&] { return window_title(display, main_window).find(data.string()) != std::string::npos; },
                         std::chrono::seconds(30)))
      << "the data file was not opened: " << window_title(display, main_window);
  // The opened case comes up in the wizard's first step, which takes the keyboard when it shows: the
  // next keys go to the main window only after that.
  const std::string step_1 = "Input Wizard Step 1:  Define Case";
  Window wizard = 0;
  ASSERT_TRUE(wait_until([&] { return (wizard = find_titled(display, step_1, pid)) != 0; }, std::chrono::seconds(60)))
      << "the wizard's first step did not show";
  // While the wizard shows, the Simulation menu is held greyed: Escape (its Cancel) closes it first.
  ASSERT_TRUE(wait_until(
      [&] {
        if (!has_keyboard(display, wizard)) xdotool({"windowfocus", "--sync", std::to_string(wizard)});
        return has_keyboard(display, wizard);
      },
      std::chrono::seconds(30)))
      << "the wizard's first step did not take the keyboard";
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(wait_until([&] { return find_titled(display, step_1, pid) == 0; }, std::chrono::seconds(30)))
      << "the wizard's first step did not close";

  // Simulation > New simulation...: the open case runs without a chooser.
  ASSERT_TRUE(focus_main());
  ASSERT_TRUE(xdotool({"key", "--delay", "150", "alt+s", "Return"}));

  // The program ends once the run is on its way; the terminal titled with the data file shows it.
  int status = 0;
  ASSERT_TRUE(wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(60)))
      << "the program window did not close";
  guard.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string title = runs::console_title(data.string());
  Window terminal = 0;
  ASSERT_TRUE(wait_until([&] { return (terminal = find_titled(display, title)) != 0; }, std::chrono::seconds(60)))
      << "no terminal titled " << title;
  picture_held_run(display, terminal, data, "tamrek3_program_terminal.png");
  EXPECT_TRUE(wait_until([&] { return find_titled(display, title) == 0; }, std::chrono::seconds(120)))
      << "the terminal did not close";
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
}
#else

TEST(Tamrek3Terminal, TheTitledTerminalShowsTheStepsAndCloses) { GTEST_SKIP() << "built without X11"; }
TEST(Tamrek3Terminal, TheProgramStartsARunInItsTerminalAndCloses) { GTEST_SKIP() << "built without X11"; }

#endif

}  // namespace
