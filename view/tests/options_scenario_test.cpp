// The Options dialog as the user meets it: opened on a shown result of five objects and two tools, edited,
// applied with OK, discarded with Cancel; the hide lists and their "All" buttons, the cut and mirror boxes,
// the melting-point limit and the field ranges. The routine itself is also driven directly for the counts
// that change under it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "kit/model.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "view/options_dialog.hpp"

namespace {

namespace hl = kit::headless;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

constexpr int D = 101;
constexpr int electrodes = 6559, workpieces = 6560, coatings = 6561, interfaces = 6562, tools = 6563;
constexpr int ok = 1037, cancel = 1038;
constexpr int cut = 1035, mirror_xy = 1060, mirror_yz = 1061, mirror_zx = 1062;
constexpr int cut_point_fields[] = {1046, 1047, 1048, 1056, 1057, 1058, 1069, 1070, 1071, 1032};

int rebuilds = 0;

int count_rebuild(shell::AppState&, int, int) {
  ++rebuilds;
  return 0;
}

Ints ones(int n) { return Ints(static_cast<std::size_t>(n), 1); }

Ints visibility(const core::OneBased<int, 1>& v) { return Ints(v.begin(), v.end()); }

class OptionsScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    rebuilds = 0;
    shell::register_handler(p.app(), shell::Handler::rebuild_main_view, &count_rebuild);
    p.start();
    // A shown result step of five objects (electrode, two workpieces, coating, interface) and two tools.
    shell::AppState& app = p.app();
    app.loop.object_count = 5;
    app.result_step.object_count = 5;
    app.result_step.object_kinds = core::OneBased<std::int32_t, 1>(5);
    const int kinds[] = {1, 2, 2, 3, -1};
    for (int i = 1; i <= 5; ++i) app.result_step.object_kinds(i) = kinds[i - 1];
    app.result_step.tool_count = 2;
    kit::set_menu_enabled(40004, true);
  }
  void open() { p.menu(40004); }
  void set_flags(int list, Ints flags) {
    hl::set_flags(D, list, std::move(flags));
    p.run();
  }
  const kit::FieldModel& f(int id) const { return p.field(D, id); }
  int checked(int id) const { return f(id).value; }
  int state(int id) const { return f(id).state; }
  shell::AppState& app() { return p.app(); }
  scenario::Program p;
};

TEST_F(OptionsScenario, OpensWithTheDefaultsAndTheListsByObjectKind) {
  open();
  ASSERT_TRUE(p.shown(D));
  struct Shown {
    int field;
    const char* text;
  };
  for (const Shown& s : std::vector<Shown>{{1018, "5000.00"},
                                           {1019, "10000.00"},
                                           {1020, "0.00"},
                                           {1021, "0.00"},
                                           {1022, "-10000.00"},
                                           {1023, "5000.00"},
                                           {6649, "1.00"},
                                           {1024, "0.0000E+00"},
                                           {1025, "0.1000E+01"},
                                           {6551, "4"},
                                           {6323, "0.050"},
                                           {1046, "1.00"},
                                           {1057, "1.00"},
                                           {1071, "1.00"},
                                           {1047, "0.00"}})
    EXPECT_EQ(f(s.field).text, s.text) << "field " << s.field;

  struct List {
    int box;
    Strings items;
  };
  for (const List& l : std::vector<List>{{electrodes, {"1"}},
                                         {workpieces, {"2", "3"}},
                                         {coatings, {"4"}},
                                         {interfaces, {"5"}},
                                         {tools, {"1", "2"}}}) {
    EXPECT_EQ(f(l.box).items, l.items) << "list " << l.box;
    EXPECT_EQ(f(l.box).flags, Ints(l.items.size(), 0)) << "list " << l.box;
  }
  EXPECT_EQ(visibility(app().display.visible_objects), ones(5));
  EXPECT_EQ(visibility(app().display.visible_tools), ones(2));

  // "Color" checked; no melting point offered; cut, mirrors and contact points off with their fields greyed.
  EXPECT_EQ(checked(1039), 1);
  EXPECT_EQ(state(1655), kit::fs_disabled);
  EXPECT_EQ(state(1025), kit::fs_enabled);
  for (int id : {cut, mirror_xy, mirror_yz, mirror_zx, 6321}) EXPECT_EQ(checked(id), 0) << id;
  for (int id : cut_point_fields) EXPECT_EQ(state(id), kit::fs_disabled) << id;
  EXPECT_EQ(state(6323), kit::fs_disabled);
}

