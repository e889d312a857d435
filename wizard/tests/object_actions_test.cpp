// The controller's object actions of steps 2 and 3 (kind changes, the opposing object, the squeeze-out
// dialog, the tools' connection label), deleting objects with their layers, and step 6: its dialog,
// its field events and the velocity groups of the tool connections.
#include <gtest/gtest.h>

#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "wizard/deletion_marks.hpp"
#include "wizard/tool_groups.hpp"
#include "wizard_harness.hpp"

namespace {

namespace h = kit::headless;
using wizard_test::Harness;

// The harness with the editor's resets behind the services, counted; op 13 records the object in
// 1342 at each deletion.
struct Bench : Harness {
  // Counters bumped by the service stubs that run installs; they live in the Bench, so they add up
  // over every run call on the same object and each test case builds a fresh Bench to start them
  // at 0.
  int tool_resets = 0, existing_resets = 0, gap_clears = 0;
  // One entry per op 13, in call order: the integer in field 1342 of dialog 111 at that moment, or
  // 0 when the field holds none.
  std::vector<int> deleted;

  explicit Bench(const std::string& stem) : Harness(stem) {}

  // Builds a new context from the harness on every call, swaps in the four counted services and
  // dispatches the action, returning its result.
  int run(int action, int sub_op = 0) {
    wizard::WizardContext ctx = context();
    // The stub also zeroes include_strength_testing, so a test can tell a reset from its effect on
    // the flag; the Join Yes case checks for 0 afterwards.
    ctx.services.reset_tool_connections = [this] {
      ++tool_resets;
      case_data.connections.tool_connection_count = 0;
      case_data.connections.active_tool_connection = 1;
      case_data.include_strength_testing = 0;  // the editor's reset switches testing off
    };
    ctx.services.reset_existing_connections = [this] {
      ++existing_resets;
      case_data.connections.existing_connection_count = 0;
      case_data.include_existing_connections = 0;
    };
    ctx.services.clear_gaps_closed = [this] { ++gap_clears; };
    // ctx is captured by reference; this holds because ctx outlives handle_wizard_action below.
    // The object is recorded before editor.act runs op 13, so each entry is the position as it
    // stood before that deletion.
    ctx.services.model_action = [this, &ctx](int op) {
      if (op == 13) deleted.push_back(kit::DialogRef{111}.get_integer(1342).value_or(0));
      return editor.act(ctx, op);
    };
    return wizard::handle_wizard_action(ctx, action, sub_op);
  }

