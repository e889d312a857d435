// Moving, mirroring and deleting objects and the single settings of step 2, on small models built
// box by box and handed to the editor of a program started headless: the moved group, the rotation
// rules, the questions before a change, the mirror's checks and its fused halves, the deletion's
// renumbering, and the material, squeeze-out, cooling and mechanical-action settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/hex_jacobians.hpp"
#include "core/node_merge.hpp"
#include "editor/define_model.hpp"
#include "editor/model_editor.hpp"
#include "editor/object_edits.hpp"
#include "kit/dialog.hpp"
#include "../src/model_changes.hpp"
#include "editor/conflicts.hpp"
#include "layer_model.hpp"
#include "scenario/program.hpp"

namespace {

// Each fixture test builds a small model in lm, then calls take() to copy its objects, mesh and
// node codes into the started program's state and to build the EditorContext. It then fires action
// codes through op() and reads back the mesh, the object and case tables, the dialog fields and
// the message boxes the program recorded. take() must run before op() or any editor call given
// *cx, because the context does not exist until then. Replies to questions are queued with
// answer_box before the action that asks, one reply per question in the order asked. Several tests
// first set the view to main_view, so that a switch to wizard_model shows the action redrew the
// model.
const kit::DialogRef d111{111};
// Dialog whose fields the squeeze-out actions fill and read; d111 holds the fields of the other
// actions except the mechanical-action radios.
const kit::DialogRef d1656{1656};

class Edits : public ::testing::Test {
 protected:
  scenario::Program p;
  layer_model::Model lm;
  // Null until take(); op() dereferences it without a check.
  std::unique_ptr<editor::EditorContext> cx;

  // Starts the program before the test body, so p.app() exists when take() fills it.
  void SetUp() override { p.start(); }

  // Hands the model built in `lm` to the program's case and editor; object `active` is active.
  void take(std::int32_t active = 1) {
    shell::AppState& a = p.app();
    // Replaces whatever the started program held with the built model; take() can be called again
    // after lm is reassigned.
    a.case_data.objects = lm.o;
    a.model_editor.mesh = lm.m;
    a.case_data.connections.node_codes = lm.codes;
    a.case_data.welds.weld_count = 1;
    a.case_data.welds.max_movements = 1;
    // One slot per object plus ten more for the tools and the flag that follows them, laid out as
    // MovementSlots shows.
    a.case_data.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(1, 1, lm.o.case_object_count + 10);
    // Set after the mesh assignment, which would otherwise overwrite it with the built model's
    // value.
    a.model_editor.mesh.active_object = active;
    cx = std::make_unique<editor::EditorContext>(editor::EditorContext{
        a.case_data, a.model_edit_words, a.paths, a.window.graphics_windows, a.program.scene_capacity, a.camera,
        a.display, a.program.fit_view_request, a.loop.view_mode, a.settings.materials, a.model_editor});
  }

  // Returns the handler's result, which every test here ignores; effects are checked on the state
  // instead.
  int op(int code) { return editor::handle_model_action(code, *cx); }
  core::ModelMesh& m() { return p.app().model_editor.mesh; }
  core::ObjectTable& o() { return p.app().case_data.objects; }
  core::CaseData& c() { return p.app().case_data; }

  // Steps 1 to 3 shift along x, y and z; steps 4 to 6 are angles in degrees, step 4 turning about
  // z, so {0, 0, 5, 0, 0, 0} lifts the group by 5.
  void place(std::array<float, 6> v) {
    for (int i = 1; i <= 6; ++i) m().position_step(i) = v[static_cast<std::size_t>(i - 1)];
  }
  std::array<float, 3> node(int v) {
    return {m().NodeCoordinates(1, v), m().NodeCoordinates(2, v), m().NodeCoordinates(3, v)};
  }
  // Checks that no edit left an element inverted, over elements 1 to element_count.
  bool positive() {
    return core::all_corner_jacobians_positive(m().ElementConnectivity, m().NodeCoordinates, 1, m().element_count);
  }
  // Lower corner of object's box on an axis; ObjectBoxes(axis, 2, k) is the upper one.
  float low(int axis, int object) { return m().ObjectBoxes(axis, 1, object); }
};

// The default tolerance allows for the single-precision rounding the rotations leave.
void expect_point(std::array<float, 3> got, std::array<double, 3> want, double tol = 2e-6) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], tol) << "axis " << i + 1;
}

// --- moving -------------------------------------------------------------------------------------------------

TEST(Rotation, PairsTurnCounterClockwiseAndSnapNearTheAxis) {
  // A quarter turn in radians, the unit rotate_pair takes.
  const double quarter = 90.0 * 3.1415927 / 180.0;
  struct Row {
    float a, b, delta;
    double a_out, b_out;
  };
  const Row rows[] = {
      {1.0f, 0.0f, static_cast<float>(quarter), 0.0, 1.0},   // (1, 0) about z by 90 degrees
      {0.0f, 1.0f, static_cast<float>(quarter), -1.0, 0.0},  // the polar angle of a point on the b axis
      {-1.0f, 0.0f, static_cast<float>(quarter), 0.0, -1.0},
      {0.0005f, 0.0005f, 0.0f, 0.0, 0.0},  // within 0.001 of the axis: put onto it, also at angle 0
      {0.0005f, 0.0005f, 1.0f, 0.0, 0.0},
      {3.0f, 4.0f, 0.0f, 3.0, 4.0},
  };
  for (const Row& r : rows) {
    float a = r.a, b = r.b;
    // Works in place on both values, so each row starts from fresh copies.
    editor::rotate_pair(a, b, r.delta);
    EXPECT_NEAR(a, r.a_out, 2e-6) << r.a << ", " << r.b;
    EXPECT_NEAR(b, r.b_out, 2e-6) << r.a << ", " << r.b;
  }
}