TEST_F(OptionsScenario, OkAppliesTheEditsRebuildsOnceAndHides) {
  open();
  p.enter(D, 1019, "12000", 1020);
  p.enter(D, 6649, "2.5", 1024);
  p.enter(D, 6551, "8", 1024);
  set_flags(workpieces, {0, 1});
  set_flags(tools, {1, 0});
  p.click(D, 1040);  // "Monochromatic"
  p.click(D, mirror_xy);
  rebuilds = 0;
  p.click(D, ok);

  const core::DisplayOptions& d = app().display;
  EXPECT_EQ(d.light_1, (std::array<float, 3>{5000.0f, 12000.0f, 0.0f}));
  EXPECT_FLOAT_EQ(d.deformation_scale, 2.5f);
  EXPECT_EQ(d.element_resolution, 8);
  EXPECT_EQ(d.colour_scheme, 2);
  EXPECT_EQ(visibility(d.visible_objects), (Ints{1, 1, 0, 1, 1}));  // entry "3" hides object 3 only
  EXPECT_EQ(visibility(d.visible_tools), (Ints{0, 1}));
  EXPECT_TRUE(d.mirror_xy);
  EXPECT_FALSE(d.mirror_yz || d.mirror_zx || d.cut_plane_on);
  EXPECT_EQ(rebuilds, 1);
  EXPECT_FALSE(p.shown(D));

  // Reopened, the dialog shows what is in force, hidden entries selected.
  open();
  EXPECT_EQ(f(1019).text, "12000.00");
  EXPECT_EQ(f(workpieces).flags, (Ints{0, 1}));
  EXPECT_EQ(f(tools).flags, (Ints{1, 0}));
  EXPECT_EQ(checked(mirror_xy), 1);
  EXPECT_EQ(checked(1040), 1);
}

TEST_F(OptionsScenario, CancelAppliesNothingButAClickedMirrorStays) {
  open();
  p.enter(D, 1018, "1", 1019);
  p.enter(D, 6649, "3", 1024);
  set_flags(electrodes, {1});
  p.click(D, cut);
  p.click(D, mirror_yz);  // stored at once, and "Cut" goes off
  rebuilds = 0;
  p.click(D, cancel);

  const core::DisplayOptions& d = app().display;
  EXPECT_FALSE(p.shown(D));
  EXPECT_EQ(rebuilds, 0);
  EXPECT_EQ(d.light_1[0], 5000.0f);
  EXPECT_EQ(d.deformation_scale, 1.0f);
  EXPECT_EQ(visibility(d.visible_objects), ones(5));
  EXPECT_TRUE(d.mirror_yz);
  EXPECT_FALSE(d.cut_plane_on);

  // The refill already shows the options in force.
  EXPECT_EQ(f(1018).text, "5000.00");
  EXPECT_EQ(f(6649).text, "1.00");
  EXPECT_EQ(f(electrodes).flags, Ints{0});
  EXPECT_EQ(checked(mirror_yz), 1);
  EXPECT_EQ(checked(cut), 0);
  for (int id : cut_point_fields) EXPECT_EQ(state(id), kit::fs_disabled) << id;
}

TEST_F(OptionsScenario, AllSelectsEveryEntryThenClearsThem) {
  open();
  set_flags(workpieces, {1, 0});
  p.click(D, 6565);
  EXPECT_EQ(f(workpieces).flags, (Ints{1, 1}));
  p.click(D, 6565);
  EXPECT_EQ(f(workpieces).flags, (Ints{0, 0}));
  p.click(D, 6565);
  p.click(D, 6568);  // tools
  EXPECT_EQ(f(tools).flags, (Ints{1, 1}));
  EXPECT_EQ(f(electrodes).flags, Ints{0});  // the other lists stay
  // Nothing is applied until OK.
  EXPECT_EQ(visibility(app().display.visible_objects), ones(5));
  p.click(D, ok);
  EXPECT_EQ(visibility(app().display.visible_objects), (Ints{1, 0, 0, 1, 1}));
  EXPECT_EQ(visibility(app().display.visible_tools), (Ints{0, 0}));
}