  // Objects of the given kinds; links (below, above) per object.
  void objects(std::vector<int> kinds, std::vector<std::pair<int, int>> links = {}) {
    // Rebuilds every per-object array at size n, all 0, so nothing from an earlier setup survives;
    // coatings, partners and interfaces are then set by the test itself.
    core::ObjectTable& o = case_data.objects;
    const int n = static_cast<int>(kinds.size());
    o.case_object_count = n;
    o.object_kind = core::OneBased<std::int32_t, 1>::filled({n}, 0);
    o.coating_parent = core::OneBased<std::int32_t, 1>::filled({n}, 0);
    o.cooling_kind = core::OneBased<std::int32_t, 1>::filled({n}, 0);
    o.join_partner = core::OneBased<std::int32_t, 1>::filled({n}, 0);
    o.interface_objects = core::OneBased<std::int32_t, 2>::filled({n, 2}, 0);
    // Five rows of links per object; only the below and above rows are filled here.
    o.layer_links = core::OneBased<std::int32_t, 2>::filled({5, n}, 0);
    // kinds is 0-based and the table 1-based, hence i - 1.
    for (int i = 1; i <= n; ++i) o.object_kind(i) = kinds[static_cast<std::size_t>(i - 1)];
    // Only the first links.size() objects get links; the rest stay at 0, unlinked.
    for (std::size_t i = 0; i < links.size(); ++i) {
      o.layer_links(core::layer_link_below, static_cast<int>(i) + 1) = links[i].first;
      o.layer_links(core::layer_link_above, static_cast<int>(i) + 1) = links[i].second;
    }
  }
  // Sets only the count; no velocity or code arrays are sized.
  void tool_connections(int n) { case_data.connections.tool_connection_count = n; }
  // Shows step 2's dialog at 15,70 and puts the active object into 1342, the field the op 13 hook
  // reads. The 247,170 expected for dialogs placed beside it is this position shifted by 232 and
  // 100.
  void active(int i) {
    kit::DialogRef{111}.show(15, 70);
    kit::DialogRef{111}.put_integer(1342, i);
  }
};

// Radio index to kind: 1, 2 and 3 stand as they are and 4 gives -1. By the Join and Deletion cases
// 1 is an electrode, 2 a workpiece, 3 a coating and -1 an interface, so actions 8 to 11 make those
// kinds in that order.
int radio_kind(int index) { return index == 4 ? -1 : index; }

TEST(ObjectKind, TheQuestionTheAnswerAndTheGroup) {
  struct Case {
    int connections, kind, action, answer;
    bool asks;
  };
  // Electrode is asked for any object while connections exist; the others only for an electrode.
  const std::vector<Case> cases = {
      {0, 2, 8, 0, false}, {0, 1, 9, 0, false}, {2, 2, 8, 1, true},  {2, -1, 8, 2, true},  {2, 1, 9, 1, true},
      {2, 1, 10, 2, true}, {2, 1, 11, 1, true}, {2, 2, 9, 0, false}, {2, 3, 11, 0, false}, {2, -1, 10, 0, false},
  };
  // Each case gets its own Bench: object 1 a workpiece, object 2 of the kind under test with
  // object 1 as its base through interface_objects(2, 1). Trace {2, 1, 10, 2}: an electrode with
  // connections is made a coating, the user says No, so the radio returns to index 1, both
  // connections stay and the editor is not called.
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "connections " << k.connections << " kind " << k.kind << " action " << k.action
                                      << " answer " << k.answer);
    Bench w("kalven_object_kind");
    w.objects({2, k.kind});
    w.case_data.objects.interface_objects(2, 1) = 1;
    w.tool_connections(k.connections);
    // Testing is on exactly when connections exist, matching how the wizard stores it.
    w.case_data.include_strength_testing = k.connections > 0 ? 1 : 0;
    w.active(2);
    const kit::DialogRef d{111};
    // Cleared so the material the kind change writes can be read; a non-zero value is left alone,
    // as AMaterialAlreadySetIsKept shows.
    d.put_integer(6116, 0);
    d.put_radio_index(6023, k.action - 7);  // the radio the user chose
    // Answers are queued before run because the headless box takes the next queued answer when it
    // is shown.
    if (k.asks) h::answer_box(k.answer);
    w.run(k.action);
    ASSERT_EQ(h::boxes().size(), k.asks ? 1u : 0u);
    if (k.asks) {
      EXPECT_EQ(h::boxes()[0].title, "Change object type");
      EXPECT_EQ(h::boxes()[0].text,
                "This action may conflict with the specified tool connections for weld strength testing.\n\nWould "
                "you like to reset these tool connections and continue changing the object type?");
      EXPECT_EQ(h::boxes()[0].icon, kit::bi_question);
    }
    // No undoes the choice: everything is as before and nothing else is checked.
    if (k.asks && k.answer == 2) {
      EXPECT_EQ(radio_kind(d.get_radio(6023).value_or(0)), k.kind);
      EXPECT_EQ(w.case_data.connections.tool_connection_count, k.connections);
      EXPECT_TRUE(w.editor.calls.empty());
      EXPECT_EQ(d.get_integer(6116), 0);
      continue;
    }
    // Yes resets exactly once. The flag check below expects testing still on after that reset,
    // although the stub switched it off.
    EXPECT_EQ(w.tool_resets, k.asks ? 1 : 0);
    EXPECT_EQ(w.case_data.connections.tool_connection_count, k.asks ? 0 : k.connections);
    EXPECT_EQ(w.case_data.include_strength_testing, k.connections > 0 ? 1 : 0);  // kept by a kind change
    // Indexed by action - 8: action 8 writes 2, 9 writes 313, 10 writes 24 and 11 writes 0.
    const int materials[] = {2, 313, 24, 0};
    EXPECT_EQ(d.get_integer(6116), materials[k.action - 8]);
    // The same four editor ops for every kind change that goes ahead, whatever the kind.
    EXPECT_EQ(w.editor.ops(), (std::vector<int>{2, 18, 4, 1}));
    if (k.action == 10) {
      EXPECT_EQ(w.case_data.objects.coating_parent(2), 1);  // the interface's base object
    }
    // Only the interface kind hides the material field and shows the opposing-object fields; the
    // coating kind alone shows 6016.
    const bool interface = k.action == 11;
    EXPECT_EQ(d.field_state(6116), interface ? kit::fs_hidden : kit::fs_enabled);
    EXPECT_EQ(d.field_state(6016), k.action == 10 ? kit::fs_enabled : kit::fs_hidden);
    EXPECT_EQ(d.field_state(6049), interface ? kit::fs_disabled : kit::fs_hidden);
    EXPECT_EQ(d.field_state(6050), interface ? kit::fs_read_only : kit::fs_hidden);
    EXPECT_EQ(d.field_state(6384), k.action == 8 ? kit::fs_disabled : kit::fs_hidden);
    EXPECT_EQ(d.get_string(6035), interface ? "Interface conditions:" : "Category and materal:");
  }
}