TEST_F(Edits, MovePlusTakesLayersAndJoinChainsAndLeavesTheRest) {
  lm.add_box(1, 1, 1, 0, 0, 10, 1, core::object_kind_electrode);  // 1 unrelated
  lm.add_box(2, 2, 1, 0, 0, 0);                                   // 2 base workpiece
  lm.add_box(2, 2, 1, 0, 0, 1, 1, core::object_kind_coating);     // 3 layer on 2
  lm.add_box(1, 1, 1, 5, 0, 0);                                   // 4 joined to 2
  lm.add_box(1, 1, 1, 8, 0, 0);                                   // 5 partner of 2
  // 3 is a layer on 2, 4 joins 2 and 2 joins 5, so the group reached from active object 3 is
  // objects 2 to 5; object 1 has no link and stays.
  lm.o.layer_links(core::layer_link_above, 2) = 3;
  lm.o.layer_links(core::layer_link_below, 3) = 2;
  lm.o.join_partner(4) = 2;
  lm.o.join_partner(2) = 5;
  take(3);
  // A full copy of the mesh, so coordinates and boxes can be compared after the move.
  const core::ModelMesh before = m();
  place({0, 0, 5, 0, 0, 0});
  p.app().loop.view_mode = core::ViewMode::main_view;
  op(editor::op::move_plus);
  // The three rotations are applied even at angle 0: coordinates keep single precision only.
  for (int v = 1; v <= m().node_count; ++v) {
    // Object 1 was added first as a one-element box, so it owns nodes 1 to 8.
    const bool electrode = v <= 8;
    EXPECT_NEAR(m().NodeCoordinates(3, v), before.NodeCoordinates(3, v) + (electrode ? 0.0f : 5.0f), 1e-5) << v;
    EXPECT_NEAR(m().NodeCoordinates(1, v), before.NodeCoordinates(1, v), 1e-5) << v;
  }
  for (int k = 1; k <= 5; ++k) {
    const float dz = k == 1 ? 0.0f : 5.0f;
    EXPECT_NEAR(low(3, k), before.ObjectBoxes(3, 1, k) + dz, 1e-5) << k;
    EXPECT_NEAR(m().ObjectBoxes(3, 2, k), before.ObjectBoxes(3, 2, k) + dz, 1e-5) << k;
    EXPECT_NEAR(m().ObjectCentroids(3, k), before.ObjectCentroids(3, k) + dz, 1e-5) << k;
  }
  EXPECT_EQ(c().model_changed, 1);
  // The move redraws by switching to the wizard view.
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::wizard_model);
  EXPECT_FLOAT_EQ(m().position_step(3), 5.0f);  // kept, so the button repeats the step
  EXPECT_TRUE(positive());
  // No connections are defined, so the move asks nothing.
  EXPECT_TRUE(p.boxes().empty());
}

// A move finds the interfaces' automatic opposing objects again: an electrode moved over the
// interface becomes its opposing object in place of the sheet farther up.
TEST_F(Edits, MoveAttachesTheInterfacesAgain) {
  lm.add_box(3, 3, 1, 0, 0, 0);                                      // 1 base sheet
  lm.add_box(3, 3, 1, 0, 0, 1, 1, core::object_kind_interface);      // 2 interface on it
  lm.add_box(1, 1, 1, 10, 1, 2.5f, 1, core::object_kind_electrode);  // 3 beside the model
  lm.add_box(3, 3, 1, 0, 0, 4);                                      // 4 upper sheet
  // Objects 1 and 2 are 3 by 3 by 1 boxes of 32 nodes each, so the interface owns nodes 33 to 64;
  // its top face at z 2 is pulled down to 1.05.
  for (int v = 1; v <= lm.m.node_count; ++v)                         // the interface 0.05 thick
    if (v > 32 && v <= 64 && lm.m.NodeCoordinates(3, v) == 2.0f) lm.m.NodeCoordinates(3, v) = 1.05f;
  lm.refresh();
  lm.o.layer_links(core::layer_link_above, 1) = 2;
  lm.o.layer_links(core::layer_link_below, 2) = 1;
  // Row 2 of interface_objects holds object 2's base (1) and its opposing object (4).
  lm.o.interface_objects(2, 1) = 1;
  lm.o.interface_objects(2, 2) = 4;
  take(3);
  // Moves the electrode from x 10 to 0, over the interface, while sheet 4 starts at z 4.
  place({-10, 0, 0, 0, 0, 0});
  op(editor::op::move_plus);
  EXPECT_FLOAT_EQ(low(1, 3), 0.0f);
  EXPECT_EQ(o().interface_objects(2, 1), 1);
  // The electrode, lowest at z 2.5, is nearer the interface top at 1.05 than sheet 4, so it
  // becomes the opposing object.
  EXPECT_EQ(o().interface_objects(2, 2), 3);
  o().interface_objects(2, 2) = -4;  // chosen by the user: kept
  place({10, 0, 0, 0, 0, 0});
  op(editor::op::move_plus);
  EXPECT_EQ(o().interface_objects(2, 2), -4);
}

TEST_F(Edits, MoveIncrementsOfAtMostTenMicronsDoNothing) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  take();
  const core::ModelMesh before = m();
  // Each component is 1e-5, at the threshold the test name gives; both directions are tried and
  // neither moves.
  place({1e-5f, -1e-5f, 0, 1e-5f, 0, -1e-5f});
  p.app().loop.view_mode = core::ViewMode::main_view;
  for (int code : {editor::op::move_plus, editor::op::move_minus}) op(code);
  EXPECT_EQ(m().NodeCoordinates, before.NodeCoordinates);
  EXPECT_EQ(c().model_changed, 0);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::main_view);  // nothing redrawn
}

TEST_F(Edits, TwoAnglesMakeMoveMinusNoInverseOfMovePlus) {
  lm.add_box(1, 1, 1, 1, 0, 0);  // node 1 at (1, 0, 0)
  take();
  // The expected points are those of turns about the axes through the origin, z first and then x
  // in both directions, with move_minus negating the angles: plus takes (1, 0, 0) to (0, 1, 0),
  // then to (0, 0, 1); minus leaves (0, 0, 1) under z and turns it about x to (0, 1, 0), not back
  // to (1, 0, 0).
  place({0, 0, 0, 90, 0, 90});
  op(editor::op::move_plus);
  expect_point(node(1), {0, 0, 1});
  EXPECT_TRUE(positive());
  op(editor::op::move_minus);
  expect_point(node(1), {0, 1, 0});
  EXPECT_TRUE(positive());

  // About z alone, (1, 0, 7) goes to (0, 1, 7).
  m().NodeCoordinates(1, 1) = 1, m().NodeCoordinates(2, 1) = 0, m().NodeCoordinates(3, 1) = 7;
  place({0, 0, 0, 90, 0, 0});
  op(editor::op::move_plus);
  expect_point(node(1), {0, 1, 7});
}

