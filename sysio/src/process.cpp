#include "sysio/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace sysio {

namespace {

constexpr int kPollMs = 50;

struct Argv {
  std::vector<std::string> strings;
  std::vector<char*> ptrs;
  explicit Argv(const SpawnRequest& r) {
    strings.push_back(r.argv0 ? *r.argv0 : r.program.string());
    for (const std::string& a : r.args) strings.push_back(a);
    for (std::string& s : strings) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
  }
};

ProcessResult from_status(int status) {
  ProcessResult r;
  if (WIFEXITED(status)) {
    r.kind = ProcessResult::Kind::Exited;
    r.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.kind = ProcessResult::Kind::Signalled;
    r.code = WTERMSIG(status);
  } else {
    r.kind = ProcessResult::Kind::WaitFailed;
  }
  return r;
}

ProcessResult failed(ProcessResult::Kind k, int e) {
  ProcessResult r;
  r.kind = k;
  r.sys_errno = e;
  return r;
}

std::int64_t now_ms() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Reaps the child when it has ended; true when done (result set).
bool reap(pid_t pid, bool block, ProcessResult& r) {
  for (;;) {
    int status = 0;
    pid_t w = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (w == pid) {
      r = from_status(status);
      r.pid = pid;
      return true;
    }
    if (w == 0) return false;
    if (errno == EINTR) continue;
    r = failed(ProcessResult::Kind::WaitFailed, errno);
    r.pid = pid;
    return true;
  }
}

// Ends a child not yet reaped (so its pid cannot have been given to another process): SIGTERM, then
// SIGKILL when it has not ended within the grace time; the hook keeps running meanwhile. Reaped.
void end_child(pid_t pid, int pfd, const WaitHook& hook) {
  ::kill(pid, SIGTERM);
  ProcessResult ignored;
  const std::int64_t until = now_ms() + 2000;
  while (now_ms() < until) {
    if (pfd >= 0) {
      pollfd p{pfd, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) > 0) break;
    } else {
      if (reap(pid, false, ignored)) return;
      timespec ts{0, long(kPollMs) * 1000000L};
      ::nanosleep(&ts, nullptr);
    }
    if (hook) hook();
  }
  if (!reap(pid, false, ignored)) {
    ::kill(pid, SIGKILL);
    reap(pid, true, ignored);
  }
}

// The read end of a child's standard error: read without blocking, so that the child never waits on
// a full pipe; each piece is passed on to our own standard error and the last kKeptErrors bytes kept.
constexpr std::size_t kKeptErrors = 8192;

struct ErrorPipe {
  int fd = -1;
  std::string kept;
  ErrorPipe() = default;
  ErrorPipe(const ErrorPipe&) = delete;
  ErrorPipe& operator=(const ErrorPipe&) = delete;
  ~ErrorPipe() {
    if (fd >= 0) ::close(fd);
  }
  // Reads what is there; closes the pipe at its end (every writer gone) or on an error.
  void read_available() {
    char buf[4096];
    while (fd >= 0) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        const ssize_t ignored = ::write(STDERR_FILENO, buf, std::size_t(n));
        (void)ignored;
        kept.append(buf, std::size_t(n));
        if (kept.size() > kKeptErrors) kept.erase(0, kept.size() - kKeptErrors);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      ::close(fd);
      fd = -1;
    }
  }
};

}  // namespace