// Object 2 starts as an interface and becomes a workpiece; with 77 already in 6116 the default 313
// is not written.
TEST(ObjectKind, AMaterialAlreadySetIsKept) {
  Bench w("kalven_object_material");
  w.objects({2, -1});
  w.active(2);
  kit::DialogRef{111}.put_integer(6116, 77);
  w.run(9);
  EXPECT_EQ(kit::DialogRef{111}.get_integer(6116), 77);
}

// interface_objects(3, 2) holds the opposing object with its sign as the mode: check 6146 off
// turns 3 into -3, enables 6049 and calls no editor op; check on turns it back to 3, disables and
// fills 6049 and runs ops 18 and 14. A typed 4 through action 42 is then stored as -4 with op 14
// alone.
TEST(OpposingObject, AutoAndTypedValues) {
  Bench w("kalven_opposing");
  w.objects({2, 2, -1});
  w.case_data.objects.interface_objects(3, 2) = 3;
  w.active(3);
  const kit::DialogRef d{111};
  d.put_check(6146, 0);
  w.run(75);
  EXPECT_EQ(w.case_data.objects.interface_objects(3, 2), -3);
  EXPECT_EQ(d.field_state(6049), kit::fs_enabled);
  EXPECT_TRUE(w.editor.calls.empty());
  d.put_check(6146, 1);
  w.run(75);
  EXPECT_EQ(w.case_data.objects.interface_objects(3, 2), 3);
  EXPECT_EQ(d.field_state(6049), kit::fs_disabled);
  EXPECT_EQ(d.get_integer(6049), 3);
  EXPECT_EQ(w.editor.ops(), (std::vector<int>{18, 14}));
  w.editor.calls.clear();
  d.put_integer(6049, 4);
  w.run(42);
  EXPECT_EQ(w.case_data.objects.interface_objects(3, 2), -4);
  EXPECT_EQ(w.editor.ops(), std::vector<int>{14});
}

// Both tools set gives both numbers, a from tool of 10 prints as *, and a missing second tool
// reads as the xy-plane only when symmetry_xy is 1; every case runs op 16 alone.
TEST(ToolPanel, TheConnectionLabelAndTheMechanicalAction) {
  struct Case {
    int from, to, xy;
    const char* label;
  };
  const std::vector<Case> cases = {
      {2, 5, 0, "Assigned connection: From tool 2 to tool 5"},
      {10, 5, 0, "Assigned connection: From tool * to tool 5"},
      {0, 0, 0, "Missing connection"},
      {3, 0, 1, "Assigned connection: From tool 3 to xy-plane"},
      {3, 0, 0, "Missing connection"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    Bench w("kalven_tool_label");
    w.case_data.connections.first_connected_tool = k.from;
    w.case_data.connections.second_connected_tool = k.to;
    w.case_data.objects.symmetry_xy = k.xy;
    w.run(27);
    EXPECT_EQ(kit::DialogRef{120}.get_string(6056), k.label);
    EXPECT_EQ(w.editor.ops(), std::vector<int>{16});
  }
  Bench w("kalven_tool_action");
  // Although 111 is selected, action 33 hands op 44 to the editor with dialog 120.
  kit::select_dialog(111);
  w.run(33);
  ASSERT_EQ(w.editor.calls.size(), 1u);
  EXPECT_EQ(w.editor.calls[0].op, 44);
  EXPECT_EQ(w.editor.calls[0].dialog, 120);
}

TEST(SqueezeOut, PlacedBesideStepTwoAndClosedByOk) {
  // Each entry holds the step-2 position given to the program and where 1656 should then stand; -1
  // means the kit's default position both ways.
  for (const auto& [x, y, at_x, at_y] : std::vector<std::array<int, 4>>{{15, 70, 247, 170}, {-1, -1, -1, -1}}) {
    Bench w("kalven_squeeze_out");
    w.program.dialog_x = x;
    w.program.dialog_y = y;
    w.run(15);
    const kit::DialogModel* m = kit::model::find_dialog(1656);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->shown);
    EXPECT_EQ(m->x, at_x == -1 ? kit::default_position : at_x);
    EXPECT_EQ(m->y, at_y == -1 ? kit::default_position : at_y);
    ASSERT_EQ(w.editor.calls.size(), 1u);
    EXPECT_EQ(w.editor.calls[0].op, 34);
    EXPECT_EQ(w.editor.calls[0].dialog, 1656);
    // Actions 21 and 22 add ops 36 and 35; afterwards 1656 is hidden and 111 is current again.
    w.run(21);
    w.run(22);
    EXPECT_EQ(w.editor.ops(), (std::vector<int>{34, 36, 35}));
    EXPECT_FALSE(m->shown);
    EXPECT_EQ(kit::current_dialog(), 111);
  }
}

