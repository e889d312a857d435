// The real start of the calculation module: a stand-in named tamrek3 in a program folder records
// what it was started with; alone, and inside a terminal named by KALVEN3D_TERMINAL; and the error
// when there is nothing to start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "formats/start_file.hpp"
#include "runs/simulation_start.hpp"
#include "temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using runs_test::TempFolder;

// The record the probe leaves, waited for at most a minute; its session line checked to differ from ours
// (the module runs in a session of its own) and taken out.
std::string wait_for(const fs::path& record) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::string text = runs_test::slurp(record.string());
  const std::size_t at = text.find("session ");
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at);
  EXPECT_NE(text.substr(at + 8, end - at - 8), std::to_string(::getsid(0)));
  return text.erase(at, end + 1 - at);
}

TEST(Launch, ModuleAloneAndInsideATerminal) {
  TempFolder t("launch");
  fs::copy_file(RUNS_LAUNCH_PROBE, t.dir / "tamrek3");
  fs::copy_file(RUNS_LAUNCH_PROBE, t.dir / "term");
  ASSERT_TRUE(formats::start_file::write(t.path("simulation.run"), "cases/a b.i3d"));
  const std::string start = "cases/a*b.i3d" + std::string(243, '*') + "\r\n";
  runs::DetachedLauncher launcher;

  ::setenv(runs::terminal_variable, "", 1);
  ASSERT_TRUE(launcher.start(runs::module_launch(t.dir.string(), "KALVEN(R) 3D - cases/a b.i3d")).ok());
  EXPECT_EQ(wait_for(t.dir / "tamrek3.record"), "folder " + t.dir.string() + "\nstart " + start);

  ::setenv(runs::terminal_variable, t.path("term").c_str(), 1);
  ASSERT_TRUE(launcher.start(runs::module_launch(t.dir.string(), "KALVEN(R) 3D - cases/a b.i3d")).ok());
  // The module's path reaches the terminal as one argument of a fixed command line, never as a
  // command line of its own.
  EXPECT_EQ(wait_for(t.dir / "term.record"), "arg -T\narg KALVEN(R) 3D - cases/a b.i3d\narg -e\narg /bin/sh\narg -c\n"
                                             "arg exec \"$0\"\narg " +
                                                 t.path("tamrek3") + "\nfolder " + t.dir.string() + "\nstart " + start);
  ::unsetenv(runs::terminal_variable);
}

TEST(Launch, NothingToStart) {
  TempFolder t("nolaunch");
  ::setenv(runs::terminal_variable, "", 1);
  runs::DetachedLauncher launcher;
  EXPECT_FALSE(launcher.start(runs::module_launch(t.dir.string(), "T")).ok());
  ::unsetenv(runs::terminal_variable);
}

}  // namespace
