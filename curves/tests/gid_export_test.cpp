// The GiD export of a loaded neutral step: its element quantities are averaged to the nodes (on a mesh
// of equal elements, the plain mean of the elements around each node; 0 at a node no element uses), the
// pair is written beside the step with no message, and the independent checker reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/result_step.hpp"
#include "curves/gid_export.hpp"
#include "export_checks.hpp"
#include "fixtures.hpp"
#include "formats/neutral_result_file.hpp"
#include "gid_expectation.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "result_step_gen.hpp"
#include "results/result_step_read.hpp"

namespace {

namespace gp = formats::gid_post;

class GidExport : public ::testing::Test {
 protected:
  void SetUp() override { kit::start_headless(); }
  void TearDown() override { kit::stop(); }
};

// A neutral step of 3 x 2 x 2 equal elements (1 x 1 x 0.5) in two objects, two tools and a node no
// element uses; whole-numbered element values, so the means are exact.
formats::neutral_result_file::Content neutral_step() {
  bench_gen::StepSpec spec;
  spec.free_nodes = 1;
  formats::neutral_result_file::Content c = bench_gen::make_neutral_step(spec);
  for (std::size_t k = 2; k < c.coordinates.size(); k += 3) c.coordinates[k] = std::round(c.coordinates[k] * 2) / 2;
  const auto whole = [](std::vector<float>& v, int period) {
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = float(int(k * 7 % std::size_t(period)) - period / 2);
  };
  whole(c.strain_rate, 13);
  whole(c.strain, 11);
  whole(c.stress, 17);
  whole(c.current_density, 9);
  for (std::size_t e = 0; e < c.relative_density.size(); ++e)
    c.relative_density[e] = std::vector<float>{1.0f, 0.5f, 0.75f, 0.25f}[e % 4];  // damage 0, 0.5, 0.25, 0.75
  return c;
}

TEST_F(GidExport, NeutralStepAveragedToTheNodes) {
  format_fixtures::ProgramFolder folder("gid_export_neutral");
  const std::string path = folder.file("weld_fem5.neu");
  ASSERT_TRUE(formats::neutral_result_file::write(path, neutral_step()).ok());
  core::ResultStepFields s;
  ASSERT_TRUE(results::load_neutral_result_file(path, s).ok());
  ASSERT_EQ(s.file_kind, core::result_file_neutral);
  ASSERT_EQ(s.strain.extent(2), s.element_count);  // one entry per element, not per node

  const gp::GidContent got = curves::gid_content_of(s, path);
  const gp::GidContent want = gid_expectation::of(s, 5);
  struct Quantity {
    const char* name;
    const std::vector<float>& got;
    const std::vector<float>& want;
  };
  for (const Quantity& q : std::vector<Quantity>{{"strain rate", got.strain_rate, want.strain_rate},
                                                 {"strain", got.strain, want.strain},
                                                 {"stress", got.stress, want.stress},
                                                 {"damage", got.damage, want.damage},
                                                 {"current density", got.current_density, want.current_density}}) {
    SCOPED_TRACE(q.name);
    ASSERT_EQ(q.got.size(), q.want.size());
    for (std::size_t k = 0; k < q.got.size(); ++k)
      EXPECT_NEAR(q.got[k], q.want[k], 1e-5f * (1.0f + std::fabs(q.want[k]))) << "entry " << k;
  }
  // Node 1 is a corner of element 1 alone; the free node gets 0.
  EXPECT_NEAR(got.stress[0], s.stress(1, 1), 1e-5f);
  EXPECT_NEAR(got.damage[0], s.damage(1), 1e-6f);
  EXPECT_EQ(got.stress[8 * std::size_t(s.node_count - 1)], 0.0f);

  // The pair beside the step, no message, and the checker's verdict on it (and on meshio's VTU).
  curves::export_gid_results(s, path);
  EXPECT_TRUE(kit::headless::boxes().empty());
  const std::string msh = folder.file("weld_fem5.post.msh"), res = folder.file("weld_fem5.post.res");
  export_checks::write_gid_expectation(folder.file("expected.txt"), want);
  const std::string vtu = (export_checks::output_folder() / "gid_export_neutral.vtu").string();
  const export_checks::CheckRun run =
      export_checks::run_check("gid_check.py", {msh, res, folder.file("expected.txt"), "--vtu", vtu});
  if (run.verdict == export_checks::Verdict::skipped) GTEST_SKIP() << run.why;
  EXPECT_EQ(run.verdict, export_checks::Verdict::passed) << run.why;
}

}  // namespace
