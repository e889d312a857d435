// Stands in for the calculation module and for a terminal in the launch tests: writes what it was
// started with into "<its own name>.record" in its current folder: its arguments one per line, the
// current folder, its session, and the start file it finds there.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  const std::string name = std::filesystem::path(argv[0]).filename().string();
  std::string text;
  for (int i = 1; i < argc; ++i) text += std::string("arg ") + argv[i] + "\n";
  text += "folder " + std::filesystem::current_path().string() + "\n";
  text += "session " + std::to_string(::getsid(0)) + "\n";
  std::ifstream start("simulation.run", std::ios::binary);
  text += "start " + std::string(std::istreambuf_iterator<char>(start), {});
  const std::string temp = name + ".record.tmp";
  std::ofstream(temp, std::ios::binary) << text;
  std::filesystem::rename(temp, name + ".record");
  return 0;
}