TEST_F(Edits, LowestToZeroShiftsTheGroupAndShowsTheShift) {
  // Object 1 spans z -2.5 to -1.5 and its layer 2 spans -1.5 to -0.5; the group's lowest z is
  // -2.5, so the shift is +2.5.
  lm.add_box(2, 1, 1, 0, 0, -2.5f);
  lm.add_box(2, 1, 1, 0, 0, -1.5f, 1, core::object_kind_coating);
  lm.add_box(1, 1, 1, 3, 4, 0.5f, 1, core::object_kind_electrode);
  lm.o.layer_links(core::layer_link_above, 1) = 2;
  lm.o.layer_links(core::layer_link_below, 2) = 1;
  take();
  // Steps set beforehand are replaced by the shift, as the fields below show.
  place({3, 1, 1, 10, 10, 10});
  op(editor::op::lowest_z_to_zero);
  EXPECT_NEAR(low(3, 1), 0.0f, 1e-6);
  EXPECT_NEAR(low(3, 2), 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(low(3, 3), 0.5f);  // not of the group
  op(editor::op::fill_define_model);
  const int fields[6] = {1357, 1358, 1359, 1360, 1361, 1562};
  // The six position fields show 2.5 in z and zero elsewhere, not the 3, 1, 1 and the angles of 10
  // placed before.
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(d111.get_real(fields[i]).value_or(-1), i == 2 ? 2.5f : 0.0f) << fields[i];

  op(editor::op::lowest_x_to_zero);    // the group already starts at x = 0
  EXPECT_NEAR(low(1, 1), 0.0f, 1e-6);  // the rotations at angle 0 still round
  EXPECT_NEAR(m().position_step(1), 0.0f, 1e-6);

  // Without an object the three buttons do nothing.
  o().case_object_count = 0;
  m().active_object = 1;
  const core::ModelMesh before = m();
  op(editor::op::lowest_y_to_zero);
  EXPECT_EQ(m().NodeCoordinates, before.NodeCoordinates);
}

TEST_F(Edits, MoveAsksAboutToolConnectionsThenNuggetsAndKeepsAResetAfterNo) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  take();
  core::ConnectionTables& k = c().connections;
  // Sets every value the two questions guard: tool connections for strength testing, and existing
  // nuggets with closed gaps.
  auto define_connections = [&] {
    k.tool_connection_count = 1;
    k.active_tool_connection = 1;
    k.tool_connections = core::OneBased<float, 2>::filled({10, 1}, 1.0f);
    c().include_strength_testing = 1;
    k.node_codes.fill(1);
    k.existing_connection_count = 1;
    c().include_existing_connections = 1;
    p.app().model_edit_words.gaps_closed = 1;
  };
  define_connections();
  place({0, 0, 1, 0, 0, 0});
  const core::ModelMesh before = m();

  p.answer_box(2);  // No at the first question: nothing changes
  op(editor::op::move_plus);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Move object");
  EXPECT_EQ(
      p.boxes()[0].text,
      "This action may conflict with the specified tool connections for weld strength testing.\n\nWould you like to "
      "reset these tool connections and continue moving the object?");
  EXPECT_EQ(p.boxes()[0].buttons, kit::bb_yes_no);
  EXPECT_EQ(p.boxes()[0].icon, kit::bi_question);
  EXPECT_EQ(k.tool_connection_count, 1);
  EXPECT_EQ(m().NodeCoordinates, before.NodeCoordinates);

  p.answer_box(1);  // Yes, then No at the nugget question: the tool connections stay reset
  p.answer_box(2);
  op(editor::op::move_plus);
  ASSERT_EQ(p.boxes().size(), 3u);
  EXPECT_EQ(p.boxes()[2].text,
            "This action may conflict with the definitions of existing weld nuggets.\n\nWould you like to reset these "
            "definitions and continue moving the object?");
  EXPECT_EQ(k.tool_connection_count, 0);
  // Resetting leaves the tool tables at their default shapes rather than emptying them.
  EXPECT_EQ(k.tool_connections.extents(), (std::array<int, 2>{10, 1}));
  EXPECT_EQ(k.tool_connection_velocities.extents(), (std::array<int, 2>{3, 1}));
  EXPECT_EQ(c().include_strength_testing, 0);
  EXPECT_EQ(std::count(k.node_codes.begin(), k.node_codes.end(), 0), k.node_codes.extent());
  // A No at the second question keeps the nugget definitions and cancels the move.
  EXPECT_EQ(k.existing_connection_count, 1);
  EXPECT_EQ(p.app().model_edit_words.gaps_closed, 1);
  EXPECT_EQ(m().NodeCoordinates, before.NodeCoordinates);
  EXPECT_EQ(c().model_changed, 0);

  // The tool connections are already reset, so only the nugget question is asked and one queued
  // Yes suffices.
  p.answer_box(1);  // Yes: the connections go, the panel shows the default record, the object moves
  op(editor::op::move_plus);
  EXPECT_EQ(k.existing_connection_count, 0);
  EXPECT_EQ(c().include_existing_connections, 0);
  EXPECT_EQ(p.app().model_edit_words.gaps_closed, 0);
  // The reset writes a default record, which the dialog then shows, with its dependent fields
  // disabled.
  EXPECT_FLOAT_EQ(k.existing_connections(7, 1), 6.0f);
  EXPECT_EQ(d111.get_integer(6574).value_or(-1), 0);
  EXPECT_EQ(p.field(111, 6575).state, kit::fs_disabled);
  EXPECT_EQ(p.field(111, 6573).state, kit::fs_disabled);
  EXPECT_FLOAT_EQ(d111.get_real(6604).value_or(0), 20.0f);
  EXPECT_FLOAT_EQ(low(3, 1), 1.0f);
  EXPECT_EQ(c().model_changed, 1);
}

TEST_F(Edits, ARingOfJoinsEndsTheWalk) {
  for (int i = 0; i < 4; ++i) lm.add_box(1, 1, 1, 2.0f * static_cast<float>(i), 0, 0);
  lm.o.join_partner(1) = 2;
  lm.o.join_partner(2) = 3;
  lm.o.join_partner(3) = 1;
  // Flags are indexed by object number with entry 0 unused; all three objects of the ring are
  // flagged and object 4 is not, so the walk stops instead of circling.
  const std::vector<char> group = editor::moved_group(lm.o, 2);
  EXPECT_EQ(group, (std::vector<char>{0, 1, 1, 1, 0}));
  lm.o.join_partner(4) = 4;  // an object joined to itself
  EXPECT_EQ(editor::moved_group(lm.o, 4), (std::vector<char>{0, 0, 0, 0, 1}));
}