TEST(Deletion, WhichObjectsGoWithTheActiveOne) {
  using K = std::vector<int>;
  using L = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    K kinds;
    L links;  // below, above per object
    std::vector<int> parents;
    int active;
    std::vector<int> marks;  // 1-based
  };
  // 1 workpiece with an upper coating 2, an interface 3 on it, and a lower coating 4.
  const K stack{2, 3, -1, 3, 1};
  // Object 1 has 4 below and 2 above; 2 has 3 above it; 5 is linked to nothing.
  const L stack_links{{4, 2}, {1, 3}, {2, 0}, {0, 1}, {0, 0}};
  // Trace of the stack: deleting the workpiece takes everything linked above and below it but not
  // 5; the upper coating takes the interface above it but not the workpiece below; the lower
  // coating goes alone. The ring case ends with both marked rather than looping, and link 9 past
  // two objects is ignored.
  const std::vector<Case> cases = {
      {"workpiece with two upper and one lower layer", stack, stack_links, {0, 1, 0, 1, 0}, 1, {1, 1, 1, 1, 0}},
      {"coating between workpiece and interface", stack, stack_links, {0, 1, 0, 1, 0}, 2, {0, 1, 1, 0, 0}},
      {"lower coating", stack, stack_links, {0, 1, 0, 1, 0}, 4, {0, 0, 0, 1, 0}},
      {"interface alone", stack, stack_links, {0, 1, 0, 1, 0}, 3, {0, 0, 1, 0, 0}},
      {"electrode without layers", stack, stack_links, {0, 1, 0, 1, 0}, 5, {0, 0, 0, 0, 1}},
      {"a ring of links ends", {2, 3}, {{2, 2}, {1, 1}}, {0, 0}, 1, {1, 1}},
      {"a link beyond the objects ends", {2, 3}, {{0, 9}, {0, 0}}, {0, 0}, 1, {1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bench w("kalven_delete_marks");
    w.objects(k.kinds, k.links);
    for (std::size_t i = 0; i < k.parents.size(); ++i)
      w.case_data.objects.coating_parent(static_cast<int>(i) + 1) = k.parents[i];
    // The returned marks keep an unused slot at index 0, which the comparison drops.
    const std::vector<int> marks = wizard::objects_to_delete(w.case_data.objects, k.active);
    EXPECT_EQ(std::vector<int>(marks.begin() + 1, marks.end()), k.marks);
  }
}

TEST(Deletion, TheGuardTheQuestionsAndTheOrder) {
  struct Case {
    const char* name;
    int tools, existing, include;
    std::vector<int> answers;
    std::vector<std::string> titles;
    std::vector<int> deleted;  // positions given to op 13
    int tool_resets, existing_resets, gap_clears;
  };
  // Questions are asked when tool connections exist or existing connections are counted or
  // included; the last case shows the flag alone is enough. Gaps are cleared only in the case
  // where nothing is asked, and No at either box stops the deletion with any reset already made
  // left in place.
  const std::vector<Case> cases = {
      {"nothing to ask", 0, 0, 0, {}, {}, {1, 1, 1, 1}, 0, 0, 1},
      {"include with no connection still asks", 0, 0, 1, {1}, {"Delete object"}, {1, 1, 1, 1}, 0, 1, 0},
      {"both questions, Yes", 2, 1, 0, {1, 1}, {"Delete object", "Delete object"}, {1, 1, 1, 1}, 1, 1, 0},
      {"No at the first", 2, 1, 0, {2}, {"Delete object"}, {}, 0, 0, 0},
      {"Yes then No keeps the reset", 2, 1, 0, {1, 2}, {"Delete object", "Delete object"}, {}, 1, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bench w("kalven_delete");
    // The same five-object stack as above with the workpiece active, so four objects are marked
    // and the electrode remains.
    w.objects({2, 3, -1, 3, 1}, {{4, 2}, {1, 3}, {2, 0}, {0, 1}, {0, 0}});
    w.case_data.objects.coating_parent(2) = 1;
    w.case_data.objects.coating_parent(4) = 1;
    w.tool_connections(k.tools);
    w.case_data.connections.existing_connection_count = k.existing;
    w.case_data.include_existing_connections = k.include;
    w.active(1);
    for (int a : k.answers) h::answer_box(a);
    w.run(20);
    ASSERT_EQ(h::boxes().size(), k.titles.size());
    for (std::size_t i = 0; i < k.titles.size(); ++i) EXPECT_EQ(h::boxes()[i].title, k.titles[i]);
    // Each of the four deletions records position 1, so field 1342 still reads 1 after each op 13
    // while the remaining objects close up.
    EXPECT_EQ(w.deleted, k.deleted);
    EXPECT_EQ(w.tool_resets, k.tool_resets);
    EXPECT_EQ(w.existing_resets, k.existing_resets);
    EXPECT_EQ(w.gap_clears, k.gap_clears);
    if (!k.deleted.empty()) {
      // Ops 2, four 13s, then 18, 14 and 1; five objects become one.
      EXPECT_EQ(w.editor.ops(), (std::vector<int>{2, 13, 13, 13, 13, 18, 14, 1}));
      EXPECT_EQ(w.case_data.objects.case_object_count, 1);
    }
  }
}

// A workpiece with its coating: deleting the workpiece would leave no electrode or workpiece, so a
// box refuses and only op 2 runs.
TEST(Deletion, TheLastElectrodeOrWorkpieceStays) {
  Bench w("kalven_delete_last");
  w.objects({2, 3}, {{0, 2}, {1, 0}});
  w.case_data.objects.coating_parent(2) = 1;
  w.active(1);
  w.run(20);
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_EQ(h::boxes()[0].text, "At least one electrode or workpiece has to remain");
  EXPECT_EQ(h::boxes()[0].title, "Delete object...");
  EXPECT_EQ(h::boxes()[0].icon, kit::bi_exclamation);
  EXPECT_EQ(w.editor.ops(), std::vector<int>{2});
  // Its coating can still go.
  w.active(2);
  w.run(20);
  EXPECT_EQ(w.deleted, std::vector<int>{2});
}

TEST(Join, OpeningTheDialog) {
  struct Case {
    const char* name;
    std::vector<int> kinds;
    int active, partner;
    const char* refusal;
    int second;
  };
  // Without a partner the proposed second object is the neighbour, 2 for object 1 and 3 for object
  // 4; when that neighbour is a coating the lowest electrode or workpiece, 1, is taken instead. An
  // existing partner is shown in 6260 and the field is locked.
  const std::vector<Case> cases = {
      {"one object", {2}, 1, 0, "The model must contain at least two objects", 0},
      {"electrode and coating",
       {1, 3},
       1,
       0,
       "The model must contain at least two objects, which are of type electrode or workpiece",
       0},
      {"active coating", {2, 2, 3}, 3, 0, "Active object must be of type electrode or workpiece", 0},
      {"active 1 takes 2", {2, 2, 2, 2}, 1, 0, nullptr, 2},
      {"active 4 takes 3", {2, 2, 2, 2}, 4, 0, nullptr, 3},
      {"a coating gives way to the lowest solid", {1, 2, 3, 2}, 4, 0, nullptr, 1},
      {"a partner is shown fixed", {2, 2, 2, 2, 2}, 1, 5, nullptr, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bench w("kalven_join_open");
    w.objects(k.kinds);
    if (k.partner) w.case_data.objects.join_partner(k.active) = k.partner;
    w.active(k.active);
    w.run(36);
    const kit::DialogRef d{1664};
    if (k.refusal) {
      ASSERT_EQ(h::boxes().size(), 1u);
      EXPECT_EQ(h::boxes()[0].text, k.refusal);
      EXPECT_EQ(h::boxes()[0].title, "Join objects");
      EXPECT_EQ(h::boxes()[0].icon, kit::bi_information);
      EXPECT_FALSE(d.shown());
      continue;
    }
    EXPECT_TRUE(h::boxes().empty());
    EXPECT_TRUE(d.shown());
    EXPECT_EQ(d.get_integer(6259), k.active);
    EXPECT_EQ(d.get_integer(6260), k.second);
    EXPECT_EQ(d.field_state(6260), k.partner ? kit::fs_disabled : kit::fs_enabled);
    EXPECT_EQ(d.field_state(6255), kit::fs_disabled);
    if (k.partner) {
      EXPECT_EQ(d.get_radio(6481), 1);
    }
    // Opening runs op 46 alone, with or without a partner.
    EXPECT_EQ(w.editor.ops(), std::vector<int>{46});
    const kit::DialogModel* m = kit::model::find_dialog(1664);
    EXPECT_EQ(m->x, 247);
    EXPECT_EQ(m->y, 170);
  }
}

TEST(Join, EvaluatingRefusesAsksAndMerges) {
  struct Case {
    const char* name;
    int first, second, first_partner, second_partner, tools, radio;
    std::vector<int> answers;
    const char* text;  // the first box
    std::vector<int> ops;
    int tool_resets;
  };
  const char* tools_question =
      "This action may conflict with the specified tool connections for weld strength testing.\n\nWould you like to "
      "reset these tool connections and continue joining objects?";
  const char* merge_question =
      "The two selected objects are already joined with separate object numbers.\n\nShould the two objects be "
      "joined into one object number?";
  // Refusals come before the tool question, and the tool question comes before any merge; radio 2
  // refuses an existing pair, radio 1 offers the merge.
  const std::vector<Case> cases = {
      {"the same object", 2, 2, 0, 0, 0, 1, {}, "Two different objects have to be selected for joining", {}, 0},
      {"a coating",
       1,
       3,
       0,
       0,
       0,
       1,
       {},
       "Second object is not accepted for being joined. Objects to be joined must be of type electrode or workpiece",
       {},
       0},
      {"joined the other way", 1, 2, 0, 1, 0, 1, {}, "The two objects are already joined", {}, 0},
      {"free pair", 1, 2, 0, 0, 0, 1, {}, nullptr, {47}, 0},
      {"tool connections, No", 1, 2, 0, 0, 2, 1, {2}, tools_question, {}, 0},
      {"tool connections, Yes", 1, 2, 0, 0, 2, 1, {1}, tools_question, {47}, 1},
      {"joined pair as two objects", 1, 2, 2, 1, 0, 2, {}, "The two selected objects are already joined", {}, 0},
      {"joined pair merged, No", 1, 2, 2, 1, 0, 1, {2}, merge_question, {}, 0},
      {"joined pair merged, Yes", 1, 2, 2, 1, 0, 1, {1}, merge_question, {49, 14, 1}, 0},
      {"joined elsewhere",
       1,
       2,
       4,
       0,
       0,
       1,
       {},
       "The active object is already joined to object 4 and cannot be joined to more objects",
       {},
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Bench w("kalven_join_evaluate");
    // Objects 1 and 4 are workpieces, 2 an electrode and 3 a coating.
    w.objects({2, 1, 3, 2});
    w.case_data.objects.join_partner(k.first) = k.first_partner;
    w.case_data.objects.join_partner(k.second) = k.second_partner;
    w.tool_connections(k.tools);
    // Testing is on only with tools, so a Yes to the tool question can be seen switching it off
    // through the reset stub.
    w.case_data.include_strength_testing = k.tools ? 1 : 0;
    const kit::DialogRef d{1664};
    d.show(247, 170);
    d.put_integer(6259, k.first);
    d.put_integer(6260, k.second);
    d.put_radio_index(6481, k.radio);
    for (int a : k.answers) h::answer_box(a);
    w.run(39);
    if (k.text) {
      ASSERT_FALSE(h::boxes().empty());
      EXPECT_EQ(h::boxes()[0].text, k.text);
      EXPECT_EQ(h::boxes()[0].title, "Join objects");
    } else {
      EXPECT_TRUE(h::boxes().empty());
    }
    EXPECT_EQ(w.editor.ops(), k.ops);
    EXPECT_EQ(w.tool_resets, k.tool_resets);
    if (k.tool_resets) {
      EXPECT_EQ(w.case_data.include_strength_testing, 0);
    }
    // Only the accepted merge, which runs three ops, closes the join dialog; refusals, No answers
    // and a plain join with op 47 leave it shown.
    EXPECT_EQ(d.shown(), k.ops.size() != 3);
    if (k.first_partner == 4) {
      // A refusal for an object joined elsewhere puts that partner, 4, into 6260.
      EXPECT_EQ(d.get_integer(6260), 4);
    }
  }
}

TEST(LayerLimits, StoredThenShown) {
  Bench w("kalven_layer_limits");
  // Action 90 then 89 give ops 2 then 1, in the order the actions ran.
  w.run(90);
  w.run(89);
  EXPECT_EQ(w.editor.ops(), (std::vector<int>{2, 1}));
}

TEST(ToolGroups, VelocityExamples) {
  using V = std::array<float, 3>;
  struct Case {
    const char* name;
    std::vector<V> velocities;
    V direction;
    std::vector<int> groups;
    int count;
  };
  // Speeds are compared with the fastest connection, which also gives the unit direction: -1.02
  // against -1 differs by about 2 percent and joins group 1, -1.03 differs by about 3 percent and
  // leaves the slower -1 at 0. An opposite velocity gets group 2 even when slower, equal speeds
  // keep the first, and with all still the direction is (1, 0, 0) and only the first connection is
  // grouped.
  const std::vector<Case> cases = {
      {"two down one up", {{0, 0, -1}, {0, 0, -1}, {0, 0, 1}}, {0, 0, -1}, {1, 1, 2}, 2},
      {"within 2.5 percent", {{0, 0, -1}, {0, 0, -1.02f}}, {0, 0, -1}, {1, 1}, 1},
      {"beyond 2.5 percent", {{0, 0, -1}, {0, 0, -1.03f}}, {0, 0, -1}, {0, 1}, 1},
      {"the opposite candidate may be slower", {{0, 0, -1}, {0, 0, 0.9f}}, {0, 0, -1}, {1, 2}, 2},
      {"all still", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 0, 0}, {1, 0, 0}, 1},
      {"one connection", {{0, 3, 0}}, {0, 1, 0}, {1}, 1},
      {"first of equal speeds", {{1, 0, 0}, {0, 1, 0}}, {1, 0, 0}, {1, 0}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const int n = static_cast<int>(k.velocities.size());
    auto v = core::OneBased<float, 2>::filled({3, n}, 0.0f);
    for (int c = 1; c <= n; ++c)
      for (int i = 1; i <= 3; ++i) v(i, c) = k.velocities[static_cast<std::size_t>(c - 1)][i - 1];
    // Count and direction start at values no case expects, so each check shows they were
    // overwritten.
    std::int32_t count = 7;
    V direction{9, 9, 9};
    core::OneBased<std::int32_t, 1> groups;
    wizard::group_moving_tools(count, 1, n, direction, v, groups);
    EXPECT_EQ(count, k.count);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(direction[i], k.direction[i]);
    EXPECT_EQ(std::vector<int>(groups.begin(), groups.end()), k.groups);
  }
  // Testing off: the groups all 0, count and direction kept.
  auto v = core::OneBased<float, 2>::filled({3, 2}, 1.0f);
  std::int32_t count = 2;
  V direction{0, 1, 0};
  core::OneBased<std::int32_t, 1> groups;
  wizard::group_moving_tools(count, 0, 2, direction, v, groups);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(direction, (V{0, 1, 0}));
  EXPECT_EQ(std::vector<int>(groups.begin(), groups.end()), (std::vector<int>{0, 0}));
}

TEST(StepSix, FillAndReadBack) {
  Bench w("kalven_step_six");
  core::CaseData& c = w.case_data;
  // 12 processors read as "out of   12", padded to four places.
  w.program.processor_count = 12;
  c.simulation.start_mode = 2;
  c.restart_step = 6;
  c.simulation.default_contact = -1;
  // The test time step is held in seconds and shown in ms: 0.01 s fills as "10.000".
  c.test_time_step = 0.01f;
  c.include_strength_testing = 1;
  w.exchange(6112, wizard::dialog_fill);
  const kit::DialogRef d{6112};
  EXPECT_EQ(d.get_string(6144), "out of   12");
  EXPECT_EQ(d.get_radio(6280), 1);
  EXPECT_EQ(d.get_check(6381), 1);
  EXPECT_EQ(d.get_string(6460), "10.000");
  EXPECT_EQ(d.get_integer(6141), 6);
  EXPECT_EQ(d.field_state(6141), kit::fs_enabled);
  // 6446 stays disabled because no tool connection exists yet.
  EXPECT_EQ(d.field_state(6446), kit::fs_disabled);  // no connection yet
  const kit::DialogModel* m = kit::model::find_dialog(6112);
  EXPECT_EQ(m->width, 376);
  EXPECT_EQ(m->title, "Input Wizard Step 6:  Define Simulation Parameters - and Weld Strength Testing");

  // 2.0 in 6125 reads back as 0.002 in both the weld and the case time step, and the radio and
  // check set here give default contact -2.
  d.put_real(6125, 2.0);
  d.put_radio(6281);
  d.put_check(6381, 1);
  w.exchange(6112, wizard::dialog_read_back);
  EXPECT_FLOAT_EQ(c.simulation.time_step_weld, 0.002f);
  EXPECT_FLOAT_EQ(c.time_step, 0.002f);
  EXPECT_EQ(c.simulation.default_contact, -2);
  w.exchange(6112, wizard::dialog_fill);
  EXPECT_EQ(d.get_string(6125), "2.000");

  // New simulation: 0 in a disabled restart step.
  d.put_radio(6155);
  // Action 24 with the new-simulation radio sets start mode 1, clears the restart step to 0 and
  // disables its field.
  w.run(24);
  EXPECT_EQ(c.simulation.start_mode, 1);
  EXPECT_EQ(c.restart_step, 0);
  EXPECT_EQ(d.get_integer(6141), 0);
  EXPECT_EQ(d.field_state(6141), kit::fs_disabled);

  // The test time step is entered in ms and stored in s.
  c.connections.tool_connection_count = 1;
  // Sizes the velocity arrays for the one connection before action 76 writes into them.
  core::resize_tool_connections(1, 0, c.connections);
  d.put_real(6460, 20.0);
  d.put_real(6458, -1.0);
  d.put_real(6459, 40.0);
  // Action 76 reads velocity, duration and time step; 20 ms becomes 0.02 s while -1 and 40 are
  // stored as typed.
  w.run(76);
  EXPECT_FLOAT_EQ(c.test_time_step, 0.02f);
  EXPECT_FLOAT_EQ(c.connections.tool_connection_velocities(3, 1), -1.0f);
  EXPECT_FLOAT_EQ(c.test_duration, 40.0f);

  // With testing off the same fill narrows the dialog to 232 and drops the testing part of the
  // title.
  c.include_strength_testing = 0;
  w.exchange(6112, wizard::dialog_fill);
  EXPECT_EQ(m->width, 232);
  EXPECT_EQ(m->title, "Input Wizard Step 6:  Define Simulation Parameters");
}

TEST(StepSix, TestingSwitchesTheSimulationType) {
  struct Case {
    int type, testing, after;
  };
  // Testing on turns type 1 into 2, testing off turns 2 back into 1, and type 3 stays 3 either
  // way; op 71 reaches the editor once in each case.
  for (const Case& k : std::vector<Case>{{1, 1, 2}, {2, 0, 1}, {3, 0, 3}, {3, 1, 3}}) {
    Bench w("kalven_testing_type");
    w.case_data.simulation_type = k.type;
    w.case_data.include_strength_testing = k.testing;  // as op 71 stores it
    w.run(71);
    EXPECT_EQ(w.case_data.simulation_type, k.after) << k.type << " " << k.testing;
    EXPECT_EQ(w.editor.ops(), std::vector<int>{71});
  }
}

}  // namespace
