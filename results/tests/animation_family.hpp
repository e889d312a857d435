#pragma once
// A small case for the animation's tests: the block step of the generator written as the step files of
// chosen steps, each step with values of its own per node number, the odd steps (when asked) storing
// their nodes in reversed order, plus the first tool process file naming the steps and, when asked, a
// strength-test file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/result_step_file.hpp"
#include "formats/strength_test_file.hpp"
#include "formats/tool_process_file.hpp"
#include "result_step_gen.hpp"

namespace anim_test {

namespace rsf = formats::result_step_file;
namespace pf = formats::process_files;

// What a step holds for the node with number q (from 1).
inline double temperature_of(int step, int q) { return 250.0 + 10.0 * q + 100.0 * step; }
inline double peak_of(int step, int q) { return 300.0 + 20.0 * q + 50.0 * step; }
inline double density_of(int step, int q) { return 0.95 + 0.001 * ((q + step) % 50); }
inline double stress_of(int step, int q, int c) { return -50.0 + 3.0 * q + 7.0 * c + step; }
inline double velocity_of(int step, int q, int c) { return 0.5 * q - c + 0.25 * step; }
inline double strain_rate_of(int step, int q, int c) { return 0.001 * q * c + 0.01 * step; }

struct FamilySpec {
  bench_gen::StepSpec mesh;     // the block; every step has the same mesh
  bool shuffle_odd = false;     // odd steps store their nodes in reversed order
  bool node_numbers = true;     // record 53 and the node-number block
  std::vector<int> test_steps;  // steps listed in <case>.wst (no file when empty)
};

// The x coordinate of node q in a step: the block's, moved along x by the step and the node's number.
inline float x_of(const FamilySpec& f, int step, int q) {
  static bench_gen::StepSpec cached;
  static std::vector<float> xyz;
  if (xyz.empty() || cached.nx != f.mesh.nx || cached.ny != f.mesh.ny || cached.nz != f.mesh.nz) {
    cached = f.mesh;
    xyz = bench_gen::make_result_step(f.mesh).coordinates;
  }
  return xyz[3 * std::size_t(q - 1)] + 0.05f * float(step) * float(q % 5);
}

// The generator's step with the step's own values, its nodes stored in the order `number` gives
// (file position i holds node number[i]).
inline rsf::Content family_step(const FamilySpec& f, int step) {
  rsf::Content c = bench_gen::make_result_step(f.mesh);
  const int N = c.header.node_count();
  std::vector<std::int32_t> number(static_cast<std::size_t>(N)), position(static_cast<std::size_t>(N) + 1);
  for (int i = 0; i < N; ++i) number[std::size_t(i)] = f.shuffle_odd && step % 2 == 1 ? N - i : i + 1;
  for (int i = 0; i < N; ++i) position[std::size_t(number[std::size_t(i)])] = i + 1;
  const std::vector<float> xyz = c.coordinates;
  const std::vector<float> reference = c.second_coordinates;
  for (int i = 0; i < N; ++i) {
    const int q = number[std::size_t(i)];
    for (int x = 0; x < 3; ++x) {
      c.coordinates[3 * std::size_t(i) + std::size_t(x)] = xyz[3 * std::size_t(q - 1) + std::size_t(x)];
      if (!reference.empty())
        c.second_coordinates[3 * std::size_t(i) + std::size_t(x)] = reference[3 * std::size_t(q - 1) + std::size_t(x)];
    }
    c.coordinates[3 * std::size_t(i)] = x_of(f, step, q);
    c.temperature[std::size_t(i)] = float(temperature_of(step, q));
    c.peak_temperature[std::size_t(i)] = float(peak_of(step, q));
    c.relative_density[std::size_t(i)] = float(density_of(step, q));
    for (int k = 1; k <= 3; ++k) c.velocity[3 * std::size_t(i) + std::size_t(k - 1)] = float(velocity_of(step, q, k));
    for (int k = 1; k <= 8; ++k) {
      c.stress[std::size_t(k - 1) * std::size_t(N) + std::size_t(i)] = float(stress_of(step, q, k));
      c.strain_rate[std::size_t(k - 1) * std::size_t(N) + std::size_t(i)] = float(strain_rate_of(step, q, k));
    }
  }
  for (std::int32_t& n : c.connectivity) n = position[std::size_t(n)];
  c.header.ints[2] = step;
  c.header.reals[19] = 0.001 * step;
  if (f.node_numbers) {
    c.header.ints[53] = 1;
    c.node_positions = number;
  }
  // Ranges of the quantities, rows 1 (peak), 2 (density), 3 (temperature), 8.. (stress).
  if (c.header.ints[54] == 1) {
    c.object_head.assign(66, 0.0f);
    c.object_head[0] = 280.0f, c.object_head[1] = 1900.0f;
    c.object_head[2] = 0.9f, c.object_head[3] = 0.99f;
    c.object_head[4] = 200.0f, c.object_head[5] = 1873.0f;
    for (int r = 8; r <= 15; ++r)
      c.object_head[std::size_t(2 * (r - 1))] = -60.0f, c.object_head[std::size_t(2 * r - 1)] = 90.0f;
  }
  rsf::set_counts(c);
  return c;
}

// Writes "<case>_fem<n>.r3d" for every step, "<case>_1.tfc" whose largest step is `last`, and the
// strength-test file. Returns the data file path "<case>.i3d" (not written).
inline std::string write_family(const std::filesystem::path& folder, const std::string& name, const FamilySpec& f,
                                const std::vector<int>& steps, int last) {
  std::filesystem::create_directories(folder);
  const std::string base = (folder / name).string();
  for (int n : steps) EXPECT_TRUE(rsf::write(base + "_fem" + std::to_string(n) + ".r3d", family_step(f, n)).ok());
  pf::ToolFile tool;
  for (int n = 0; n <= last; ++n) {
    pf::ToolRecord r;
    r.step = n;
    r.process_time = 0.001f * float(n);
    tool.records.push_back(r);
  }
  EXPECT_TRUE(pf::write_tool(base + "_1.tfc", tool).ok());
  if (!f.test_steps.empty()) {
    pf::StrengthTestFile w;
    for (int n : f.test_steps) {
      pf::StrengthTestRecord r;
      r.step = n;
      w.records.push_back(r);
    }
    EXPECT_TRUE(pf::write_strength_test(base + ".wst", w).ok());
  }
  return base + ".i3d";
}

}  // namespace anim_test
