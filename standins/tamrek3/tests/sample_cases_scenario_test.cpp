// The calculation module's sample cases are cases the program could have written: opened in the
// program, its reader takes them without a word; the values its writer derives from the case it read
// (the counts of the head, each object's material position) are those the file holds; and the
// preparation of a run rewrites them unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "formats/run_data_file.hpp"
#include "kit/headless.hpp"
#include "runs/data_file_preparation.hpp"
#include "sample_cases.hpp"
#include "scenario/program.hpp"
#include "tamrek3_fixture.hpp"
#include "wizard/simulation_tables.hpp"

namespace {

using namespace tamrek3_test;

// The integers of line `n` (from 1) of a data file.
std::vector<int> line_integers(const std::string& bytes, int n) {
  std::size_t at = 0;
  for (int k = 1; k < n; ++k) at = bytes.find("\r\n", at) + 2;
  std::istringstream in(bytes.substr(at, bytes.find("\r\n", at) - at));
  std::vector<int> v;
  for (int x = 0; in >> x;) v.push_back(x);
  return v;
}

TEST(SampleCases, TheProgramReadsAndPreparesThemAsItWouldWriteThem) {
  struct Case {
    const char* name;
    tamrek3_testing::SampleSpec spec;
  };
  std::vector<Case> cases(5);
  cases[0].name = "the default";
  cases[1].name = "two spots";
  cases[1].spec.spots = 2;
  cases[2].name = "welding and strength test, separate objects";
  cases[2].spec.type = 2;
  cases[2].spec.separate_objects = true;
  cases[3].name = "strength test only";
  cases[3].spec.type = 3;
  cases[4].name = "two welds, two layers";
  cases[4].spec.welds = 2;
  cases[4].spec.layers = 2;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    scenario::Program p;
    p.start();
    const fs::path data = tamrek3_testing::write_sample_case(p.folder() / "Work", "weld", k.spec);
    const std::string bytes = slurp(data);
    // File > Open: a case without results goes on to "Edit data file...", which reads it.
    p.answer_file(data.string());
    p.menu(6150);
    ASSERT_TRUE(p.boxes().empty()) << p.boxes()[0].text;
    ASSERT_TRUE(p.shown(6001));
    core::SimulationTables t;
    ASSERT_FALSE(wizard::parse_simulation_tables(p.app().case_data, t).has_value());

    formats::run_data_file::Content c;
    ASSERT_TRUE(formats::run_data_file::read(data.string(), c));
    const std::vector<int> six = line_integers(bytes, 6), seven = line_integers(bytes, 7);
    ASSERT_EQ(six.size(), 9u);
    ASSERT_EQ(seven.size(), 9u);
    EXPECT_EQ(six[0], int(t.rows.size()));
    EXPECT_EQ(six[1], t.symmetry_multiplicity);
    EXPECT_EQ(six[5], t.profile_length);
    EXPECT_EQ(six[7], int(t.materials.size()));
    int longest = 1;
    for (const auto& m : c.materials) {
      for (const auto& table : m.tables) longest = std::max(longest, int(table.size()));
      longest = std::max(longest, int(m.ninth_table.size()));
    }
    EXPECT_EQ(six[8], longest);
    EXPECT_EQ(seven[0], t.tabulated_file_count);
    if (t.tabulated_file_count == 0) {
      EXPECT_EQ(seven[1], 0);
      EXPECT_EQ(seven[2], 0);
    }
    EXPECT_EQ(seven[5], t.contact_code);
    ASSERT_EQ(c.objects.size(), t.material_position.size());
    for (std::size_t i = 0; i < c.objects.size(); ++i) {
      EXPECT_EQ(c.objects[i].second, t.material_position[i]) << i;
      EXPECT_EQ(float(c.objects[i].reals[0]), t.interface_factor[i]) << i;
    }

    // The preparation of a run, brought to the current revision, writes back what it read.
    const runs::Preparation prep = runs::prepare_data_file_for_run(data.string(), 0, runs::RunMode::new_run, true);
    ASSERT_EQ(prep.error_flag, 0) << prep.detail;
    EXPECT_EQ(slurp(data), bytes);
  }
}

}  // namespace