TEST_F(OptionsScenario, CutAndMirrorsExcludeEachOther) {
  core::DisplayOptions& d = app().display;
  d.mirror_xy = d.mirror_zx = true;
  open();
  EXPECT_EQ(checked(mirror_xy), 1);
  EXPECT_EQ(checked(mirror_zx), 1);

  p.click(D, cut);
  for (int id : {mirror_xy, mirror_yz, mirror_zx}) EXPECT_EQ(checked(id), 0) << id;
  EXPECT_FALSE(d.mirror_xy || d.mirror_yz || d.mirror_zx);
  for (int id : cut_point_fields) EXPECT_EQ(state(id), kit::fs_enabled) << id;
  p.click(D, ok);
  EXPECT_TRUE(d.cut_plane_on);

  open();
  for (int id : cut_point_fields) EXPECT_EQ(state(id), kit::fs_enabled) << id;
  p.click(D, mirror_zx);
  EXPECT_EQ(checked(cut), 0);
  EXPECT_FALSE(d.cut_plane_on);
  EXPECT_TRUE(d.mirror_zx);
  for (int id : cut_point_fields) EXPECT_EQ(state(id), kit::fs_disabled) << id;

  // Unchecking the mirror again leaves "Cut" off.
  p.click(D, mirror_zx);
  EXPECT_FALSE(d.mirror_zx);
  EXPECT_EQ(checked(cut), 0);
}

