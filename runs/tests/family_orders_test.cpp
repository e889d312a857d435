// The result family's probes and deletions on one folder listing, checked against the literal loop
// that tests each name in turn; the orders of a run; the status file's step.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "runs/family_orders.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fsutil.hpp"
#include "temp_folder.hpp"

namespace {

using runs_test::TempFolder;
using sysio::Member;

// The numbers the literal loop tries: up to the highest step the fixtures use.
constexpr int literal_last = 200000;

// Every name of an order, in order, as the literal loop visits them.
std::vector<std::string> names_of(const sysio::ResultFileFamily& f, const std::vector<sysio::MemberRun>& order) {
  std::vector<std::string> out;
  for (const sysio::MemberRun& r : order) {
    if (r.kind < Member::process) {
      out.push_back(sysio::member_name(f, r.kind));
      continue;
    }
    for (int n = r.first; n <= std::min(r.last, literal_last); ++n) out.push_back(sysio::member_name(f, r.kind, n));
  }
  return out;
}

// The first name that exists; the folder's names are read once, so that the loop can run far.
std::string literal_probe(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  std::set<std::string> present;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(names[0]).parent_path()))
    present.insert(e.path().string());
  for (const std::string& n : names)
    if (present.count(n)) return n;
  return {};
}

TEST(FamilyNames, UpperCaseExtensionAndStepNumbers) {
  const sysio::ResultFileFamily f = sysio::result_family("runs/X.I3D");
  EXPECT_EQ(sysio::model_file("runs/X.I3D"), "runs/X.dat");
  EXPECT_EQ(sysio::member_name(f, Member::step, 0), "runs/X_fem0.r3d");
  EXPECT_EQ(sysio::member_name(f, Member::step, 10000), "runs/X_fem10000.r3d");
  EXPECT_EQ(sysio::member_name(f, Member::fem_restart, 7), "runs/X_fem_7.rst");
  EXPECT_EQ(sysio::member_name(f, Member::tool_restart, 7), "runs/X_tool_7.rst");
  EXPECT_EQ(sysio::member_name(f, Member::process, 9), "runs/X_9.tfc");
  // No restart file of step 0 is ever looked for or deleted, and the initial result file never.
  for (const auto& order : {runs::new_run_test_order(), runs::new_run_deletion_order()}) {
    const std::vector<std::string> names = names_of(f, order);
    EXPECT_EQ(std::count(names.begin(), names.end(), "runs/X_fem_0.rst"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "runs/X_tool_0.rst"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "runs/X_initial.r3d"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "runs/X_fem0.r3d"), 1);
  }
  // Every numbered kind runs over every step a run can reach.
  for (const auto& order : {runs::new_run_test_order(), runs::new_run_deletion_order(),
                            runs::later_steps_deletion_order(10000)})
    for (const sysio::MemberRun& r : order)
      if (r.kind > Member::process) {
        EXPECT_EQ(r.last, sysio::any_number);
      }
  EXPECT_EQ(runs::later_steps_test_order(12).first, 13);
  EXPECT_EQ(runs::later_steps_test_order(12).last, sysio::any_number);
}

TEST(FamilyProbe, FirstHitAgreesWithTheLiteralLoop) {
  struct Case {
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {{}},
      {{"c_last.r3d", "c_initial.r3d", "c_fem_0.rst"}},  // none of them is probed by a new run
      {{"c_tool_9999.rst", "c_fem10000.neu"}},
      {{"c_fem_3.rst", "c_fem12.r3d", "c.log"}},
      {{"c_fem12.r3d", "c_fem3.neu", "other_fem1.r3d", "c_fem12.R3D"}},
      {{"c_5.tfc", "c_fem0.r3d"}},
      {{"c_fem99999.neu", "c_tool_123456.rst", "c_fem010.r3d"}},  // beyond step 10000; a leading zero is no member
      {{"c_fem_54321.rst", "c_fem_12345.rst", "c_tool_12345.rst"}},
  };
  for (const Case& k : cases) {
    TempFolder t("probe");
    for (const std::string& n : k.files) t.touch(n);
    const sysio::ResultFileFamily f = sysio::result_family(t.path("c.I3D"));
    const sysio::FamilyFolder ff = sysio::list_family_folder(f);
    const auto order = runs::new_run_test_order();
    EXPECT_EQ(sysio::probe_family(ff, order), literal_probe(names_of(f, order)));
    for (int s : {0, 3, 11, 12, 9999, 10000, 12345, 99999}) {
      const sysio::MemberRound round = runs::later_steps_test_order(s);
      std::vector<std::string> names;
      for (int n = round.first; n <= std::min(round.last, literal_last); ++n)
        for (Member kind : round.kinds) names.push_back(sysio::member_name(f, kind, n));
      EXPECT_EQ(sysio::probe_family(ff, round), literal_probe(names)) << s;
    }
  }
}

