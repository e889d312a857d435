#pragma once
// A folder for one assembly: restarts and object files written as the earlier steps leave them, the
// wizard's control file, the step run in process with a chosen joining, and the files read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "fendor3/assemble_remeshed_model.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "joining_model.hpp"
#include "remesh_steps/joining.hpp"
#include "../../common/tests/support/step_folder.hpp"

namespace fendor3_test {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;
namespace gm = formats::generated_mesh;

// A workpiece restart holding only nodes and elements (every other block empty).
inline rf::Workpiece restart(const std::vector<std::array<double, 3>>& xyz, const std::vector<int>& conn,
                             const std::vector<int>& groups, const std::string& title = "1.18_test") {
  rf::Workpiece w;
  w.title = title;
  w.title.resize(256, ' ');
  const int N = int(xyz.size()), E = int(groups.size());
  w.header.node_count = N;
  w.header.element_count = E;
  w.nodes.create({3, N}, 0.0);
  for (int k = 1; k <= N; ++k)
    for (int a = 1; a <= 3; ++a) w.nodes(a, k) = xyz[std::size_t(k - 1)][std::size_t(a - 1)];
  w.element_group.create({E}, 0);
  w.elements.create({8, E}, 0);
  std::copy(groups.begin(), groups.end(), w.element_group.begin());
  std::copy(conn.begin(), conn.end(), w.elements.begin());
  w.node_vectors.create({3, 0}, 0.0);
  return w;
}

// Unit hexahedra side by side along x, element e from x = e - 1 to e; nodes 4i + 1 .. 4i + 4 are the
// square at x = i: (y, z) = (0, 0), (1, 0), (1, 1), (0, 1).
inline rf::Workpiece row_of_hexahedra(const std::vector<int>& groups, const std::string& title = "1.18_test") {
  const int E = int(groups.size());
  std::vector<std::array<double, 3>> xyz;
  for (int i = 0; i <= E; ++i)
    for (auto [y, z] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) xyz.push_back({double(i), double(y), double(z)});
  std::vector<int> conn;
  for (int e = 0; e < E; ++e) {
    const int a = 4 * e + 1, b = 4 * e + 5;
    const int c[8] = {a, b, b + 1, a + 1, a + 3, b + 3, b + 2, a + 2};
    conn.insert(conn.end(), c, c + 8);
  }
  return restart(xyz, conn, groups, title);
}

// One object's mesh as the remesher writes it.
inline std::string object_file(const std::vector<double>& xyz, const std::vector<int>& conn, int object,
                               const std::string& title) {
  gm::GeneratedMesh g;
  g.title = title;
  const int N = int(xyz.size() / 3), E = int(conn.size() / 8);
  g.coordinates.create(3, N, 0.0f);
  core::OneBased<double, 2> exact(3, N);
  std::copy(xyz.begin(), xyz.end(), exact.begin());
  g.connectivity.create(8, E, 0);
  std::copy(conn.begin(), conn.end(), g.connectivity.begin());
  g.object_ids.create(E, object);
  std::string bytes;
  EXPECT_TRUE(gm::encode_exact(g, exact, bytes));
  return bytes;
}

class AssemblyFolder : public step_test::StepFolder<remesh_steps::Program::fendor3> {
 protected:
  void write_restart(rf::Workpiece w, const std::string& name = "case_fem_5.rst") {
    ASSERT_TRUE(rf::write_workpiece(dir / name, w, rf::Profile::rewriter));
  }
  // Each object of a generated model in its own file obj<k>.gen, nodes renumbered from 1.
  void write_objects(const bench_gen::JoiningModel& m) {
    for (int k = 1; k <= m.object_count; ++k) {
      std::vector<int> number(m.xyz.size() / 3 + 1, 0), conn;
      std::vector<double> xyz;
      for (std::size_t e = 0; e < m.objects.size(); ++e) {
        if (m.objects[e] != k) continue;
        for (int j = 0; j < 8; ++j) {
          int& n = number[std::size_t(m.conn[8 * e + std::size_t(j)])];
          if (!n) {
            n = int(xyz.size() / 3) + 1;
            for (int d = 0; d < 3; ++d) xyz.push_back(m.xyz[std::size_t(3 * (m.conn[8 * e + std::size_t(j)] - 1) + d)]);
          }
          conn.push_back(n);
        }
      }
      put("obj" + std::to_string(k) + ".gen", object_file(xyz, conn, k, "remeshed object " + std::to_string(k)));
    }
  }

  void prepare(int object_count, const std::string& remeshed, const std::string& groups,
               const std::string& target = "case_fem_5.rst") {
    control = rc::Control{};
    control.target_path = target;
    control.object_count = object_count;
    control.remeshed_objects = remeshed;
    control.object_list_1 = groups;
    control.selected_object = 2;
  }
  int run(fendor3::JoinRoutine join = remesh_steps::join_object_interfaces) {
    return run_step([&](remesh_steps::StepRun& r) { return fendor3::assemble_remeshed_model_with(r, join); });
  }
};

}  // namespace fendor3_test
