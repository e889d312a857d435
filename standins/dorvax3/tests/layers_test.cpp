// The remesher stands below the GUI: its sources include formats, core, sysio and the step frame
// only, and its CMake file links nothing of the kit or the shell into the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Dorvax3Layers, IncludesOnlyLowerLayers) {
  const std::regex include(R"(#\s*include\s*"([^"]+)\")");
  const std::regex allowed(R"(^(formats|core|sysio|remesh_steps)/|^(hex_remesher|remesh_work)\.hpp$)");
  int files = 0;
  for (const auto& e : fs::directory_iterator(DORVAX3_SOURCE_DIR)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".hpp") continue;
    ++files;
    const std::string text = text_of(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
      EXPECT_TRUE(std::regex_search((*it)[1].str(), allowed)) << e.path() << " includes " << (*it)[1];
  }
  EXPECT_GE(files, 5);
  const std::string cmake = text_of(fs::path(DORVAX3_SOURCE_DIR) / "CMakeLists.txt");
  const std::string program_part = cmake.substr(0, cmake.find("kalven_test_folder"));
  EXPECT_FALSE(std::regex_search(program_part, std::regex(R"(\b(kit\w*|shell|meshgen\w*|Qt6::\w+)\b)")));
}

}  // namespace