TEST_F(Edits, ToolPlateResizesAroundItsCentreAndFlipsBack) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  take();
  c().tool_count = 1;
  m().active_tool = 1;
  m().tool_surface_node_counts(1) = 4;
  m().tool_surface_facet_counts(1) = 2;
  // A 10 by 20 plate of two triangles in the z = 0 plane, centred at (5, 10).
  const float corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}};
  for (int q = 1; q <= 4; ++q)
    for (int i = 1; i <= 3; ++i) m().tool_surface_nodes(1, q, i) = corners[q - 1][i - 1];
  const int triangles[2][3] = {{1, 3, 2}, {1, 4, 3}};
  for (int t = 1; t <= 2; ++t)
    for (int i = 1; i <= 3; ++i) m().tool_surface_facets(1, t, i) = triangles[t - 1][i - 1];
  m().tool_widths(1, 1) = 14;
  m().tool_widths(2, 1) = 16;
  // Action 3 resizes to widths 14 and 16 about the centre: x runs 5 ± 7 and y 10 ± 8.
  editor::transform_active_object(*cx, 3);
  const float expected[4][3] = {{-2, 2, 0}, {12, 2, 0}, {12, 18, 0}, {-2, 18, 0}};
  for (int q = 1; q <= 4; ++q)
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(m().tool_surface_nodes(1, q, i), expected[q - 1][i - 1], 1e-5) << q;

  const core::OneBased<std::int32_t, 3> facets = m().tool_surface_facets;
  // Action 4 swaps the second and third corner of each facet, so (1, 3, 2) becomes (1, 2, 3) and
  // (1, 4, 3) becomes (1, 3, 4); a second flip restores them.
  editor::transform_active_object(*cx, 4);
  EXPECT_EQ(m().tool_surface_facets(1, 1, 2), 2);
  EXPECT_EQ(m().tool_surface_facets(1, 2, 3), 4);
  editor::transform_active_object(*cx, 4);
  EXPECT_EQ(m().tool_surface_facets, facets);

  place({1, 2, 3, 0, 0, 0});
  // Code -2 moves by minus the position steps: corner 1 goes from (0, 0, 0) by (-1, -2, -3).
  editor::transform_active_object(*cx, -2);
  EXPECT_NEAR(m().tool_surface_nodes(1, 1, 1), -3, 1e-5);
  EXPECT_NEAR(m().tool_surface_nodes(1, 1, 3), -3, 1e-5);
}

// --- mirroring ----------------------------------------------------------------------------------------------

TEST_F(Edits, OneElementBecomesTwoSharingTheFaceInThePlane) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  lm.o.symmetry_xy = 1;
  take();
  d111.put_check(1590, 1);
  // The box spans z 0 to 1 with a face in the plane; its copy spans -1 to 0 and shares the four
  // in-plane nodes, giving 8 + 4 nodes.
  op(editor::op::mirror_xy);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(m().element_count, 2);
  EXPECT_EQ(m().node_count, 12);
  EXPECT_TRUE(positive());
  EXPECT_EQ(m().ElementObjectIds(2), 1);
  EXPECT_FLOAT_EQ(low(3, 1), -1.0f);
  EXPECT_FLOAT_EQ(m().ObjectBoxes(1, 2, 1), 1.0f);  // the other extents stay
  EXPECT_FLOAT_EQ(m().ObjectCentroids(3, 1), 0.0f);
  // The symmetry flag and its check are cleared, since the model is now whole in that direction.
  EXPECT_EQ(o().symmetry_xy, 0);
  EXPECT_EQ(d111.get_check(1590).value_or(-1), 0);
  EXPECT_EQ(c().model_changed, 1);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::wizard_model);

  // A second mirror in the same plane finds nodes below it.
  op(editor::op::mirror_xy);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "No nodes can be located below the xy-plane (z<0)");
  EXPECT_EQ(p.boxes()[0].title, "Mirror object");
  EXPECT_EQ(p.boxes()[0].icon, kit::bi_exclamation);
  EXPECT_EQ(m().element_count, 2);
}

TEST_F(Edits, QuarterModelMirroredInZxClearsItsSymmetry) {
  lm.add_box(1, 1, 1, 5, 5, 5, 1, core::object_kind_electrode);
  // The workpiece is 2 by 2 by 1: 4 elements and 3·3·2 = 18 nodes; mirrored in y it has 8 elements
  // and 3·5·2 = 30 nodes, sharing the row in the plane.
  lm.add_box(2, 2, 1, 0, 0, 0);
  lm.o.symmetry_zx = 1;
  take(2);
  // Cooling marks and tool connection numbers travel with their nodes.
  for (int v = 9; v <= m().node_count; ++v) {
    m().NodeKindPairs(1, v) = 1;
    m().NodeKindPairs(2, v) = 2;
    c().connections.node_codes(v) = 4;
  }
  d111.put_check(1592, 1);
  op(editor::op::mirror_zx);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(m().element_count, 1 + 8);
  EXPECT_EQ(m().node_count, 8 + 3 * 5 * 2);
  EXPECT_TRUE(positive());
  EXPECT_EQ(d111.get_check(1592).value_or(-1), 0);
  EXPECT_FLOAT_EQ(low(2, 2), -2.0f);
  // Nodes 1 to 8 belong to the electrode and keep their zero marks.
  for (int v = 1; v <= 8; ++v) EXPECT_EQ(m().NodeKindPairs(2, v), 0) << v;
  for (int v = 9; v <= m().node_count; ++v) {
    EXPECT_EQ(m().NodeKindPairs(2, v), 2) << v;
    EXPECT_EQ(c().connections.node_codes(v), 4) << v;
  }
  expect_point(node(1), {5, 5, 5});  // the electrode keeps its nodes
}

TEST_F(Edits, MirrorLimitsAroundThePlane) {
  struct Row {
    float y;     // of the face nearest the zx-plane
    int status;  // 0 done, 1 no face in the plane, 2 a node below it
    int nodes;   // after the mirror
  };
  // A face within a thousandth of the plane counts as in it; at -0.001 a node already counts as
  // below, and at 0.0015 no face is in the plane; refused mirrors keep 8 nodes.
  const Row rows[] = {{0.0f, 0, 12}, {-0.0009f, 0, 12}, {0.0008f, 0, 12}, {-0.001f, 2, 8}, {0.0015f, 1, 8}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.y);
    // A fresh model for each row, so an earlier mirror does not carry over; boxes are counted
    // first because the program's record grows across rows.
    layer_model::Model one;
    one.add_box(1, 1, 1, 0, 0, 0);
    for (int v = 1; v <= 8; ++v)
      if (one.m.NodeCoordinates(2, v) == 0.0f) one.m.NodeCoordinates(2, v) = r.y;
    lm = one;
    take();
    const std::size_t boxes = p.boxes().size();
    op(editor::op::mirror_zx);
    EXPECT_EQ(m().node_count, r.nodes);
    EXPECT_TRUE(positive());
    const char* texts[3] = {"", "At least one element face has to be located in the zx-plane (y=0)",
                            "No nodes can be located below the zx-plane (y<0)"};
    if (r.status == 0) {
      EXPECT_EQ(p.boxes().size(), boxes);
    } else {
      ASSERT_EQ(p.boxes().size(), boxes + 1);
      EXPECT_EQ(p.boxes().back().text, texts[r.status]);
    }
  }
}

