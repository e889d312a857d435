// The exports under a file-size limit (ulimit -f): the write fails, the failure is reported, the old
// file (or the old GiD pair) is kept byte for byte and no temporary file is left beside it. Each write
// runs in a child whose limit is set by setrlimit, with SIGXFSZ ignored as the program ignores it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "formats/gid_post.hpp"
#include "formats/nodal_curve_csv.hpp"
#include "formats/process_csv.hpp"
#include "formats/tri_surface.hpp"

namespace {

namespace fs = std::filesystem;
namespace gp = formats::gid_post;

constexpr rlim_t kLimit = 4096;  // bytes: more than the old files, less than the new ones

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Runs `write` in a child under the limit: 0 when the write reported a failure, 1 when it claimed
// success, anything else when the child died.
int write_under_limit(const std::function<bool()>& write, rlim_t limit = kLimit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(3);
    ::_exit(write() ? 1 : 0);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

gp::GidContent gid_block(int n) {
  gp::GidContent c;
  c.step = 7;
  const int p = n + 1;
  c.node_count = p * p * p;
  c.element_count = n * n * n;
  for (int k = 0; k < p; ++k)
    for (int j = 0; j < p; ++j)
      for (int i = 0; i < p; ++i) c.coords.insert(c.coords.end(), {float(i), float(j), float(k)});
  const auto node = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        c.connectivity.insert(c.connectivity.end(), {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k),
                                                     node(i, j + 1, k), node(i, j, k + 1), node(i + 1, j, k + 1),
                                                     node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)});
        c.materials.push_back(1);
      }
  for (std::vector<float>* v : {&c.force, &c.velocity})
    v->assign(3 * std::size_t(c.node_count), 1.5f);
  c.temperature.assign(std::size_t(c.node_count), 300.0f);
  c.strain_rate.assign(8 * std::size_t(c.node_count), 0.25f);
  c.strain.assign(7 * std::size_t(c.node_count), 0.125f);
  c.stress.assign(8 * std::size_t(c.node_count), 100.0f);
  for (std::vector<float>* v : {&c.damage, &c.current_density, &c.peak_temperature})
    v->assign(std::size_t(c.node_count), 0.5f);
  return c;
}

TEST(ExportsUnderSizeLimit, TheOldFileStays) {
  format_fixtures::ProgramFolder dir("exports_size_limit");
  const fs::path csv = dir.path / "process.csv", nodal = dir.path / "nodal.csv", surface = dir.path / "a.tri.msh";

  formats::process_csv::ProcessCsvContent process;
  process.layout = {1, 0, 0, 0, 0};
  process.rows = 400;
  process.values.assign(5 * std::size_t(process.rows), 2.5f);

  const std::vector<float> steps(400, 3.0f), times(400, 1.5f), values(400, 9.0f);
  formats::nodal_curve_csv::Content curve;
  curve.y_title = "Temperature [K]";
  curve.steps = steps;
  curve.times = times;
  curve.values = values;

  std::vector<float> vertices;
  std::vector<std::int32_t> triangles;
  for (int k = 0; k < 400; ++k) {
    vertices.insert(vertices.end(), {float(k), 0.0f, 0.0f, float(k), 1.0f, 0.0f, float(k), 0.0f, 1.0f});
    triangles.insert(triangles.end(), {3 * k + 1, 3 * k + 2, 3 * k + 3});
  }

  struct Case {
    const char* name;
    fs::path file;
    std::function<bool()> write;
  };
  const Case cases[] = {
      {"process curves", csv, [&] { return formats::process_csv::write(csv, process).ok(); }},
      {"nodal curve", nodal, [&] { return formats::nodal_curve_csv::write(nodal, curve).ok(); }},
      {"converted surface", surface,
       [&] { return formats::tri_surface::write_converted(surface, vertices, triangles).ok(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.file, "the old file\r\n");
    const auto before = names_in(dir.path);
    EXPECT_EQ(write_under_limit(c.write), 0);
    EXPECT_EQ(slurp(c.file), "the old file\r\n");
    EXPECT_EQ(names_in(dir.path), before);
    // Without the limit the same write replaces the file.
    ASSERT_TRUE(c.write());
    EXPECT_GT(fs::file_size(c.file), kLimit);
  }
}

// Either file of the pair beyond the limit: both old files stay. The mesh file alone fits, so a pair
// written one file after the other would leave a new mesh beside the old results.
TEST(ExportsUnderSizeLimit, TheGidPairIsReplacedTogether) {
  format_fixtures::ProgramFolder dir("exports_size_limit_gid");
  const fs::path mesh = dir.path / "casepost.msh", results = dir.path / "casepost.res";
  const gp::GidContent c = gid_block(3);
  std::string mesh_text, result_text;
  ASSERT_TRUE(gp::encode_mesh(c, mesh_text).ok());
  ASSERT_TRUE(gp::encode_results(c, result_text).ok());
  const rlim_t limit = 16384;
  ASSERT_LT(mesh_text.size(), limit);
  ASSERT_GT(result_text.size(), limit);

  put(mesh, "old mesh\r\n");
  put(results, "old results\r\n");
  const auto before = names_in(dir.path);
  EXPECT_EQ(write_under_limit([&] { return gp::write(mesh, results, c).ok(); }, limit), 0);
  EXPECT_EQ(slurp(mesh), "old mesh\r\n");
  EXPECT_EQ(slurp(results), "old results\r\n");
  EXPECT_EQ(names_in(dir.path), before);

  ASSERT_TRUE(gp::write(mesh, results, c).ok());
  EXPECT_EQ(slurp(mesh), mesh_text);
  EXPECT_EQ(slurp(results), result_text);
}

}  // namespace
