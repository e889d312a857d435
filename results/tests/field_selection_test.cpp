// The distribution commands: the table's texts and codes, where each takes its values from in both file
// kinds, the Celsius shift, the volume-weighted node values of a neutral file, and what an unknown
// command or a missing field leaves alone.
#include "results/field_selection.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../../view/tests/result_block.hpp"

namespace {

// Two elements side by side (the second twice as long) and a node of no element.
core::ResultStepFields two_elements(int kind) {
  // The spec makes a 2 by 1 by 1 block with one object and no tools, and it moves the last x layer
  // of points from x = 2 to x = 3, so the second element spans x = 1 to 3.
  result_block::Spec spec;
  spec.nx = 2, spec.ny = spec.nz = 1, spec.objects = 1, spec.tools = 0;
  spec.place = [](int i, int j, int k) { return result_block::Point{i == 2 ? 3.0f : float(i), float(j), float(k)}; };
  core::ResultStepFields r = result_block::make(spec);
  const int nn = r.node_count + 1;  // the extra node
  r.node_count = nn;
  // A three-row coordinate array one node wider replaces both coordinate sets; the loop stops
  // before nn, so the extra node keeps whatever the array was created with.
  core::OneBased<float, 2> xyz(3, nn);
  for (int i = 1; i < nn; ++i)
    for (int c = 1; c <= 3; ++c) xyz(c, i) = r.node_coords(c, i);
  r.node_coords = xyz;
  r.reference_coords = xyz;
  r.file_kind = kind;
  // A neutral file holds one stress, strain, strain-rate, current-density and damage entry per
  // element, while a step file holds one per node.
  const int entries = kind == core::result_file_neutral ? r.element_count : nn;
  r.stress.create({8, entries});
  r.strain.create({7, entries});
  r.strain_rate.create({8, entries});
  r.current_density.create({entries});
  r.damage.create({entries});
  for (int e = 1; e <= entries; ++e) {
    // Each value encodes its component and entry, so a test can read back where it came from:
    // stress(7, 5) is 705 and strain_rate(8, 4) is 84.
    for (int k = 1; k <= 8; ++k) r.stress(k, e) = float(100 * k + e), r.strain_rate(k, e) = float(10 * k + e);
    for (int k = 1; k <= 7; ++k) r.strain(k, e) = float(k) / 100 + float(e);
    r.current_density(e) = float(e) * 2;
    r.damage(e) = float(e) / 10;
  }
  // Velocity, force and the metallurgical fields are per node in both kinds, so the extra node
  // gets values too.
  r.velocity.create({3, nn});
  r.force.create({3, nn});
  for (auto* a : {&r.temperature, &r.peak_temperature, &r.cooling_rate, &r.cooling_time, &r.austenite, &r.martensite,
                  &r.bainite, &r.pearlite, &r.hardness})
    a->create({nn});
  for (int n = 1; n <= nn; ++n) {
    for (int k = 1; k <= 3; ++k) r.velocity(k, n) = float(k * 1000 + n), r.force(k, n) = -float(k * 1000 + n);
    // Node n holds 293 + n K, so node 1's 294 K becomes 21 once shifted to Celsius by 273.
    r.temperature(n) = 293.0f + float(n);
    r.peak_temperature(n) = 1800.5f + float(n);
    r.cooling_rate(n) = 1.0f + float(n), r.cooling_time(n) = 2.0f + float(n), r.austenite(n) = 3.0f + float(n);
    r.martensite(n) = 4.0f + float(n), r.bainite(n) = 5.0f + float(n), r.pearlite(n) = 6.0f + float(n);
    r.hardness(n) = 10.0f + float(n);
  }
  return r;
}

// Besides the count, the table must have 40 distinct command ids, so no id is listed twice.
TEST(FieldSelection, TableHoldsTheFortyCommands) {
  const auto commands = results::field_commands();
  ASSERT_EQ(commands.size(), 40u);
  std::set<int> ids;
  for (const auto& c : commands) ids.insert(c.command);
  EXPECT_EQ(ids.size(), 40u);
  struct Row {
    int id;
    const char *menu, *name, *unit;
    int code, component, kind;
  };
  const Row rows[] = {
      {6642, "Bainaite distribution", "Bainaite frac.", "[ ]", 15, 0, 0},
      {6638, "Cooling rate at 700C", "Cool. rate log(Cr7)", "[K/h]", 11, 0, 0},
      {40003, "Peak temperature distribution", "Peak temp.", "[C]", 1, 0, 2},
      {40069, "Temperature distribution", "Temperature", "[C]", 4, 0, 1},
      {40037, "Eff. Stress", "Stress Eff.", "[MPa]", 7, 7, 0},
      {40068, "Current density distribution", "Current density", "[A/mm^2]", 5, 0, 0},
      {40075, "Z-Force", "Force Z", "[N]", 10, 3, 0},
      {40083, "Vol. Strain rate", "Strain rate Vol.", "[1/s]", 9, 8, 0},
      {40084, "Damage factor distribution", "Damage factor", "[ ]", 2, 0, 0},
  };
  for (const Row& w : rows) {
    // find_field_command returns a pointer into the table, and null for an id it does not hold.
    const results::FieldCommand* c = results::find_field_command(w.id);
    ASSERT_NE(c, nullptr) << w.id;
    EXPECT_STREQ(c->menu_text, w.menu);
    EXPECT_STREQ(c->legend_name, w.name);
    EXPECT_STREQ(c->legend_unit, w.unit);
    EXPECT_EQ(c->legend_code, w.code);
    EXPECT_EQ(c->component, w.component);
    EXPECT_EQ(c->temperature_kind, w.kind);
  }
}

TEST(FieldSelection, ValuesPerCommandAndFileKind) {
  struct Case {
    int command;
    int kind;
    int node;
    float want;
  };
  const auto step = two_elements(core::result_file_step);
  // The node count is the same for both kinds, so the step file's count can name the extra node in
  // the neutral Y-force case: -(2000 + nn).
  const int nn = step.node_count;
  const Case cases[] = {
      {40069, core::result_file_step, 1, 21.0f},  // 294 K
      {40069, core::result_file_neutral, 3, 23.0f},
      {40003, core::result_file_step, 2, 1802.5f - 273.0f},
      {40037, core::result_file_step, 5, 705.0f},  // component 7 of node 5, copied
      {40031, core::result_file_step, 1, 101.0f},
      {40067, core::result_file_step, 2, 0.07f + 2.0f},
      {40083, core::result_file_step, 4, 84.0f},
      {40068, core::result_file_step, 6, 12.0f},
      {40084, core::result_file_step, 3, 0.3f},
      {40072, core::result_file_step, 4, 3004.0f},  // Z-Velocity: the same for both kinds
      {40072, core::result_file_neutral, 4, 3004.0f},
      {40074, core::result_file_neutral, nn, -2000.0f - float(nn)},
      {6638, core::result_file_step, 1, 2.0f},
      {6639, core::result_file_neutral, 1, 3.0f},
      {6640, core::result_file_step, 1, 4.0f},
      {6641, core::result_file_step, 1, 5.0f},
      {6642, core::result_file_step, 1, 6.0f},
      {6643, core::result_file_step, 1, 7.0f},
      {6644, core::result_file_step, 1, 11.0f},
  };
  for (const Case& c : cases) {
    // Each case builds its own fields of the file kind it names, because entries per element or
    // per node depend on that kind.
    const auto r = two_elements(c.kind);
    core::ResultFieldSelection f;
    ASSERT_TRUE(results::select_result_field(c.command, r, f)) << c.command;
    // The display array always has one value per node, even when a neutral file's sources are per
    // element.
    ASSERT_EQ(f.display_values.extent(1), r.node_count);
    EXPECT_FLOAT_EQ(f.display_values(c.node), c.want) << c.command << " kind " << c.kind;
  }
}

TEST(FieldSelection, NeutralElementValuesAreVolumeWeightedAtTheNodes) {
  const auto r = two_elements(core::result_file_neutral);
  core::ResultFieldSelection f;
  ASSERT_TRUE(results::select_result_field(40037, r, f));
  // Element 1 (volume 1) holds 701, element 2 (volume 2) 702; node 2 is shared by both.
  EXPECT_FLOAT_EQ(f.display_values(1), 701.0f);
  EXPECT_FLOAT_EQ(f.display_values(3), 702.0f);
  // Node 2 lies in both elements, so it takes (701·1 + 702·2) / 3, about 701.67, not the plain
  // mean 701.5.
  EXPECT_NEAR(f.display_values(2), (701.0f * 1 + 702.0f * 2) / 3, 1e-3);
  // With no element around it, the extra node collects no volume and stays at 0.
  EXPECT_EQ(f.display_values(r.node_count), 0.0f) << "a node of no element";
  EXPECT_EQ(f.legend_name, "Stress Eff.");
  EXPECT_EQ(f.component, 7);
  EXPECT_EQ(r.stress(7, 1), 701.0f) << "the source is left as it was";
}

TEST(FieldSelection, UnknownCommandsAndOtherKindsChangeNothingTheyShouldNot) {
  auto r = two_elements(core::result_file_step);
  core::ResultFieldSelection f;
  // Filling the selection first with 5 and a known legend lets each later check tell an untouched
  // field from a written one.
  f.display_values = core::OneBased<float, 1>::filled({r.node_count}, 5.0f);
  f.legend_name = "Before", f.legend_unit = "[x]", f.legend_code = 3, f.component = 4, f.temperature_kind = 1;
  // These ids have no table row, so each call must return false and leave the display values and
  // legend as they were.
  for (int id : {40030, 0, -1, 40085, 6645}) {
    EXPECT_FALSE(results::select_result_field(id, r, f)) << id;
    EXPECT_EQ(f.legend_name, "Before");
    EXPECT_EQ(f.legend_code, 3);
    EXPECT_EQ(f.display_values(1), 5.0f);
  }
  // A component command keeps the temperature kind; a scalar one keeps the component number.
  ASSERT_TRUE(results::select_result_field(40084, r, f));
  // The damage row has component 0 and temperature kind 0, yet selecting it keeps the 4 and 1 that
  // were already there.
  EXPECT_EQ(f.component, 4);
  EXPECT_EQ(f.temperature_kind, 1);
  // A file kind that is neither: element-bound values stay, their legend is set.
  r.file_kind = 3;
  f.display_values.fill(5.0f);
  ASSERT_TRUE(results::select_result_field(40037, r, f));
  EXPECT_EQ(f.display_values(2), 5.0f);
  EXPECT_EQ(f.legend_name, "Stress Eff.");
  // A metallurgical field the step does not hold leaves what was there.
  r.hardness.release();
  // With hardness released, the values stay at 5, but legend code 17 is still written.
  ASSERT_TRUE(results::select_result_field(6644, r, f));
  EXPECT_EQ(f.display_values(2), 5.0f);
  EXPECT_EQ(f.legend_code, 17);
}

}  // namespace
