// The calculation module run as a program on the sample cases: the family it writes passes the
// checker, runs repeat byte for byte, damaged inputs give their exit code and no result, and the
// test-only stops leave whole files.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "formats/model_file.hpp"
#include "formats/process_files.hpp"
#include "formats/result_step_file.hpp"
#include "formats/run_data_file.hpp"
#include "formats/solver_input.hpp"
#include "run.hpp"
#include "tamrek3_fixture.hpp"

namespace {

using namespace tamrek3_test;
using tamrek3_testing::SampleSpec;

struct Case {
  Folder f;
  fs::path data;
  explicit Case(const std::string& tag, const SampleSpec& spec = {}) : f(tag) {
    data = tamrek3_testing::write_sample_case(f.dir / "Work", "weld 1", spec);
    tamrek3_testing::write_start_file(f.dir, data);
  }
  int run(const std::string& test = "", rlim_t file_limit = 0) const { return run_program(f.dir, test, file_limit); }
  fs::path file(const std::string& suffix) const { return f.work("weld 1" + suffix); }
};

TEST(Tamrek3Run, WeldingCaseWritesACheckedFamily) {
  Case c("type1");
  ASSERT_EQ(c.run(), 0);
  const auto report = tamrek3_testing::check_family(c.data);
  EXPECT_TRUE(report.ok()) << report.text();
  // Squeeze 4, weld 20 and hold 4 steps of 5, 5 and 10 ms, every second one saved, and step 0.
  EXPECT_EQ(report.steps.size(), 15u);
  EXPECT_EQ(report.steps.back(), 28);
  EXPECT_FALSE(fs::exists(c.file(".wst")));
  EXPECT_NE(slurp(c.file(".log")).find("step 28 of 28 saved"), std::string::npos);
  // The nugget forms: the last step's weld file has a melted volume.
  EXPECT_NE(slurp(c.file(".wld")).find("28"), std::string::npos);
}

TEST(Tamrek3Run, StrengthTestStepsFollowTheWelding) {
  SampleSpec spec;
  spec.type = 2;
  Case c("type2", spec);
  ASSERT_EQ(c.run(), 0);
  const auto report = tamrek3_testing::check_family(c.data);
  EXPECT_TRUE(report.ok()) << report.text();
  formats::result_step_file::Content last;
  ASSERT_TRUE(formats::result_step_file::read(c.file("_last.r3d"), last));
  EXPECT_EQ(last.header.kind(), 6);
  EXPECT_EQ(last.header.step(), 38);
  // The load rises to its top and falls again; the testing tool keeps the data file's speed.
  formats::process_files::StrengthTestFile wst;
  ASSERT_TRUE(formats::process_files::read_strength_test(c.file(".wst"), wst));
  ASSERT_EQ(wst.records.size(), 10u);  // every test step, saved or not
  std::vector<float> load;
  for (const auto& r : wst.records) {
    load.push_back(r.last[2]);
    EXPECT_FLOAT_EQ(r.last[1], 2.0f);
  }
  const auto top = std::max_element(load.begin(), load.end());
  EXPECT_TRUE(top != load.begin() && top != load.end() - 1);
  EXPECT_TRUE(std::is_sorted(load.begin(), top + 1));
  EXPECT_TRUE(std::is_sorted(top, load.end(), std::greater<float>()));
  // Damage appears in the ring round the nugget once the load has passed its top.
  const auto [lo, hi] = std::minmax_element(last.relative_density.begin(), last.relative_density.end());
  EXPECT_LT(*lo, 0.9f);
  EXPECT_EQ(*hi, 1.0f);
}

TEST(Tamrek3Run, TwoWeldsNumberTheirToolRecords) {
  SampleSpec spec;
  spec.welds = 2;
  Case c("two_welds", spec);
  ASSERT_EQ(c.run(), 0);
  const auto report = tamrek3_testing::check_family(c.data);
  EXPECT_TRUE(report.ok()) << report.text();
  EXPECT_EQ(report.steps.back(), 56);
  formats::process_files::ToolFile tfc;
  ASSERT_TRUE(formats::process_files::read_tool(c.file("_1.tfc"), tfc));
  // One record per calculated step: 28 steps per weld.
  ASSERT_EQ(tfc.records.size(), 56u);
  EXPECT_EQ(tfc.records[27].weld, 1);
  EXPECT_EQ(tfc.records[28].weld, 2);
  formats::process_files::WeldFile wld;
  ASSERT_TRUE(formats::process_files::read_weld(c.file(".wld"), wld));
  EXPECT_EQ(wld.header.welds, 2);
  // The first weld keeps its nugget in the records of the second.
  EXPECT_EQ(wld.steps.back().nugget_counts, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(wld.steps[27].nugget_counts, (std::vector<std::int32_t>{1, 0}));
}

// A programme driven by voltage or by power: the pulse holds that quantity, the current follows from the
// resistance of the moment.
TEST(Tamrek3Run, VoltageAndPowerInputsHoldTheirQuantity) {
  for (const auto& [kind, level] : {std::pair{0, 0.9}, std::pair{3, 7.5}}) {
    SCOPED_TRACE(kind);
    SampleSpec spec;
    spec.input_kind = kind;
    spec.current_ka = level;
    Case c(kind == 0 ? "voltage" : "power", spec);
    ASSERT_EQ(c.run(), 0);
    const auto report = tamrek3_testing::check_family(c.data);
    EXPECT_TRUE(report.ok()) << report.text();
    formats::process_files::ElectricalFile elc;
    ASSERT_TRUE(formats::process_files::read_electrical(c.file(".elc"), elc));
    int pulses = 0;
    for (const auto& r : elc.records) {
      if (r.current == 0) continue;
      ++pulses;
      if (kind == 0) {
        EXPECT_NEAR(r.voltage, level, 1e-5) << r.step;
      } else {
        EXPECT_NEAR(r.power, level * 1000.0, 0.5) << r.step;
      }
    }
    EXPECT_EQ(pulses, 20);  // every step of the 100 ms pulse
  }
}

TEST(Tamrek3Run, TwoRunsWriteTheSameFiles) {
  Case a("same_a"), b("same_b");
  ASSERT_EQ(a.run(), 0);
  ASSERT_EQ(b.run(), 0);
  // The data file names its own path; everything the run wrote is compared.
  for (const std::string& n : names_with(a.f.dir / "Work", "weld 1_")) {
    if (n == "weld 1_fem.dat" || n == "weld 1_tool.dat") continue;
    EXPECT_EQ(slurp(a.f.work(n)), slurp(b.f.work(n))) << n;
  }
  for (const char* n : {"weld 1.elc", "weld 1.wld"}) EXPECT_EQ(slurp(a.f.work(n)), slurp(b.f.work(n))) << n;
}

// Each damaged input gives its code, a line in the log and on stderr, and no result file.
TEST(Tamrek3Run, DamagedInputsGiveTheirCodeAndNoResult) {
  struct Damage {
    const char* name;
    int code;
    std::function<void(const Case&)> apply;
  };
  auto cut = [](const fs::path& p) {
    const std::string s = slurp(p);
    spit(p, s.substr(0, s.size() / 2));
  };
  const std::vector<Damage> table = {
      {"no start file", 1, [](const Case& c) { fs::remove(c.f.dir / "simulation.run"); }},
      {"start file names no data file", 1,
       [](const Case& c) { tamrek3_testing::write_start_file(c.f.dir, c.f.work("weld 1.fil")); }},
      {"data file missing", 2, [](const Case& c) { fs::remove(c.data); }},
      {"data file cut", 2, [&](const Case& c) { cut(c.data); }},
      {"mesh input cut", 2, [&](const Case& c) { cut(c.file("_fem.dat")); }},
      {"tool input cut", 2, [&](const Case& c) { cut(c.file("_tool.dat")); }},
      {"tool count disagrees", 2,
       [](const Case& c) {
         formats::run_data_file::Content d;
         ASSERT_TRUE(formats::run_data_file::read(c.data, d));
         d.third[3] = 1;
         for (auto& p : d.programs) {
           p.tool_steps.resize(1);
           p.tool_entries.resize(1);
         }
         std::string bytes;
         ASSERT_TRUE(formats::run_data_file::encode(d, c.data.string(), bytes));
         spit(c.data, bytes);
       }},
      {"object count disagrees", 2,
       [](const Case& c) {
         std::string s = slurp(c.file("_fem.dat"));
         // The first element's object number (columns 11-15 of the record after the nodes) becomes 7.
         std::size_t at = 0;
         for (int line = 1; line < 7; ++line) at = s.find('\n', at) + 1;
         const int nodes = std::stoi(s.substr(at + 1, 5));
         for (int line = 7; line < 9 + nodes; ++line) at = s.find('\n', at) + 1;
         s.replace(at + 10, 5, "    7");
         spit(c.file("_fem.dat"), s);
       }},
      {"mesh input without nodes or elements", 2,
       [](const Case& c) {
         // The case's model as the solver input holds it, less every node and element.
         formats::ModelFileContent m;
         formats::ModelFileReadInfo info;
         ASSERT_TRUE(formats::model_file::read(c.file(".dat"), m, info));
         m.node_count = m.element_count = m.surface_node_count = m.coded_node_count = 0;
         m.coordinates = {};
         m.element_objects = {};
         m.connectivity = {};
         m.surface_nodes = {};
         m.surface_codes = {};
         m.node_kinds = {};
         m.node_connections = {};
         std::string mesh;
         ASSERT_TRUE(formats::solver_input::encode_mesh(m, mesh));
         spit(c.file("_fem.dat"), mesh);
       }},
      {"restart state missing", 2,
       [](const Case& c) {
         formats::run_data_file::Content d;
         ASSERT_TRUE(formats::run_data_file::read(c.data, d));
         d.first[1] = 6;
         std::string bytes;
         ASSERT_TRUE(formats::run_data_file::encode(d, c.data.string(), bytes));
         spit(c.data, bytes);
       }},
  };
  for (const Damage& d : table) {
    SCOPED_TRACE(d.name);
    Case c("damage");
    d.apply(c);
    EXPECT_EQ(c.run(), d.code);
    EXPECT_TRUE(names_with(c.f.dir / "Work", "weld 1_fem0").empty());
    EXPECT_FALSE(fs::exists(c.file("_last.r3d")));
    EXPECT_FALSE(fs::exists(c.file(".elc")));
    if (d.code == 2 && fs::exists(c.file(".log"))) {
      EXPECT_NE(slurp(c.file(".log")).find("tamrek3: error 2: "), std::string::npos);
    }
  }
  SampleSpec old;
  old.revision_hundredths = 350;
  Case c("old", old);
  EXPECT_EQ(c.run(), 2);
  EXPECT_NE(slurp(c.file(".log")).find("reads revision 4.00 only"), std::string::npos);
  EXPECT_FALSE(fs::exists(c.file("_fem0.r3d")));
}

// Under a file-size limit (ulimit -f) a write fails like any other: code 3, no temporary file beside
// the family, and the steps before it whole.
TEST(Tamrek3Run, AFileSizeLimitGivesCodeThreeAndLeavesNoTemporaryFile) {
  SampleSpec spec;
  spec.save_interval = 1;
  Case c("file_limit", spec);
  EXPECT_EQ(c.run("", 64 * 1024), 3);
  std::vector<std::string> temporary;
  for (const auto& e : fs::directory_iterator(c.f.dir / "Work"))
    if (e.path().extension() == ".tmp") temporary.push_back(e.path().filename().string());
  EXPECT_TRUE(temporary.empty()) << temporary.front();
  EXPECT_FALSE(fs::exists(c.file("_last.r3d")));
  EXPECT_NE(slurp(c.file(".log")).find("tamrek3: error 3: "), std::string::npos);
}

TEST(Tamrek3Run, AFileThatCannotBeWrittenGivesCodeThree) {
  SampleSpec spec;
  spec.save_interval = 1;
  Case c("unwritable", spec);
  // A folder in the place of step 3's neutral file: steps 0 to 2 are written, step 3 is not.
  fs::create_directory(c.file("_fem3.neu"));
  EXPECT_EQ(c.run(), 3);
  EXPECT_TRUE(fs::exists(c.file("_fem2.r3d")));
  EXPECT_FALSE(fs::exists(c.file("_fem3.r3d")));
  EXPECT_FALSE(fs::exists(c.file("_fem_3.rst")));
  EXPECT_FALSE(fs::exists(c.file("_last.r3d")));
  EXPECT_NE(slurp(c.file(".log")).find("tamrek3: error 3: writing weld 1_fem3.neu failed"), std::string::npos);
}

TEST(Tamrek3Run, CrashLeavesTheStepsBeforeWhole) {
  SampleSpec spec;
  spec.save_interval = 1;
  Case c("crash", spec);
  EXPECT_EQ(c.run("crash:3"), 128 + SIGKILL);
  EXPECT_EQ(names_with(c.f.dir / "Work", "weld 1_fem"),
            (std::vector<std::string>{"weld 1_fem.dat", "weld 1_fem0.r3d", "weld 1_fem1.neu", "weld 1_fem1.r3d",
                                      "weld 1_fem2.neu", "weld 1_fem2.r3d", "weld 1_fem3.neu", "weld 1_fem3.r3d",
                                      "weld 1_fem_1.rst", "weld 1_fem_2.rst", "weld 1_fem_3.rst"}));
  tamrek3_testing::FamilyCheckOptions o;
  o.expect_last = false;
  const auto report = tamrek3_testing::check_family(c.data, o);
  EXPECT_TRUE(report.ok()) << report.text();
  EXPECT_EQ(report.steps, (std::vector<int>{0, 1, 2, 3}));
}

TEST(Tamrek3Run, DamageCutsItsStepAndStepsStopsCleanly) {
  SampleSpec spec;
  spec.save_interval = 1;
  Case c("cut", spec);
  EXPECT_EQ(c.run("damage:4"), 128 + SIGKILL);
  formats::result_step_file::Content step;
  EXPECT_EQ(formats::result_step_file::read(c.file("_fem4.r3d"), step).status, formats::Status::damaged);
  EXPECT_FALSE(fs::exists(c.file("_fem4.neu")));

  Case s("stop", spec);
  EXPECT_EQ(s.run("steps:5,pace:1"), 0);
  const auto report = tamrek3_testing::check_family(s.data);
  EXPECT_TRUE(report.ok()) << report.text();
  EXPECT_EQ(report.steps.back(), 5);
}

TEST(Tamrek3Run, TestOptionsAreParsed) {
  const tamrek3::TestOptions t = tamrek3::parse_test_options("crash:3,pace:300,steps:x,damage:-1,bogus");
  EXPECT_EQ(t.crash, 3);
  EXPECT_EQ(t.pace_ms, 300);
  EXPECT_EQ(t.steps, -1);
  EXPECT_EQ(t.damage, -1);
}

}  // namespace