TEST_F(Edits, LayeredJoinedAndSharingObjectsAreNotMirrored) {
  struct Row {
    int case_;
    const char* text;
    bool redrawn;
  };
  const Row rows[] = {{0, "Object has to be mirrored before adding coatings or interfaces", false},
                      {1, "Object has to be mirrored before adding coatings or interfaces", false},
                      {2, "Object has to be mirrored before joining with another object", true},
                      {3, "Object has to be mirrored before joining with another object", true},
                      {4, "Object shares nodes with another object and cannot be mirrored", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.case_);
    layer_model::Model two;
    two.add_box(1, 1, 1, 0, 0, 0);
    two.add_box(1, 1, 1, 0, 0, 1, 1, core::object_kind_coating);
    std::int32_t active = 1;
    if (r.case_ == 0) two.o.layer_links(core::layer_link_above, 1) = 2;              // carries a layer
    if (r.case_ == 1) two.o.layer_links(core::layer_link_below, 2) = 1, active = 2;  // is a layer
    if (r.case_ == 2) two.o.join_partner(1) = 2;
    if (r.case_ == 3) two.o.join_partner(2) = 1;
    if (r.case_ == 4) two.m.ElementConnectivity(1, 2) = 5;  // object 2 uses a node of object 1
    lm = two;
    take(active);
    const core::ModelMesh before = m();
    p.app().loop.view_mode = core::ViewMode::main_view;
    op(editor::op::mirror_xy);
    ASSERT_FALSE(p.boxes().empty());
    EXPECT_EQ(p.boxes().back().text, r.text);
    EXPECT_EQ(p.boxes().back().title, "Mirror object");
    EXPECT_EQ(m().ElementConnectivity, before.ElementConnectivity);
    EXPECT_EQ(m().NodeCoordinates, before.NodeCoordinates);
    // Layer refusals leave the view untouched; join and sharing refusals come after the view has
    // switched.
    EXPECT_EQ(p.app().loop.view_mode == core::ViewMode::wizard_model, r.redrawn);
  }
}

TEST_F(Edits, MirrorResetsToolConnectionsAfterYesEvenWhenItFails) {
  lm.add_box(1, 1, 1, 0, 0, 2);  // no face in the xy-plane
  take();
  c().connections.tool_connection_count = 2;
  c().connections.node_codes.fill(2);
  // With No, the tool connections stay and the mirror does not go ahead.
  p.answer_box(2);
  op(editor::op::mirror_xy);
  EXPECT_EQ(c().connections.tool_connection_count, 2);
  p.answer_box(1);
  op(editor::op::mirror_xy);
  // The boxes are the question answered No, the question answered Yes, then the plane error.
  ASSERT_EQ(p.boxes().size(), 3u);
  EXPECT_EQ(
      p.boxes()[1].text,
      "This action may conflict with the specified tool connections for weld strength testing.\n\nWould you like to "
      "reset these tool connections and continue mirroring the object?");
  EXPECT_EQ(p.boxes()[2].text, "At least one element face has to be located in the xy-plane (z=0)");
  // The Yes takes effect even though the mirror then fails.
  EXPECT_EQ(c().connections.tool_connection_count, 0);
  EXPECT_EQ(c().connections.node_codes(1), 0);
  EXPECT_EQ(m().element_count, 1);
  EXPECT_EQ(c().model_changed, 0);
}

// --- deleting -----------------------------------------------------------------------------------------------

// Three one-element objects numbered object by object, each node marked with its object as owner.
void three_objects(layer_model::Model& lm, std::int32_t kind_3 = core::object_kind_electrode) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  lm.add_box(1, 1, 1, 0, 0, 2);
  lm.add_box(1, 1, 1, 0, 0, 4, 1, kind_3);
  for (int v = 1; v <= 24; ++v) {
    lm.m.NodeKindPairs(1, v) = 1;
    // (v - 1) / 8 + 1 gives owner 1 for nodes 1–8, 2 for 9–16 and 3 for 17–24.
    lm.m.NodeKindPairs(2, v) = (v - 1) / 8 + 1;
  }
}

TEST_F(Edits, DeletingAnObjectClosesTheNumberingAndMovesTheOthers) {
  three_objects(lm);
  take();
  // Object 3's nodes carry tool connection number 3.
  for (int v = 17; v <= 24; ++v) c().connections.node_codes(v) = 3;
  core::OneBased<std::int32_t, 3>& slots = c().movements.moved_object_flags;
  slots(1, 1, 3) = 1;  // object 3
  slots(1, 1, 4) = 1;  // tool 1
  // The object number the delete reads; object 2 goes.
  d111.put_integer(1342, 2);
  op(editor::op::delete_object);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(o().case_object_count, 2);
  EXPECT_EQ(m().element_count, 2);
  EXPECT_EQ(m().node_count, 16);
  EXPECT_EQ(m().ElementObjectIds(2), 2);
  EXPECT_EQ(m().active_object, 1);
  EXPECT_EQ(d111.get_integer(1342).value_or(0), 1);
  EXPECT_EQ(d111.get_integer(1356).value_or(0), 2);
  // Node 9 is now the first node of the former object 3, at z 4.
  expect_point(node(9), {0, 0, 4});
  EXPECT_EQ(m().NodeKindPairs(2, 1), 1);  // node 1 keeps its kind and owner
  EXPECT_EQ(m().NodeKindPairs(1, 1), 1);
  EXPECT_EQ(m().NodeKindPairs(2, 9), 2);        // the former object 3, lowered
  EXPECT_EQ(c().connections.node_codes(9), 3);  // tool connection numbers move with their nodes
  EXPECT_EQ(c().connections.node_codes(1), 0);
  EXPECT_EQ(slots(1, 1, 2), 1);  // object 3 is now object 2
  EXPECT_EQ(slots(1, 1, 3), 1);  // tool 1 follows to slot n - 1 + 1
  EXPECT_EQ(slots(1, 1, 4), 0);
  EXPECT_EQ(c().model_changed, 1);
  EXPECT_TRUE(positive());
}

TEST_F(Edits, DeletingTheLastAndTheFirstObject) {
  three_objects(lm);
  lm.o.object_name(3) = "cap";
  take();
  d111.put_integer(1342, 3);
  op(editor::op::delete_object);
  // Deleting the last object makes the one before it active.
  EXPECT_EQ(m().active_object, 2);
  EXPECT_EQ(o().case_object_count, 2);
  op(editor::op::read_define_model);  // the prologue shrinks the per-object lists to the count
  EXPECT_EQ(o().object_name.extent(), 2);

  d111.put_integer(1342, 1);
  o().object_name(2) = "second";
  op(editor::op::delete_object);
  EXPECT_EQ(m().active_object, 1);
  EXPECT_EQ(o().object_name(1), "second");
  EXPECT_EQ(o().object_name(2), "Not identified in current version");  // the cleared entry
  // Node 1 is now the first node of the old object 2, at z 2.
  expect_point(node(1), {0, 0, 2});
}