// OK with "Cut" checked and three points that span no plane is refused with one box: nothing is read,
// the cut in force stays as it was, nothing is rebuilt and the dialog stays open. Unchecked, such points
// are taken (no cut is drawn by them).
TEST_F(OptionsScenario, CutPointsThatSpanNoPlaneAreRefused) {
  core::DisplayOptions& d = app().display;
  auto type_points = [&](const std::array<const char*, 9>& v) {
    for (int i = 0; i < 9; ++i) p.enter(D, cut_point_fields[i], v[static_cast<std::size_t>(i)], ok);
  };
  // A cut in force: the plane z = 5.
  open();
  p.click(D, cut);
  type_points({"0", "0", "5", "1", "0", "5", "0", "1", "5"});
  p.click(D, ok);
  ASSERT_TRUE(d.cut_plane_on);
  ASSERT_FALSE(p.shown(D));
  const core::OneBased<float, 2> in_force = d.cut_plane;

  struct Case {
    const char* what;
    std::array<const char*, 9> points;
  };
  const Case cases[] = {
      {"three equal points", {"2", "3", "4", "2", "3", "4", "2", "3", "4"}},
      {"two equal points", {"0", "0", "0", "0", "0", "0", "1", "2", "3"}},
      {"points on one line", {"0", "0", "0", "1", "1", "1", "2", "2", "2"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    open();
    const std::size_t boxes = p.boxes().size();
    type_points(k.points);
    p.enter(D, 6649, "2.5", 1024);
    rebuilds = 0;
    p.click(D, ok);
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    EXPECT_EQ(p.boxes().back().title, "Options");
    EXPECT_EQ(p.boxes().back().text,
              "The three points of the cut do not span a plane: two of them are equal, or all three lie on one "
              "line.\nThe cut stays as it was.");
    EXPECT_TRUE(p.shown(D));
    EXPECT_EQ(rebuilds, 0);
    EXPECT_TRUE(d.cut_plane_on);
    EXPECT_EQ(d.cut_plane, in_force);
    EXPECT_EQ(d.deformation_scale, 1.0f);
    p.click(D, cancel);
  }

  // Unchecked, the same points are taken: the cut is off.
  open();
  type_points(cases[0].points);
  p.click(D, cut);
  ASSERT_EQ(checked(cut), 0);
  const std::size_t boxes = p.boxes().size();
  p.click(D, ok);
  EXPECT_EQ(p.boxes().size(), boxes);
  EXPECT_FALSE(p.shown(D));
  EXPECT_FALSE(d.cut_plane_on);
}

TEST_F(OptionsScenario, FieldRangesRefuseTypedValues) {
  open();
  p.enter(D, 6551, "1", 6649);
  EXPECT_EQ(f(6551).text, "4");
  p.enter(D, 6551, "65", 6649);
  EXPECT_EQ(f(6551).text, "4");
  p.enter(D, 6649, "-1", 1024);
  EXPECT_EQ(f(6649).text, "1.00");
  p.enter(D, 6551, "64", 6649);
  p.click(D, ok);
  EXPECT_EQ(app().display.element_resolution, 64);
  EXPECT_EQ(app().display.deformation_scale, 1.0f);
}

// The melting-point limit: offered by the shown distribution, kept only with the keep flag, and lowering the
// colour scale maximum to a melting temperature above 20 degrees.
TEST_F(OptionsScenario, MeltingPointLimitOnOk) {
  struct Case {
    int offered, keep;
    float melting, expected_max;
    bool expected_on;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 1500.0f, 1500.0f, true},
                                         {1, 1, 15.0f, 1800.0f, true},
                                         {1, 0, 1500.0f, 1800.0f, false},
                                         {0, 1, 1500.0f, 1800.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "offered " << c.offered << " keep " << c.keep << " melting " << c.melting);
    shell::AppState& a = app();
    a.display.max_melting_point_on = false;
    a.display.colour_max = 1800.0f;
    a.result_field.full_range_max = 1800.0f;
    a.result_field.melting_marking = c.offered;
    a.loop.melting_limit_keep = c.keep;
    a.result_step.melting_point_max = c.melting;
    open();
    EXPECT_EQ(state(1655), c.offered ? kit::fs_enabled : kit::fs_disabled);
    if (c.offered) {
      p.click(D, 1655);
      EXPECT_EQ(state(1025), kit::fs_disabled);
      EXPECT_EQ(f(1025).text, "0.1800E+04");
    }
    p.click(D, ok);
    EXPECT_FLOAT_EQ(a.display.colour_max, c.expected_max);
    EXPECT_EQ(a.display.max_melting_point_on, c.expected_on);
  }
}

TEST_F(OptionsScenario, RenderStyleItemsMoveTheCheckAndEndTheAutomaticStyle) {
  core::DisplayOptions& d = app().display;
  kit::set_menu_checked(40042, true);
  for (int id : {40043, 40040, 40044}) {
    const int before = 40040 + static_cast<int>(d.render_style);
    p.menu(id);
    EXPECT_EQ(static_cast<int>(d.render_style), id - 40040);
    EXPECT_FALSE(d.automatic_style);
    EXPECT_TRUE(kit::model::find_menu_node(id)->checked);
    EXPECT_FALSE(kit::model::find_menu_node(before)->checked);
  }
}

// The routine on its own, for counts that change between calls.
TEST_F(OptionsScenario, CountsThatChangeBetweenCalls) {
  core::DisplayOptions& d = app().display;
  view::OptionsDialogData data;
  const std::vector<int> kinds{1, 2, 2, 3, -1};
  const view::OptionsCase five{5, kinds, 2};
  const kit::DialogRef dlg{D};

  // A changed object count makes every object visible again, on any call and for any dialog.
  d.visible_objects = core::OneBased<int, 1>(5);  // all hidden
  view::run_options_dialog(D, 3, d, data, five, {});
  EXPECT_EQ(visibility(d.visible_objects), Ints(5, 0));  // same count: kept
  view::run_options_dialog(104, 1, d, data, {4, kinds, 2}, {});
  EXPECT_EQ(visibility(d.visible_objects), ones(4));

  // An OK after the count fell while the dialog was open: the arrays are re-created for the new counts and
  // entries of the last fill beyond them are passed over.
  view::run_options_dialog(D, 1, d, data, five, {});
  dlg.put_list_flags(workpieces, data.lists[view::workpieces].texts, std::vector<int>{0, 1});
  dlg.put_list_flags(interfaces, data.lists[view::interfaces].texts, std::vector<int>{1});
  dlg.put_list_flags(tools, data.lists[view::tools].texts, std::vector<int>{1, 1});
  view::run_options_dialog(D, 2, d, data, {3, kinds, 1}, {});
  EXPECT_EQ(visibility(d.visible_objects), (Ints{1, 1, 0}));
  EXPECT_EQ(visibility(d.visible_tools), Ints{0});

  // "All" on an empty list leaves it empty; objects of other kinds join no list.
  const std::vector<int> odd{2, 0, 4};
  view::run_options_dialog(D, 1, d, data, {3, odd, 0}, {});
  EXPECT_EQ(f(workpieces).items, Strings{"1"});
  for (int box : {electrodes, coatings, interfaces, tools}) EXPECT_TRUE(f(box).items.empty()) << box;
  view::run_options_dialog(D, 7, d, data, {3, odd, 0}, {});
  EXPECT_TRUE(f(tools).items.empty());
  EXPECT_TRUE(f(tools).flags.empty());
  view::run_options_dialog(D, 2, d, data, {3, odd, 0}, {});
  EXPECT_EQ(visibility(d.visible_objects), (Ints{1, 1, 0}));  // objects in no list keep their visibility
}

}  // namespace
