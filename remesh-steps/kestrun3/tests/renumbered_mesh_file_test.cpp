// The mesh file the step writes back: the reference search (one thread, both arrays cleared for
// each trial) and the fast one on 1, 2 and 8 threads give the same bytes, on meshes made to stress
// the search: several objects, parts sharing no node, starts tied on degree and on bandwidth, a
// node in no element, hexahedra with a repeated node.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "kestrun3/optimize_node_numbering.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;
namespace gm = formats::generated_mesh;

struct Builder {
  std::vector<std::array<int, 8>> elements;
  std::vector<int> objects;
  int nodes = 0;

  // A block of nx x ny x nz hexahedra of one object, numbered after the nodes so far.
  void block(int nx, int ny, int nz, int object) {
    auto id = [&](int i, int j, int k) { return nodes + 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          elements.push_back({id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k + 1),
                              id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)});
          objects.push_back(object);
        }
    nodes += (nx + 1) * (ny + 1) * (nz + 1);
  }

  // Every node number renamed at random; elements and their order kept.
  gm::GeneratedMesh mesh(unsigned seed) const {
    std::vector<int> to(static_cast<std::size_t>(nodes));
    std::iota(to.begin(), to.end(), 1);
    std::shuffle(to.begin(), to.end(), std::mt19937(seed));
    gm::GeneratedMesh m;
    m.title = "assembled";
    m.coordinates = core::OneBased<float, 2>(3, nodes);
    for (int o = 1; o <= nodes; ++o)
      for (int j = 1; j <= 3; ++j) m.coordinates(j, to[std::size_t(o - 1)]) = float(o) * 0.25f + float(j) * 0.001f;
    const int count = int(elements.size());
    m.connectivity = core::OneBased<std::int32_t, 2>(8, count);
    m.object_ids = core::OneBased<std::int32_t, 1>(count);
    for (int e = 1; e <= count; ++e) {
      for (int p = 1; p <= 8; ++p)
        m.connectivity(p, e) = to[std::size_t(elements[std::size_t(e - 1)][std::size_t(p - 1)] - 1)];
      m.object_ids(e) = objects[std::size_t(e - 1)];
    }
    return m;
  }
};

class RenumberedMeshFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestrun3_file_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The step's work on `input` with the given threads (0: the reference search); the bytes written.
  std::string renumbered(const std::string& input, int threads) {
    EXPECT_TRUE(sysio::write_file_atomically(dir / "case.gen", std::string_view(input)).ok());
    formats::remesh_control::Control c;
    c.target_path = "case.gen";
    c.input_kind = 1;
    remesh_steps::StagedOutputs outputs;
    remesh_steps::StepRun run{c, dir, threads, outputs};
    EXPECT_EQ(kestrun3::optimize_node_numbering(run), remesh_steps::status_done);
    EXPECT_TRUE(outputs.commit_all());
    std::string bytes;
    EXPECT_TRUE(sysio::read_file(dir / "case.gen", bytes, std::int64_t{1} << 30).ok());
    return bytes;
  }
  fs::path dir;
};

TEST_F(RenumberedMeshFile, FastSearchWritesTheReferenceBytes) {
  struct Case {
    const char* name;
    Builder b;
    unsigned seed;
    bool renumbered;  // false: no trial can number every node
  };
  std::vector<Case> cases;
  {
    Builder b;  // two sheets and two electrodes, each its own object and part
    b.block(6, 5, 2, 1);
    b.block(6, 5, 2, 2);
    b.block(3, 3, 4, 3);
    b.block(3, 3, 4, 4);
    cases.push_back({"four objects in four parts", b, 1, true});
  }
  {
    Builder b;  // two objects joined in one part, beside a third
    b.block(5, 4, 2, 1);
    b.block(2, 2, 2, 3);
    b.elements.push_back({1, 2, 8, 7, b.nodes + 1, b.nodes + 2, b.nodes + 3, b.nodes + 4});
    b.objects.push_back(2);
    b.nodes += 4;
    cases.push_back({"joined objects beside another", b, 2, true});
  }
  {
    Builder b;  // equal cubes: every start has a twin of the same degree and bandwidth
    b.block(2, 2, 2, 1);
    b.block(2, 2, 2, 1);
    b.block(2, 2, 2, 2);
    cases.push_back({"ties", b, 3, true});
  }
  for (int isolated : {1, 2}) {
    Builder b;  // nodes in no element
    b.block(4, 3, 2, 1);
    b.block(2, 2, 1, 2);
    b.nodes += isolated;
    cases.push_back({isolated == 1 ? "a node in no element" : "two nodes in no element", b, 4, isolated == 1});
  }
  {
    Builder b;  // wedges written as hexahedra with repeated nodes
    b.block(3, 3, 3, 1);
    for (std::size_t e = 0; e < b.elements.size(); ++e)
      if (e / 3 % 3 != 2) b.elements[e][3] = b.elements[e][2], b.elements[e][7] = b.elements[e][6];  // not the last row
    b.block(2, 1, 1, 2);
    cases.push_back({"repeated nodes", b, 5, true});
  }
  for (const Case& k : cases) {
    std::string input;
    ASSERT_TRUE(gm::encode(k.b.mesh(k.seed), input, gm::Layout::step_programs).ok()) << k.name;
    const std::string reference = renumbered(input, 0);
    EXPECT_EQ(reference.substr(reference.find('\n')) != input.substr(input.find('\n')), k.renumbered) << k.name;
    for (int threads : {1, 2, 8}) EXPECT_EQ(renumbered(input, threads), reference) << k.name << ", threads " << threads;
  }
}

}  // namespace
