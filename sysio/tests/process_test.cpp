// Processes: argument vectors arrive verbatim, exit codes and signals, the wait hook, detached starts.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "sysio/atomic_file.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
using Kind = sysio::ProcessResult::Kind;

const fs::path kProbe = SYSIO_ARGV_PROBE;

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sysio_proc_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string report(const fs::path& p) {
    std::string s;
    sysio::read_file(p, s, std::int64_t{1} << 30);
    return s;
  }
  fs::path dir;
};

TEST_F(ProcessTest, ArgumentsArriveVerbatim) {
  fs::create_directories(dir / "work folder");
  const std::vector<std::string> tricky = {"dummy",
                                           "1",
                                           "/path with blanks/Machine.dbs",
                                           "\"quoted\" 'single'",
                                           "a;b & c | d",
                                           "$(touch pwned)",
                                           "*",
                                           "",
                                           "back\\slash",
                                           "tab\there",
                                           "new\nline"};
  sysio::SpawnRequest req;
  req.program = kProbe;
  req.args = {(dir / "out.txt").string(), "--"};
  req.args.insert(req.args.end(), tricky.begin(), tricky.end());
  req.cwd = dir / "work folder";
  sysio::ProcessResult r = sysio::run_and_wait(req);
  ASSERT_EQ(r.kind, Kind::Exited);
  EXPECT_EQ(r.code, 0);
  std::string want = "cwd=" + (dir / "work folder").string() + "\n";
  std::string got = report(dir / "out.txt");
  ASSERT_EQ(got.substr(0, want.size()), want);
  std::string args;
  for (const std::string& a : tricky) args += std::to_string(a.size()) + ":" + a + "\n";
  EXPECT_EQ(got.substr(got.size() - args.size()), args);
  EXPECT_FALSE(fs::exists(dir / "work folder" / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ProcessTest, ExitCodesSignalsAndStartFailures) {
  sysio::SpawnRequest req;
  req.program = kProbe;
  req.args = {(dir / "a.txt").string(), "--exit", "3"};
  sysio::ProcessResult r = sysio::run_and_wait(req);
  EXPECT_EQ(r.kind, Kind::Exited);
  EXPECT_EQ(r.code, 3);
  req.args = {(dir / "b.txt").string(), "--kill"};
  r = sysio::run_and_wait(req);
  EXPECT_EQ(r.kind, Kind::Signalled);
  EXPECT_EQ(r.code, SIGKILL);

  req.program = dir / "grovik3";  // missing
  r = sysio::run_and_wait(req);
  EXPECT_EQ(r.kind, Kind::StartFailed);
  EXPECT_EQ(r.sys_errno, ENOENT);
  req.program = "grovik3";  // never searched
  r = sysio::run_and_wait(req);
  EXPECT_EQ(r.kind, Kind::StartFailed);
  req.program = kProbe;
  req.cwd = dir / "missing";
  r = sysio::run_and_wait(req);
  EXPECT_EQ(r.kind, Kind::StartFailed);
}

TEST_F(ProcessTest, HookRunsWhileWaitingAndLimitLeavesChildRunning) {
  sysio::SpawnRequest req;
  req.program = kProbe;
  req.args = {(dir / "a.txt").string(), "--sleep", "300"};
  int calls = 0;
  sysio::ProcessResult r = sysio::run_and_wait(req, [&] { ++calls; });
  EXPECT_EQ(r.kind, Kind::Exited);
  EXPECT_GE(calls, 3);
  EXPECT_TRUE(fs::exists(dir / "a.txt"));

  req.args = {(dir / "b.txt").string(), "--sleep", "5000"};
  auto t0 = std::chrono::steady_clock::now();
  r = sysio::run_and_wait(req, {}, std::chrono::milliseconds(100));
  EXPECT_EQ(r.kind, Kind::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  ASSERT_GT(r.pid, 0);
  EXPECT_EQ(::kill(r.pid, 0), 0);  // still running
  ::kill(r.pid, SIGKILL);
  int status = 0;
  ::waitpid(r.pid, &status, 0);
}

TEST_F(ProcessTest, DetachedChildOutlivesTheCallInItsOwnSession) {
  sysio::SpawnRequest req;
  req.program = kProbe;
  req.args = {(dir / "pid.txt").string(), "--sleep", "200", "--", "run file"};
  req.cwd = dir;
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(sysio::start_detached(req).ok());
  EXPECT_FALSE(fs::exists(dir / "pid.txt"));  // returned before the child finished
  while (!fs::exists(dir / "pid.txt") && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string got = report(dir / "pid.txt");
  EXPECT_NE(got.find("cwd=" + dir.string() + "\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("sid=" + std::to_string(::getsid(0)) + "\n"), std::string::npos) << got;  // a new session
  EXPECT_NE(got.find("sid="), std::string::npos) << got;
  EXPECT_NE(got.find("stdin_null=1\n"), std::string::npos) << got;
  EXPECT_NE(got.find("8:run file\n"), std::string::npos) << got;
  // No zombie child is left with us.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);

  req.program = dir / "tamrek3";
  sysio::IoStatus st = sysio::start_detached(req);
  EXPECT_EQ(st.kind, sysio::IoKind::NotFound);
  EXPECT_EQ(st.sys_errno, ENOENT);
  req.program = kProbe;
  req.cwd = dir / "missing";
  EXPECT_FALSE(sysio::start_detached(req).ok());
}

TEST(Processors, CountAndSearch) {
  EXPECT_GE(sysio::processor_count(), 1);
  auto sh = sysio::find_program("sh");
  ASSERT_TRUE(sh.has_value());
  EXPECT_TRUE(sh->is_absolute());
  EXPECT_FALSE(sysio::find_program("bin/sh").has_value());
  EXPECT_FALSE(sysio::find_program("no-such-program-here").has_value());
}

}  // namespace