TEST(FamilyDelete, ExistingMembersInOrderAndWhatCouldNotGo) {
  TempFolder t("delete");
  for (const char* n : {"c.elc", "c_last.r3d", "c_continue.r3d", "c_fem0.r3d", "c_fem20.neu", "c_tool_3.rst",
                        "c_initial.r3d", "c.i3d", "c.dat", "c_fem.dat", "x_fem1.r3d", "c_fem99999.r3d",
                        "c_fem_10001.rst", "c_fem00.r3d"})
    t.touch(n);
  // A member that cannot be deleted: a folder of that name with something in it.
  std::filesystem::create_directories(t.dir / "c_fem7.r3d" / "inside");
  const sysio::FamilyFolder ff = sysio::list_family_folder(sysio::result_family(t.path("c.i3d")));
  const std::vector<std::string> left = sysio::delete_family(ff, runs::new_run_deletion_order());
  EXPECT_EQ(left, std::vector<std::string>{t.path("c_fem7.r3d")});
  for (const char* gone : {"c.elc", "c_last.r3d", "c_continue.r3d", "c_fem0.r3d", "c_fem20.neu", "c_tool_3.rst",
                           "c_fem99999.r3d", "c_fem_10001.rst"})
    EXPECT_FALSE(sysio::exists(t.path(gone))) << gone;
  for (const char* kept : {"c_initial.r3d", "c.i3d", "c.dat", "c_fem.dat", "x_fem1.r3d", "c_fem7.r3d", "c_fem00.r3d"})
    EXPECT_TRUE(sysio::exists(t.path(kept))) << kept;
}

TEST(FamilyDelete, LaterStepsKeepTheSteps) {
  TempFolder t("later");
  for (const char* n :
       {"c_fem12.r3d", "c_fem13.r3d", "c_fem13.neu", "c_fem_13.rst", "c_tool_12.rst", "c_last.r3d", "c.wst", "c_1.tfc",
        "c_fem77777.neu", "c_tool_10001.rst"})
    t.touch(n);
  const sysio::FamilyFolder ff = sysio::list_family_folder(sysio::result_family(t.path("c.i3d")));
  EXPECT_EQ(sysio::probe_family(ff, runs::later_steps_test_order(12)), t.path("c_fem13.r3d"));
  EXPECT_TRUE(sysio::delete_family(ff, runs::later_steps_deletion_order(12)).empty());
  for (const char* gone : {"c_fem13.r3d", "c_fem13.neu", "c_fem_13.rst", "c_last.r3d", "c_fem77777.neu", "c_tool_10001.rst"})
    EXPECT_FALSE(sysio::exists(t.path(gone))) << gone;
  for (const char* kept : {"c_fem12.r3d", "c_tool_12.rst", "c.wst", "c_1.tfc"})
    EXPECT_TRUE(sysio::exists(t.path(kept))) << kept;
}

TEST(StatusFile, FirstStepOfTheStrengthTest) {
  struct Case {
    const char* text;
    int step;
  };
  const Case cases[] = {
      {"1.5\r\n3\r\n30 0.5 0.25\r\n", 30},
      {"1.5, 3\r\n", 10000},    // one record holds both values: the third record is missing
      {"1.5\n3\n30\n", 10000},  // the two reals after the step are missing
      {"1.5\n3\n30 0.5 0.25 9\n7\n", 30},
      {"1.5\nx\n30 0.5 0.25\n", 10000},
      {"", 10000},
  };
  TempFolder t("wst");
  for (const Case& k : cases) {
    runs_test::spit(t.path("c.wst"), k.text);
    EXPECT_EQ(runs::read_strength_test_first_step(t.path("c.wst")), k.step) << k.text;
  }
  EXPECT_EQ(runs::read_strength_test_first_step(t.path("missing.wst")), 10000);
}

// The name rule that tells the cases with results from one pass over a folder agrees with the probe
// of each case, names that only look like members included.
TEST(FamilyNames, CaseOfANewRunMember) {
  struct Case {
    const char* name;
    const char* owner;  // "" when the name is no member a new run looks for
  };
  const Case cases[] = {
      {"a.elc", "a"},         {"a.log", "a"},
      {"a_b.wst", "a_b"},     {"a_1.tfc", "a"},
      {"a_1_2.tfc", "a_1"},   {"a_9.tfc", "a"},
      {"a_0.tfc", ""},        {"a_10.tfc", ""},
      {"a_fem0.r3d", "a"},    {"a_fem10000.neu", "a"},
      {"a_fem99999.r3d", "a"}, {"a_fem007.r3d", ""},
      {"a_fem_0.rst", ""},    {"a_fem_7.rst", "a"},
      {"a_tool_7.rst", "a"},  {"a_fem_7.r3d", ""},
      {"a_last.r3d", ""},     {"a_continue.r3d", ""},
      {"a_initial.r3d", ""},  {"a_fem1.r3d.bak", ""},
      {"a_fem1.rst", ""},     {"a_fem_fem2.r3d", "a_fem"},
      {".elc", ""},           {"_fem1.r3d", ""},
      {"a_tool_1.neu", ""},
  };
  for (const Case& k : cases) EXPECT_EQ(runs::new_run_member_case(k.name), k.owner) << k.name;

  TempFolder t("names");
  for (const Case& k : cases) t.touch(k.name);
  for (const char* owner : {"a", "a_b", "a_1", "a_fem", "b"}) {
    const sysio::ResultFileFamily f{t.path(owner)};
    const bool probed = !sysio::probe_family(sysio::list_family_folder(f), runs::new_run_test_order()).empty();
    bool named = false;
    for (const Case& k : cases) named = named || runs::new_run_member_case(k.name) == owner;
    EXPECT_EQ(named, probed) << owner;
  }
}

}  // namespace
