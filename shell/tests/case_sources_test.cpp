// The material block entry the data file writer takes out of the material table: which record and
// curve goes where, and the derived limits from their sources.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "shell/case_sources.hpp"
#include "shell/material_database.hpp"

namespace {

namespace fs = std::filesystem;

TEST(MaterialBlockEntry, RecordsAndCurvesInTheWritersOrder) {
  shell::MaterialRecord r;
  r.number = 7;
  r.name = "test";
  r.record_1 = {-1.0, 0.5, 1400.0, 1450.0};
  for (int c = 0; c < 10; ++c) r.curves[c] = {{c + 1.0, 10.0 * (c + 1)}};  // curve c+1 holds (c+1, 10(c+1))
  r.curves[0].push_back({2.0, 20.0});
  r.curve_11 = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
  r.record_2 = {21, 22, 23};
  r.record_2_int = 9;
  r.record_3 = {500.0, 0.01, 0.2, 34};  // K, e0, n
  r.record_4 = {0.05, 0.01, 100.0};     // r (below 0.1), m, s
  r.record_5 = {1, 2, 3, 4, 5, 6};
  r.record_6 = {250.0, 2000.0, 63, 64};  // Smin, Lgiven
  r.record_7 = {71, 72, 73};
  r.record_8 = {81, 82, 83, 84, 85, 86, 87};
  shell::MaterialDatabaseContent content;
  content.groups = {{1, "group"}};
  content.materials = {r};
  const fs::path file = fs::temp_directory_path() / ("kalven_mat_" + std::to_string(::getpid()) + ".dbs");
  ASSERT_TRUE(formats::write_material_database(file, content).ok());
  shell::MaterialTable table;
  ASSERT_TRUE(formats::read_material_database(file, table));
  fs::remove(file);

  formats::input_data_file::Material m;
  EXPECT_FALSE(shell::material_block_entry(table, 8, m));
  ASSERT_TRUE(shell::material_block_entry(table, 7, m));
  EXPECT_EQ(m.group_a, (std::array<double, 4>{0.0, 0.5, 1400.0, 1450.0}));
  const int curves[8] = {1, 2, 6, 8, 3, 9, 10, 7};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    ASSERT_FALSE(m.pair_tables[k].empty());
    EXPECT_EQ(m.pair_tables[k][0][0], curves[k]);
    EXPECT_EQ(m.pair_tables[k][0][1], 10.0 * curves[k]);
  }
  EXPECT_EQ(m.pair_tables[0].size(), 2u);
  ASSERT_EQ(m.five_table.size(), 2u);
  EXPECT_EQ(m.five_table[1], (std::array<double, 5>{6, 7, 8, 9, 10}));
  EXPECT_EQ(m.group_b, (std::array<double, 3>{21, 22, 23}));
  EXPECT_EQ(m.group_c, (std::array<double, 4>{500.0, 0.01, 0.2, 34}));
  EXPECT_EQ(m.group_d, (std::array<double, 3>{0.05, 0.01, 100.0}));
  EXPECT_EQ(m.group_e, (std::array<double, 7>{81, 82, 83, 84, 85, 86, 87}));
  // S0 = 500 x 0.012^0.2 (about 206) is below S1 = 3 x 100 x 0.2^0.01 with r = 1.0 (about 295, above
  // Smin 250); Lgiven 2000 is above S and taken as it is.
  EXPECT_FLOAT_EQ(m.estimate, static_cast<float>(300.0 * std::pow(0.2, 0.01)));
  EXPECT_EQ(m.limit, 2000.0f);
  EXPECT_EQ(m.rate, 1.0f);
  EXPECT_FLOAT_EQ(m.exponent, 0.01f);
}

}  // namespace