TEST_F(Edits, TheLastElectrodeOrWorkpieceStays) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  lm.add_box(1, 1, 1, 0, 0, 1, 1, core::object_kind_coating);
  lm.add_box(1, 1, 1, 0, 0, 3, 1, core::object_kind_electrode);
  take();
  d111.put_integer(1342, 1);  // the workpiece may go while the electrode remains
  op(editor::op::delete_object);
  EXPECT_EQ(o().case_object_count, 2);
  d111.put_integer(1342, 2);  // the electrode is now the last one
  // The coating does not count, so deleting the electrode is refused.
  op(editor::op::delete_object);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "At least one electrode or workpiece has to remain");
  EXPECT_EQ(p.boxes()[0].title, "Delete object...");
  EXPECT_EQ(p.boxes()[0].buttons, kit::bb_ok);
  EXPECT_EQ(o().case_object_count, 2);
  d111.put_integer(1342, 1);  // the coating can still go
  op(editor::op::delete_object);
  EXPECT_EQ(o().case_object_count, 1);
  EXPECT_EQ(o().object_kind(1), core::object_kind_electrode);
}

TEST_F(Edits, SharedAndUnusedNodesAndTheReferencesOfTheOthers) {
  for (int i = 0; i < 6; ++i) lm.add_box(1, 1, 1, 0, 0, 2.0f * static_cast<float>(i));
  // Object 4 uses node 17 of object 3 (owner 3) and node 9 of object 2 (owner 2); node 49 is used
  // by nobody.
  lm.m.ElementConnectivity(1, 4) = 17;
  lm.m.ElementConnectivity(2, 4) = 9;
  for (int v = 1; v <= 48; ++v) lm.m.NodeKindPairs(2, v) = (v - 1) / 8 + 1;
  // Adds node 49, used by no element, and grows the per-node arrays to hold it.
  const std::int32_t nn = lm.m.node_count;
  lm.m.node_count = nn + 1;
  core::resize_object_arrays(lm.m.element_count, lm.m.element_count, nn + 1, nn, lm.m, lm.codes);
  lm.m.NodeCoordinates(1, nn + 1) = 42;
  auto& f = lm.o.interface_objects;
  f(5, 1) = 1, f(5, 2) = 3;   // opposing the deleted object: takes the base
  f(6, 1) = 2, f(6, 2) = -5;  // chosen by the user, later than the deleted object
  f(1, 1) = 3;                // base is the deleted object
  lm.o.layer_links(core::layer_link_above, 2) = 3;
  lm.o.layer_links(core::layer_link_below, 1) = 5;
  lm.o.join_partner(1) = 3;
  lm.o.join_partner(2) = 6;
  lm.o.coating_parent(4) = 3;
  lm.o.coating_parent(5) = 4;
  take();
  d111.put_integer(1342, 3);
  op(editor::op::delete_object);
  ASSERT_EQ(o().case_object_count, 5);
  const auto& g = o().interface_objects;
  EXPECT_EQ(m().node_count, 49 - 7);  // node 17 stays, used by object 4
  // Only the seven nodes of object 3 that no other element uses are removed; node 49 is kept and
  // becomes the last node, 42.
  expect_point(node(m().node_count), {42, 0, 0});
  EXPECT_EQ(m().NodeKindPairs(2, 17), 0);  // owned by the deleted object
  EXPECT_EQ(m().NodeKindPairs(2, 9), 2);   // kept with its owner
  expect_point(node(17), {0, 0, 4});
  // Object 5 became 4; its opposing object, the deleted 3, is replaced by its base 1.
  EXPECT_EQ(g(4, 1), 1);
  EXPECT_EQ(g(4, 2), 1);
  // Object 6 became 5; its base 2 stays and the user's -5 becomes -4, keeping its sign.
  EXPECT_EQ(g(5, 1), 2);
  EXPECT_EQ(g(5, 2), -4);
  EXPECT_EQ(g(1, 1), 0);
  // Links to the deleted object are cleared; links to later objects drop by one.
  EXPECT_EQ(o().layer_links(core::layer_link_above, 2), 0);
  EXPECT_EQ(o().layer_links(core::layer_link_below, 1), 4);
  EXPECT_EQ(o().join_partner(1), 0);
  EXPECT_EQ(o().join_partner(2), 5);
  // Object 4 became 3 and lost its parent, the deleted object; object 5 became 4, and its parent 4
  // became 3.
  EXPECT_EQ(o().coating_parent(3), 0);
  EXPECT_EQ(o().coating_parent(4), 3);
  for (int e = 1; e <= m().element_count; ++e)
    for (int j = 1; j <= 8; ++j) {
      EXPECT_GE(m().ElementConnectivity(j, e), 1);
      EXPECT_LE(m().ElementConnectivity(j, e), m().node_count);
    }
}

TEST_F(Edits, RandomDeletionsKeepTheNumberingDense) {
  // Fixed seed, so the deletion order repeats on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    layer_model::Model stack;
    const int objects = 3 + round;
    // Box i starts at z 2i and is 1 or 2 high, so each box with odd i touches the box above, if
    // there is one.
    for (int i = 0; i < objects; ++i) stack.add_box(1 + i % 3, 2, 1 + i % 2, 0, 0, 2.0f * static_cast<float>(i), 1);
    // Touching boxes share their nodes after a merge, so objects meet in shared nodes.
    std::int32_t merged = 0;
    core::merge_coincident_nodes(stack.m.ElementConnectivity, stack.m.element_count, stack.m.node_count, merged,
                                 stack.m.NodeCoordinates);
    stack.m.node_count = merged;
    core::resize_object_arrays(stack.m.element_count, stack.m.element_count, merged, merged, stack.m, stack.codes);
    lm = stack;
    take();
    // Expected element counts per object, kept in step with the deletions by erasing entry k.
    std::vector<int> elements(static_cast<std::size_t>(objects));  // per object, in object order
    for (int e = 1; e <= m().element_count; ++e) ++elements[static_cast<std::size_t>(m().ElementObjectIds(e) - 1)];
    while (o().case_object_count > 1) {
      const int n = o().case_object_count;
      const int k = std::uniform_int_distribution<int>(1, n)(random);
      d111.put_integer(1342, k);
      op(editor::op::delete_object);
      elements.erase(elements.begin() + (k - 1));
      ASSERT_EQ(o().case_object_count, n - 1);
      std::vector<int> count(static_cast<std::size_t>(n - 1));
      std::set<int> used;
      for (int e = 1; e <= m().element_count; ++e) {
        const int id = m().ElementObjectIds(e);
        ASSERT_GE(id, 1);
        ASSERT_LE(id, n - 1);
        ++count[static_cast<std::size_t>(id - 1)];
        for (int j = 1; j <= 8; ++j) {
          ASSERT_GE(m().ElementConnectivity(j, e), 1);
          ASSERT_LE(m().ElementConnectivity(j, e), m().node_count);
          used.insert(m().ElementConnectivity(j, e));
        }
      }
      // Every node number from 1 to node_count appears in some element, so no hole or orphan is
      // left.
      EXPECT_EQ(static_cast<int>(used.size()), m().node_count);  // every node is still used
      EXPECT_EQ(count, elements);
      EXPECT_TRUE(positive());
    }
  }
}

