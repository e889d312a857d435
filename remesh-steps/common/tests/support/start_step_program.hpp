#pragma once
// Starts a step program as the main program does (absolute path, no arguments, in the step's folder) and
// returns its exit code. A `file_limit` above 0 sets the child's file-size limit, to make its writes fail.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "sysio/process.hpp"

namespace step_test {

inline int start_step_program(const char* program, const std::filesystem::path& dir, long file_limit = 0) {
  if (file_limit <= 0) {
    sysio::SpawnRequest request;
    request.program = program;
    request.cwd = dir;
    sysio::ProcessResult r = sysio::run_and_wait(request);
    EXPECT_EQ(r.kind, sysio::ProcessResult::Kind::Exited);
    return r.code;
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit lim{rlim_t(file_limit), rlim_t(file_limit)};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    if (::chdir(dir.c_str()) != 0) ::_exit(99);
    char* argv[] = {const_cast<char*>(program), nullptr};
    ::execv(program, argv);
    ::_exit(98);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return WEXITSTATUS(status);
}

}  // namespace step_test
