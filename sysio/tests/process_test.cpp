// Processes: argument vectors arrive verbatim, exit codes and signals, the wait hook, detached starts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "sysio/atomic_file.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
using Kind = sysio::ProcessResult::Kind;

// The program comes from the build-defined SYSIO_ARGV_PROBE; the tests call it with the argv_probe
// options, and it writes cwd, sid and stdin_null lines, then one "<length>:<bytes>" line per
// argument after "--".
const fs::path kProbe = SYSIO_ARGV_PROBE;

// Each test gets its own folder named from the process id and the test name, emptied before the
// test and removed after it.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sysio_proc_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The read status is not checked: a report that was never written makes the comparisons fail
  // instead.
  std::string report(const fs::path& p) {
    std::string s;
    sysio::read_file(p, s, std::int64_t{1} << 30);
    return s;
  }
  fs::path dir;
};

TEST_F(ProcessTest, ArgumentsArriveVerbatim) {
  fs::create_directories(dir / "work folder");
  // Shell quotes, operators, a command substitution, a glob, an empty string, a tab and a newline:
  // run through a shell, "$(touch pwned)" would create a file named pwned, which the last two
  // checks look for.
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
  // Everything after "--" is data to the probe, so the tricky strings are never taken as its
  // options.
  req.args = {(dir / "out.txt").string(), "--"};
  req.args.insert(req.args.end(), tricky.begin(), tricky.end());
  req.cwd = dir / "work folder";
  sysio::ProcessResult r = sysio::run_and_wait(req);
  ASSERT_EQ(r.kind, Kind::Exited);
  EXPECT_EQ(r.code, 0);
  std::string want = "cwd=" + (dir / "work folder").string() + "\n";
  std::string got = report(dir / "out.txt");
  // Only the first line is compared, since the sid and stdin_null lines that follow vary.
  ASSERT_EQ(got.substr(0, want.size()), want);
  std::string args;
  // The length prefix keeps arguments with a newline apart: "new\nline" is expected as
  // "8:new\nline\n".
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
  // The probe writes its file, then raises SIGKILL; code then holds the signal number, not an exit
  // code.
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
  // A missing working folder is also reported through the result's kind as StartFailed.
  req.cwd = dir / "missing";
  r = sysio::run_and_wait(req);
  EXPECT_EQ(r.kind, Kind::StartFailed);
}

