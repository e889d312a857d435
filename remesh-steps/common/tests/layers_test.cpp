// The step programs stand below the GUI: no source of theirs includes the kit, the shell or a
// subsystem of the main program, and no CMake file of theirs links one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(Layers, StepProgramsIncludeOnlyFormatsCoreAndSysio) {
  const std::regex include(R"(#\s*include\s*[<"]([^>"]+)[>"])");
  const std::regex forbidden(
      R"(^(kit|shell|view|casefiles|meshgen|editor|wizard|runs|results|curves|remesh|library|Q[A-Za-z]+|Qt[A-Za-z]*)(/|$|\.h))");
  const std::regex link(R"(\b(kit|kit_core|kit_qt|kit_headless|shell|Qt6::\w+)\b)");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(REMESH_STEPS_SOURCE_DIR)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    if (e.path().filename() == "CMakeLists.txt") {
      EXPECT_FALSE(std::regex_search(text, link)) << e.path();
      continue;
    }
    if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
    if (e.path().filename() == "layers_test.cpp") continue;
    ++files;
    for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
      EXPECT_FALSE(std::regex_search((*it)[1].str(), forbidden)) << e.path() << " includes " << (*it)[1];
  }
  EXPECT_GT(files, 5);
}

}  // namespace