ProcessResult run_and_wait(const SpawnRequest& req, const WaitHook& hook,
                           std::optional<std::chrono::milliseconds> limit, const CancelCheck& cancel) {
  if (!req.program.is_absolute()) return failed(ProcessResult::Kind::StartFailed, ENOENT);
  Argv argv(req);
  posix_spawn_file_actions_t fa;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&fa);
  ::posix_spawnattr_init(&attr);
  std::string cwd = req.cwd ? req.cwd->string() : std::string();
  if (req.cwd) ::posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  // Without a pipe (no descriptor left) the child simply keeps our standard error.
  ErrorPipe errors;
  int pipe_fds[2] = {-1, -1};
  if (req.keep_errors && ::pipe2(pipe_fds, O_CLOEXEC) == 0) {
    ::posix_spawn_file_actions_adddup2(&fa, pipe_fds[1], STDERR_FILENO);
    errors.fd = pipe_fds[0];
  }
  ::posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  // The child starts with default signal handling and nothing blocked, whatever the caller's threads set.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setsigdefault(&attr, &all);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, req.program.c_str(), &fa, &attr, argv.ptrs.data(), environ);
  ::posix_spawn_file_actions_destroy(&fa);
  ::posix_spawnattr_destroy(&attr);
  if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
  if (rc != 0) return failed(ProcessResult::Kind::StartFailed, rc);
  if (errors.fd >= 0) ::fcntl(errors.fd, F_SETFL, O_NONBLOCK);

  ProcessResult r;
  const std::int64_t start = now_ms();
  const bool timed = limit.has_value();
  if (!hook && !timed && !cancel && errors.fd < 0) {
    reap(pid, true, r);
    return r;
  }
  int pfd = int(::syscall(SYS_pidfd_open, pid, 0));
  for (;;) {
    int wait_ms = kPollMs;
    if (timed) {
      std::int64_t left = limit->count() - (now_ms() - start);
      if (left <= 0) {
        if (reap(pid, false, r)) break;
        if (pfd >= 0) ::close(pfd);
        r = ProcessResult{};
        r.kind = ProcessResult::Kind::TimedOut;
        r.pid = pid;
        errors.read_available();
        r.errors = std::move(errors.kept);
        return r;
      }
      if (!hook)
        wait_ms = left > 1000 ? 1000 : int(left);
      else if (left < wait_ms)
        wait_ms = int(left);
    }
    // Without a pidfd the poll only waits (and reads the child's errors as they come).
    if (pfd < 0 && reap(pid, false, r)) break;
    pollfd p[2] = {{pfd, POLLIN, 0}, {errors.fd, POLLIN, 0}};
    const int n = ::poll(p, 2, wait_ms);
    if (n < 0 && errno != EINTR && pfd >= 0) {
      r = failed(ProcessResult::Kind::WaitFailed, errno);
      break;
    }
    if (n > 0 && p[1].revents != 0) errors.read_available();
    if (pfd >= 0 && n > 0 && p[0].revents != 0) {
      reap(pid, true, r);
      break;
    }
    if (pfd < 0 && reap(pid, false, r)) break;
    if (hook) hook();
    if (cancel && cancel()) {
      end_child(pid, pfd, hook);
      r = ProcessResult{};
      r.kind = ProcessResult::Kind::Cancelled;
      r.pid = pid;
      break;
    }
  }
  if (pfd >= 0) ::close(pfd);
  // What the child wrote before it ended is in the pipe still.
  errors.read_available();
  r.errors = std::move(errors.kept);
  return r;
}

IoStatus start_detached(const SpawnRequest& req) {
  const std::string shown = req.program.string();
  if (!req.program.is_absolute()) return io_error(IoKind::NotFound, shown, ENOENT, "not an absolute path");
  // Everything the children need is prepared before fork: after it only async-signal-safe calls.
  Argv argv(req);
  std::string cwd = req.cwd ? req.cwd->string() : std::string();
  const char* path = req.program.c_str();
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return io_from_errno(errno, shown);
  pid_t middle = ::fork();
  if (middle < 0) {
    int e = errno;
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    return io_from_errno(e, shown);
  }
  if (middle == 0) {
    ::close(pipefd[0]);
    ::setsid();
    pid_t child = ::fork();
    if (child != 0) ::_exit(child < 0 ? 1 : 0);
    int e = 0;
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) e = errno;
    if (e == 0) {
      int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0 && null != 0) {
        ::dup2(null, 0);
        ::close(null);
      }
      int w = pipefd[1];
      if (w > 3) ::close_range(3, unsigned(w) - 1, 0);
      ::close_range(unsigned(w) + 1, ~0U, 0);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
      ::execv(path, argv.ptrs.data());
      e = errno;
    }
    ssize_t ignored = ::write(pipefd[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(pipefd[1]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {}
  int e = 0;
  ssize_t n;
  do {
    n = ::read(pipefd[0], &e, sizeof e);
  } while (n < 0 && errno == EINTR);
  ::close(pipefd[0]);
  if (n == ssize_t(sizeof e)) return io_from_errno(e, shown, "start");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return io_error(IoKind::SystemError, shown, ECHILD, "start");
  return io_ok();
}

void ignore_file_size_signal() { ::signal(SIGXFSZ, SIG_IGN); }

int processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n >= 1) return n;
  }
  long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n >= 1 ? int(n) : 1;
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  const char* env = std::getenv("PATH");
  if (!env) return std::nullopt;
  std::string_view path(env);
  while (!path.empty()) {
    std::size_t k = path.find(':');
    std::string_view dir = path.substr(0, k);
    path = k == std::string_view::npos ? std::string_view{} : path.substr(k + 1);
    if (dir.empty() || dir.front() != '/') continue;  // relative entries would depend on the current folder
    std::filesystem::path cand = std::filesystem::path(dir) / std::string(name);
    struct stat st;
    if (::stat(cand.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(cand.c_str(), X_OK) == 0) return cand;
  }
  return std::nullopt;
}

}  // namespace sysio