// A hung child is ended by its own pid when the caller cancels: SIGTERM, and SIGKILL for one that
// ignores it. It is reaped either way (the pid names no process afterwards).
TEST_F(ProcessTest, CancelEndsAHungChild) {
  for (const bool ignores_term : {false, true}) {
    SCOPED_TRACE(ignores_term);
    const fs::path script = dir / "hang.sh", pid_file = dir / "pid.txt";
    fs::remove(pid_file);
    std::string body = "#!/bin/sh\n";
    if (ignores_term) body += "trap '' TERM\n";
    // The pid goes to a .part file and is renamed, so once pid.txt exists it holds the whole
    // number; exec keeps that pid for the sleep.
    body += "echo $$ > \"" + pid_file.string() + ".part\"\nmv \"" + pid_file.string() + ".part\" \"" + pid_file.string() +
            "\"\nexec sleep 600\n";
    ASSERT_TRUE(sysio::write_file_atomically(script, body).ok());
    fs::permissions(script, fs::perms::owner_all);
    sysio::SpawnRequest req;
    req.program = script;
    int ticks = 0;
    const sysio::ProcessResult r = sysio::run_and_wait(
        req, [&] { ++ticks; }, {}, [&] { return fs::exists(pid_file); });
    EXPECT_EQ(r.kind, Kind::Cancelled);
    ASSERT_GT(r.pid, 0);
    EXPECT_EQ(report(pid_file), std::to_string(r.pid) + "\n");
    // kill with signal 0 succeeds on a zombie, so ESRCH shows the child was both ended and reaped.
    EXPECT_EQ(::kill(r.pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_GT(ticks, 0);
  }
}

TEST_F(ProcessTest, HookRunsWhileWaitingAndLimitLeavesChildRunning) {
  sysio::SpawnRequest req;
  req.program = kProbe;
  req.args = {(dir / "a.txt").string(), "--sleep", "300"};
  int calls = 0;
  sysio::ProcessResult r = sysio::run_and_wait(req, [&] { ++calls; });
  EXPECT_EQ(r.kind, Kind::Exited);
  // The probe sleeps 300 ms and the test expects the hook to be called at least three times
  // meanwhile.
  EXPECT_GE(calls, 3);
  EXPECT_TRUE(fs::exists(dir / "a.txt"));

  req.args = {(dir / "b.txt").string(), "--sleep", "5000"};
  auto t0 = std::chrono::steady_clock::now();
  // With a 100 ms limit the call returns TimedOut and leaves the child running, so the caller must
  // end and reap it.
  r = sysio::run_and_wait(req, {}, std::chrono::milliseconds(100));
  EXPECT_EQ(r.kind, Kind::TimedOut);
  // Returning within 3 s shows the call did not wait out the 5 s sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  ASSERT_GT(r.pid, 0);
  EXPECT_EQ(::kill(r.pid, 0), 0);  // still running
  ::kill(r.pid, SIGKILL);
  // Reaping here matters: the detached test later expects this process to have no child at all.
  int status = 0;
  ::waitpid(r.pid, &status, 0);
}

// Our own standard error goes to a file while an object of this lives, so that a test can see what
// a child's errors passed on.
class OwnErrorsToFile {
 public:
  // The duplicate keeps the original standard error so the destructor can put it back; dup2 clears
  // close-on-exec on descriptor 2, so children inherit the file as their standard error.
  explicit OwnErrorsToFile(const fs::path& file) : saved_(::dup(STDERR_FILENO)) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~OwnErrorsToFile() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// A child's standard error, kept when asked: what it wrote up to its end, with or without a hook, a
// signal or a cancel, and passed on whole to our own; standard output is not taken. A child that
// writes far more than a pipe holds is never held up, and only the last 8 KiB are kept.
TEST_F(ProcessTest, KeptErrorsHoldTheEndOfWhatTheChildWrote) {
  // 100 blocks of 1000 zero bytes become 100000 'x' bytes on standard error.
  const std::string much = "dd if=/dev/zero bs=1000 count=100 2>/dev/null | tr '\\0' x >&2\n";
  struct Case {
    const char* name;
    std::string body;
    bool hook;
    Kind kind;
    std::string errors;   // kept
    std::size_t written;  // passed on
  };
  // `written` counts bytes passed on: "gen: block 1 folds over\n" is 24 and "the last word\n" 14,
  // so the large case keeps 8192 bytes, 8178 'x' then that line, and passes on 100014; the "out"
  // lines go to standard output, which is not taken.
  const Case cases[] = {
      {"a reason and a failure code", "echo out\necho 'gen: block 1 folds over' >&2\nexit 2\n", false, Kind::Exited,
       "gen: block 1 folds over\n", 24},
      {"the same with a hook", "echo out\necho 'gen: block 1 folds over' >&2\nexit 2\n", true, Kind::Exited,
       "gen: block 1 folds over\n", 24},
      {"nothing written", "exit 0\n", false, Kind::Exited, "", 0},
      {"ended by a signal", "printf 'no newline' >&2\nkill -KILL $$\n", true, Kind::Signalled, "no newline", 10},
      {"more than a pipe holds", much + "echo 'the last word' >&2\nexit 1\n", false, Kind::Exited,
       std::string(8192 - 14, 'x') + "the last word\n", 100000 + 14},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const fs::path script = dir / "child.sh", passed_on = dir / "passed_on";
    ASSERT_TRUE(sysio::write_file_atomically(script, "#!/bin/sh\n" + k.body).ok());
    fs::permissions(script, fs::perms::owner_all);
    sysio::SpawnRequest req;
    req.program = script;
    req.keep_errors = true;
    sysio::ProcessResult r;
    {
      // The redirection ends with this scope, before the file is read below.
      OwnErrorsToFile to_file(passed_on);
      r = k.hook ? sysio::run_and_wait(req, [] {}) : sysio::run_and_wait(req);
    }
    EXPECT_EQ(r.kind, k.kind);
    EXPECT_EQ(r.errors, k.errors);
    const std::string all = report(passed_on);
    EXPECT_EQ(all.size(), k.written);
    // What was passed on ends with exactly what was kept.
    EXPECT_EQ(all.substr(all.size() - std::min(all.size(), k.errors.size())), k.errors);
  }
  // Cancelled: what it wrote before is kept. Not asked: nothing is kept.
  const fs::path script = dir / "hang.sh", ready = dir / "ready";
  // The child writes its line before touching `ready`, so the cancel check cannot fire before the
  // line exists.
  ASSERT_TRUE(sysio::write_file_atomically(
                  script, "#!/bin/sh\necho 'waiting' >&2\ntouch '" + ready.string() + "'\nexec sleep 600\n")
                  .ok());
  fs::permissions(script, fs::perms::owner_all);
  sysio::SpawnRequest req;
  req.program = script;
  req.keep_errors = true;
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "kept" : "not asked");
    fs::remove(ready);
    req.keep_errors = keep;
    sysio::ProcessResult r;
    {
      OwnErrorsToFile to_file(dir / "passed_on");
      r = sysio::run_and_wait(req, {}, {}, [&] { return fs::exists(ready); });
    }
    EXPECT_EQ(r.kind, Kind::Cancelled);
    EXPECT_EQ(r.errors, keep ? "waiting\n" : "");
    // The child's line is passed on whether or not it is kept.
    EXPECT_EQ(report(dir / "passed_on"), "waiting\n");
  }
}

TEST_F(ProcessTest, DetachedChildOutlivesTheCallInItsOwnSession) {
  sysio::SpawnRequest req;
  req.program = kProbe;
  req.args = {(dir / "pid.txt").string(), "--sleep", "200", "--", "run file"};
  req.cwd = dir;
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(sysio::start_detached(req).ok());
  // The probe sleeps 200 ms before writing, so a missing file shows that start_detached returned
  // without waiting.
  EXPECT_FALSE(fs::exists(dir / "pid.txt"));  // returned before the child finished
  // Poll every 20 ms for up to 60 s for the report.
  while (!fs::exists(dir / "pid.txt") && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string got = report(dir / "pid.txt");
  EXPECT_NE(got.find("cwd=" + dir.string() + "\n"), std::string::npos) << got;
  // A session id other than ours shows the child runs in a new session.
  EXPECT_EQ(got.find("sid=" + std::to_string(::getsid(0)) + "\n"), std::string::npos) << got;  // a new session
  EXPECT_NE(got.find("sid="), std::string::npos) << got;
  EXPECT_NE(got.find("stdin_null=1\n"), std::string::npos) << got;
  // The argument "run file" is 8 bytes long.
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
  // A name containing a slash is not searched for.
  EXPECT_FALSE(sysio::find_program("bin/sh").has_value());
  EXPECT_FALSE(sysio::find_program("no-such-program-here").has_value());
}

}  // namespace
