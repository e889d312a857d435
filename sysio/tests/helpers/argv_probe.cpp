// Test helper: records how it was started. Usage:
//   argv_probe OUT [--sleep MS] [--exit N] [--kill] -- ARGS...
// Writes OUT (through OUT.part and a rename, so its existence means it is complete) with the working
// folder, its session id, whether stdin is the null device, then one line per ARG
// as "<length>:<bytes>".
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string out = argv[1];
  int code = 0;
  bool kill_self = false;
  int k = 2;
  for (; k < argc; ++k) {
    if (std::strcmp(argv[k], "--") == 0) {
      ++k;
      break;
    }
    if (std::strcmp(argv[k], "--sleep") == 0 && k + 1 < argc)
      usleep(useconds_t(std::atoi(argv[++k])) * 1000);
    else if (std::strcmp(argv[k], "--exit") == 0 && k + 1 < argc)
      code = std::atoi(argv[++k]);
    else if (std::strcmp(argv[k], "--kill") == 0)
      kill_self = true;
  }
  char cwd[4096] = {0};
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  struct stat in, null;
  bool stdin_null =
      fstat(0, &in) == 0 && stat("/dev/null", &null) == 0 && in.st_rdev == null.st_rdev && S_ISCHR(in.st_mode);
  std::string text = std::string("cwd=") + cwd + "\n";
  text += "sid=" + std::to_string(getsid(0)) + "\n";
  text += std::string("stdin_null=") + (stdin_null ? "1" : "0") + "\n";
  for (; k < argc; ++k) text += std::to_string(std::strlen(argv[k])) + ":" + argv[k] + "\n";
  std::string part = out + ".part";
  FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return 2;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  std::rename(part.c_str(), out.c_str());
  if (kill_self) raise(SIGKILL);
  return code;
}
