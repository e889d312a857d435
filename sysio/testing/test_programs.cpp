/*
 * Runs a program in a forked child inside the given folder, with an optional file-size limit and
 * the TAMREK3_TEST variable set or removed. The child's output is silenced unless
 * TAMREK3_TEST_VERBOSE is set.
 */
#include "sysio/test_programs.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace test_programs {

int run_calculation_module(const char* program, const std::string& folder, const std::string& test,
                           long file_limit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The exit codes 126, 125 and 127 tell a failed chdir, setrlimit or exec apart from the
    // program's own codes.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (file_limit > 0) {
      const rlimit r{rlim_t(file_limit), rlim_t(file_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(125);
    }
    if (test.empty())
      ::unsetenv("TAMREK3_TEST");
    else
      ::setenv("TAMREK3_TEST", test.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0 && !std::getenv("TAMREK3_TEST_VERBOSE")) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execl(program, "tamrek3", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A signal is returned as 128 plus its number, so SIGKILL (9) gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace test_programs