// Slots of the movement assignment: objects 1..n, the tools, then the flag after the last tool. An
// object inserted or removed moves every later slot with it, with or without tools.
TEST(MovementSlots, LaterSlotsFollowTheirOwners) {
  struct Row {
    int k;
    bool insert;
    std::vector<int> before, after;
  };
  // Two objects and one tool in slots 1..3, the flag after it in slot 4, room up to 12.
  const std::vector<int> base{1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  // Removing object 2 pulls the tool and the flag down from slots 3 and 4 to 2 and 3; inserting
  // object 3 opens an empty slot 3 and pushes them to 4 and 5.
  const Row rows[] = {
      {2, false, base, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, false, base, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {3, true, base, {1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},  // a new third object before the tool
      {3,
       true,
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},  // no tools: the flag moves
  };
  for (const Row& r : rows) {
    // Two rows of 12 slots, both filled with the same pattern and both checked.
    core::OneBased<std::int32_t, 3> f(2, 1, 12);
    for (int w = 1; w <= 2; ++w)
      for (int s = 1; s <= 12; ++s) f(w, 1, s) = r.before[static_cast<std::size_t>(s - 1)];
    if (r.insert) {
      core::MovementTable t;
      t.moved_object_flags = f;
      // Insertion works on the whole movement table, removal on the flag array alone.
      editor::insert_object_slot(t, r.k);
      f = t.moved_object_flags;
    } else {
      editor::remove_movement_slot(f, r.k);
    }
    for (int w = 1; w <= 2; ++w)
      for (int s = 1; s <= 12; ++s)
        EXPECT_EQ(f(w, 1, s), r.after[static_cast<std::size_t>(s - 1)]) << r.k << " slot " << s;
  }
}

// --- settings -----------------------------------------------------------------------------------------------

// Three categories whose last materials stand at positions 3, 7 and 10: numbers 101 to 110, melting
// point 400 at position 3 rising by 10 a position (420 at position 5).
void three_categories(formats::MaterialTable& t) {
  t.group_count = 3;
  t.material_count = 10;
  // Category g ends at position last[g - 1], so category 2 covers positions 4 to 7.
  const int last[3] = {3, 7, 10};
  for (int g = 1; g <= 3; ++g) {
    t.group_last_material(g) = last[g - 1];
    t.group_names(g) = "Group " + std::to_string(g);
  }
  for (int i = 1; i <= 10; ++i) {
    t.material_numbers(i) = 100 + i;
    t.material_names(i) = "M";
    t.material_names(i) += std::to_string(i);
    // The melting point, row 2 of the first property record: 400 at position 3, 420 at position 5.
    t.property_record_1(2, i) = 400.0 + 10.0 * (i - 3);
  }
}

TEST_F(Edits, CategoriesAndMaterialsPickTablePositions) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  take();
  three_categories(p.app().settings.materials);
  o().material_number(1) = 101;
  op(editor::op::fill_define_model);
  // Material 101 sits at position 1, inside category 1.
  EXPECT_EQ(p.app().model_editor.current_material_group, 1);
  const std::vector<std::string> groups{"Group 1", "Group 2", "Group 3"}, items{"a", "b", "c", "d"};

  d111.put_list(6037, groups, 1);  // the category already shown keeps the material
  op(editor::op::material_group_chosen);
  EXPECT_EQ(o().material_number(1), 101);
  d111.put_list(6038, items, 2);  // second of category 1: position 2
  op(editor::op::material_chosen);
  EXPECT_EQ(o().material_number(1), 102);
  d111.put_list(6037, groups, 2);  // category 2 starts at position 4
  op(editor::op::material_group_chosen);
  EXPECT_EQ(o().material_number(1), 104);
  d111.put_list(6038, items, 2);
  op(editor::op::material_chosen);
  EXPECT_EQ(o().material_number(1), 105);
  op(editor::op::fill_define_model);
  // The filled fields show the typed number 105 and its place, 2, in category 2.
  EXPECT_EQ(d111.get_integer(6116).value_or(0), 105);
  EXPECT_EQ(d111.get_list(6038).value_or(0), 2);
  const std::vector<std::string> many(8, "m");
  d111.put_list(6038, many, 8);  // position 11 lies past the table: the material stays
  op(editor::op::material_chosen);
  EXPECT_EQ(o().material_number(1), 105);
}

TEST_F(Edits, AnUnknownTypedMaterialGivesTheMessageAndTheOldMaterialBack) {
  lm.add_box(1, 1, 1, 0, 0, 0, 1, core::object_kind_coating);
  take();
  three_categories(p.app().settings.materials);
  o().material_number(1) = 103;
  // A negative squeeze-out temperature marks automatic mode.
  o().squeeze_out_temperatures(1, 1) = -1.0f;
  op(editor::op::fill_define_model);
  d111.put_integer(6116, 999);
  op(editor::op::read_define_model);
  op(editor::op::material_typed);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "Material does not exist.");
  EXPECT_EQ(p.boxes()[0].title, "Material database...");
  EXPECT_EQ(o().material_number(1), 103);
  // The restored material 103, at position 3, has melting point 400; in automatic mode the
  // temperature follows it, keeping its negative sign.
  EXPECT_FLOAT_EQ(o().squeeze_out_temperatures(1, 1), -400.0f);
  d111.put_integer(6116, 105);  // a known number is taken
  op(editor::op::material_typed);
  EXPECT_EQ(o().material_number(1), 105);
  EXPECT_EQ(p.boxes().size(), 1u);
}

TEST_F(Edits, SqueezeOutFollowsTheMaterialAndKeepsItsMode) {
  lm.add_box(1, 1, 1, 0, 0, 0, 1, core::object_kind_coating);
  take();
  three_categories(p.app().settings.materials);
  o().material_number(1) = 101;
  p.app().model_editor.current_material_group = 2;
  const std::vector<std::string> items{"a", "b"};
  struct Row {
    float start;
    float s1, s2;
  };
  // A negative start stays automatic: minus the melting point 420 and minus 756, which is 1.8
  // times it; a zero or positive start gets the same magnitudes, positive.
  for (const Row& r : {Row{-1.0f, -420.0f, -756.0f}, Row{0.0f, 420.0f, 756.0f}, Row{35.0f, 420.0f, 756.0f}}) {
    o().squeeze_out_temperatures(1, 1) = r.start;
    d111.put_list(6038, items, 2);  // position 5, melting point 420
    op(editor::op::material_chosen);
    EXPECT_EQ(o().squeeze_out_temperatures(1, 1), r.s1) << r.start;
    EXPECT_EQ(o().squeeze_out_temperatures(2, 1), r.s2) << r.start;
  }
  // An electrode keeps its (unused) temperatures.
  o().object_kind(1) = core::object_kind_electrode;
  o().squeeze_out_temperatures(1, 1) = 1.0f;
  op(editor::op::material_chosen);
  EXPECT_EQ(o().squeeze_out_temperatures(1, 1), 1.0f);
}

TEST_F(Edits, SqueezeOutDialogSwitchesModesBeforeOk) {
  lm.add_box(1, 1, 1, 0, 0, 0, 1, core::object_kind_coating);
  take();
  three_categories(p.app().settings.materials);
  o().material_number(1) = 105;
  o().squeeze_out_temperatures(1, 1) = -420.0f;
  o().squeeze_out_temperatures(2, 1) = -756.0f;
  // Automatic mode: the melting point is shown and the manual field is hidden.
  op(editor::op::fill_squeeze_out);
  EXPECT_FLOAT_EQ(d1656.get_real(6032).value_or(0), 420.0f);
  EXPECT_EQ(d1656.get_radio(6027).value_or(0), 1);
  EXPECT_EQ(p.field(1656, 6031).state, kit::fs_hidden);

  d1656.put_radio(6030);  // manual: the automatic values are shown, the stored ones keep their sign
  op(editor::op::squeeze_out_mode);
  EXPECT_EQ(p.field(1656, 6031).state, kit::fs_enabled);
  EXPECT_FLOAT_EQ(d1656.get_real(6031).value_or(0), 420.0f);
  EXPECT_FLOAT_EQ(d1656.get_real(6043).value_or(0), 756.0f);
  EXPECT_LT(o().squeeze_out_temperatures(1, 1), 0.0f);
  d1656.put_radio(6027);
  op(editor::op::squeeze_out_mode);
  EXPECT_EQ(p.field(1656, 6043).state, kit::fs_hidden);
  d1656.put_radio(6030);
  op(editor::op::squeeze_out_mode);
  // Only OK stores the manual values, now positive.
  op(editor::op::squeeze_out_ok);
  EXPECT_FLOAT_EQ(o().squeeze_out_temperatures(1, 1), 420.0f);
  EXPECT_FLOAT_EQ(o().squeeze_out_temperatures(2, 1), 756.0f);

  d1656.put_real(6031, 300.0);  // typed values are stored as they stand; negative ones are refused by the field
  op(editor::op::squeeze_out_ok);
  EXPECT_FLOAT_EQ(o().squeeze_out_temperatures(1, 1), 300.0f);
  ASSERT_TRUE(p.field(1656, 6031).lo.has_value());
  EXPECT_EQ(*p.field(1656, 6031).lo, 0.0);
  EXPECT_EQ(*p.field(1656, 6043).lo, 0.0);

  op(editor::op::fill_squeeze_out);  // manual mode opens with the stored magnitudes
  EXPECT_EQ(d1656.get_radio(6027).value_or(0), 2);
  EXPECT_FLOAT_EQ(d1656.get_real(6031).value_or(0), 300.0f);
}

TEST_F(Edits, CoolingOffClearsTheCoolingFacesOfThatObjectOnly) {
  lm.add_box(1, 1, 1, 0, 0, 0, 1, core::object_kind_electrode);
  lm.add_box(1, 1, 1, 0, 0, 2, 1, core::object_kind_electrode);
  // Row 1 of NodeKindPairs marks cooling faces and row 2 the owner: nodes 1–8 belong to object 1,
  // 9–16 to object 2.
  for (int v = 1; v <= 16; ++v) lm.m.NodeKindPairs(1, v) = 1, lm.m.NodeKindPairs(2, v) = (v - 1) / 8 + 1;
  lm.o.cooling_kind(1) = lm.o.cooling_kind(2) = 2;
  take();
  // Both cooling checks are off for the active object 1.
  d111.put_check(6382, 0);
  d111.put_check(6383, 0);
  op(editor::op::electrode_cooling);
  EXPECT_EQ(o().cooling_kind(1), -1);
  EXPECT_EQ(o().cooling_kind(2), 2);
  for (int v = 1; v <= 16; ++v) EXPECT_EQ(m().NodeKindPairs(1, v), v <= 8 ? 0 : 1) << v;
  d111.put_check(6383, 1);  // air cooling switches the faces on again
  op(editor::op::electrode_cooling);
  EXPECT_EQ(o().cooling_kind(1), 1);
  EXPECT_EQ(m().NodeKindPairs(1, 1), 1);
  d111.put_check(6382, 1);  // water wins
  op(editor::op::electrode_cooling);
  EXPECT_EQ(o().cooling_kind(1), 2);
}

TEST_F(Edits, MechanicalActionResetsTheFirstStepOfEveryProgramme) {
  lm.add_box(1, 1, 1, 0, 0, 0);
  take();
  c().tool_count = 2;
  m().active_tool = 2;
  // Nine tool entries, all stationary; tool 2 is active.
  c().tool_mechanical_action = core::OneBased<std::int32_t, 1>::filled({9}, core::tool_stationary);
  c().programs.program_count = 2;
  c().programs.tool_control = core::OneBased<std::int32_t, 3>(2, 9, 2);
  // Steps indexed by programme, tool, step and value, all set to 7.
  c().tool_steps.tool_steps = core::OneBased<float, 4>::filled({2, 9, 2, 4}, 7.0f);
  const kit::DialogRef d120{120};
  d120.put_radio(6346);  // the action the tool has: nothing changes
  op(editor::op::mechanical_action);
  EXPECT_EQ(c().tool_steps.tool_steps(1, 2, 1, 4), 7.0f);
  d120.put_radio(6345);  // stationary to moving
  op(editor::op::mechanical_action);
  EXPECT_EQ(c().tool_mechanical_action(2), core::tool_moving);
  for (int q = 1; q <= 2; ++q) {
    EXPECT_EQ(c().programs.tool_control(q, 2, 1), 1);
    EXPECT_EQ(c().programs.tool_control(q, 2, 2), 0);
    // The four values of the first step after switching to moving.
    const float first[4] = {1.0f, 20.0f, 20.0f, -3.0f};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(c().tool_steps.tool_steps(q, 2, 1, i), first[i - 1]);
    EXPECT_EQ(c().tool_steps.tool_steps(q, 2, 2, 1), 7.0f);  // later steps keep their values
    EXPECT_EQ(c().tool_steps.tool_steps(q, 1, 1, 1), 7.0f);  // other tools too
  }
  d120.put_radio(6798);  // free: no steps
  op(editor::op::mechanical_action);
  EXPECT_EQ(c().programs.tool_control(1, 2, 1), 0);
  EXPECT_EQ(c().tool_steps.tool_steps(2, 2, 1, 4), 0.0f);
}

}  // namespace
