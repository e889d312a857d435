// The moves between the steps, Finish, Cancel and the repaint, with the fake editor: what each
// move asks of the editor (and on which dialog), which step it shows, which case files it writes,
// the menus and the words it leaves.
#include <gtest/gtest.h>

#include "kit/menu.hpp"
#include "synthetic_model.hpp"
#include "wizard_harness.hpp"

namespace {

using wizard_test::Harness;
using wizard_test::menu_enabled;
using wizard_test::shown_dialogs;
namespace fs = std::filesystem;

// A case with n objects: a synthetic model's objects (all workpieces of a loaded material), its
// mesh in the fake editor.
void add_objects(Harness& h, int n) {
  if (n == 0) return;
  bench_gen::ModelSpec spec;
  spec.n = 2;
  spec.objects = n;
  const bench_gen::SyntheticModel m = bench_gen::make_model(spec);
  core::ObjectTable& o = h.case_data.objects;
  o.case_object_count = n;
  o.category_name = m.objects.category_name;
  o.object_name = m.objects.object_name;
  o.layer_links = m.objects.layer_links;
  o.object_origin = m.objects.object_origin;
  o.join_partner = m.objects.join_partner;
  core::resize_all_object_arrays(o, h.case_data.welds.max_movements, h.case_data.welds.weld_count,
                                 h.case_data.movements.moved_object_flags);
  for (int i = 1; i <= n; ++i) {
    o.object_kind(i) = core::object_kind_workpiece;
    o.material_number(i) = 313;
  }
  o.object_groups = core::OneBased<std::int32_t, 1>::filled({n + 1}, 1);
  o.object_groups(n + 1) = 1;
  h.editor.mesh = m.mesh;
  h.editor.node_connections = m.node_connections;
}

const fs::file_time_type long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);

// Both case files as the last move left them, dated long ago so that a rewrite shows.
void write_case_files(Harness& h) {
  ASSERT_EQ(h.exchange(6001, wizard::dialog_write_data_file), 0);
  wizard::WizardContext ctx = h.context();
  ASSERT_EQ(h.editor.act(ctx, 6), 0);
  h.editor.calls.clear();
  fs::last_write_time(h.path("weld.i3d"), long_ago);
  fs::last_write_time(h.path("weld.dat"), long_ago);
}

bool rewritten(const Harness& h, const std::string& name) { return fs::last_write_time(h.path(name)) != long_ago; }

struct Move {
  const char* name;
  int action;
  int type;     // simulation type
  int objects;  // in the case
  int origin;   // case_origin
  int from;     // the step dialog shown before
  std::vector<wizard_test::EditorCall> calls;
  int to;  // the step dialog shown after (0: none)
  bool data_written, model_written, model_updated;
  int view_mode;  // after the move
};

TEST(StepMoves, EveryMoveInTheOrderOfItsStep) {
  const int d1 = 6001, d2 = 111, d3 = 120, d4 = 6051, d5 = 1666, d6 = 6112;
  const std::vector<Move> moves = {
      {"1 to 2, new case", 2, 1, 0, 1, d1, {{7, d2, 0}, {1, d2, 0}}, d2, true, false, false, 0},
      {"1 to 2, read case", 2, 2, 0, 2, d1, {{4, d2, 0}, {1, d2, 3}}, d2, true, false, false, 3},
      {"1 to 2, filled before", 2, 1, 2, 3, d1, {{30, d2, 0}, {1, d2, 3}}, d2, true, false, false, 3},
      {"2 to 3",
       4,
       1,
       0,
       3,
       d2,
       {{2, d2, 0}, {23, d2, 0}, {6, d2, 0}, {15, d3, 0}, {17, d3, 0}},
       d3,
       true,
       true,
       false,
       3},
      {"2 to 3, two objects",
       4,
       2,
       2,
       3,
       d2,
       {{2, d2, 0}, {23, d2, 0}, {6, d2, 0}, {15, d3, 0}, {17, d3, 0}},
       d3,
       true,
       true,
       false,
       3},
      {"2 to 6, testing only",
       4,
       3,
       0,
       3,
       d2,
       {{2, d2, 0}, {23, d2, 0}, {6, d2, 0}, {30, d6, 0}},
       d6,
       true,
       true,
       false,
       3},
      {"2 to 1, empty model", 17, 1, 0, 1, d2, {{2, d2, 0}}, d1, false, false, false, 0},
      {"2 to 1, one object", 17, 1, 1, 1, d2, {{2, d2, 0}, {23, d2, 0}, {6, d2, 0}}, d1, true, true, false, 0},
      {"2 to 1, two objects",
       17,
       1,
       2,
       1,
       d2,
       {{2, d2, 0}, {23, d2, 0}, {6, d2, 0}, {30, d1, 0}},
       d1,
       true,
       true,
       false,
       3},
      {"3 to 2", 6, 1, 0, 3, d3, {{16, d3, 0}, {6, d3, 0}, {1, d2, 0}, {4, d2, 0}}, d2, true, true, false, 3},
      {"3 to 4", 7, 1, 0, 3, d3, {{16, d3, 0}, {6, d3, 0}, {30, d4, 0}}, d4, true, true, false, 3},
      {"4 to 5", 12, 1, 0, 3, d4, {{52, d5, 0}, {72, d5, 10}}, d5, true, false, true, 10},
      {"4 to 3", 18, 1, 0, 3, d4, {{15, d3, 0}, {17, d3, 0}}, d3, true, false, true, 3},
      {"5 to 4", 19, 1, 0, 3, d5, {{30, d4, 0}}, d4, true, false, true, 3},
      {"5 to 6", 43, 1, 0, 3, d5, {{30, d6, 0}}, d6, true, false, true, 3},
      {"6 to 5", 44, 1, 0, 3, d6, {{52, d5, 0}}, d5, true, false, true, 10},
      {"6 to 2, testing only", 44, 3, 0, 3, d6, {{1, d2, 0}, {4, d2, 0}}, d2, true, false, true, 3},
      {"Finish", 13, 1, 0, 3, d6, {{5, d6, 0}}, 0, true, false, true, 0},
      {"Cancel with objects", 16, 1, 1, 3, d4, {{5, d4, 0}}, 0, false, false, false, 0},
      {"Cancel without objects", 16, 1, 0, 3, d4, {{5, d4, 0}}, 0, false, false, false, 0},
      {"repaint", 25, 1, 0, 3, d2, {{30, d2, 0}}, d2, false, false, false, 3},
      {"code 0", 0, 1, 0, 3, d2, {}, d2, false, false, false, 0},
      {"code 91", 91, 1, 0, 3, d2, {}, d2, false, false, false, 0},
      {"next moving tool", 63, 1, 0, 3, d4, {{30, d4, 0}}, d4, false, false, false, 3},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    Harness h("kalven_wizard_moves");
    h.case_data.simulation_type = m.type;
    h.case_data.case_origin = m.origin;
    h.case_data.restart_step = 12;
    if (m.action == 13) {
      h.case_data.simulation.start_mode = 2;  // a continued run: step 6 keeps the restart step
      h.exchange(6112, wizard::dialog_fill);
    }
    add_objects(h, m.objects);
    write_case_files(h);
    if (m.from == d1) h.exchange(d1, wizard::dialog_fill);
    kit::DialogRef{m.from}.show(15, 70);
    kit::select_dialog(m.from);
    for (int id : {40020, 40012, 40025, 6013, 40019}) kit::set_menu_enabled(id, false);
    kit::set_menu_enabled(6013, true);
    kit::set_menu_enabled(40019, true);
    h.program.pick_state = core::PickState::reference_node;
    const core::CaseData before = h.case_data;

    EXPECT_EQ(h.act(m.action), 0);

    EXPECT_EQ(h.editor.calls, m.calls);
    if (m.to != 0)
      EXPECT_EQ(shown_dialogs(), std::vector<int>{m.to});
    else
      EXPECT_TRUE(shown_dialogs().empty());
    EXPECT_EQ(rewritten(h, "weld.i3d"), m.data_written);
    EXPECT_EQ(rewritten(h, "weld.dat"), m.model_written || m.model_updated);
    EXPECT_EQ(h.words.view_mode, m.view_mode);

    // The simulation commands once both files are complete; Cancel of an empty case greys them all.
    const bool simulation_on = m.action == 6 || m.action == 7 || (m.action == 44 && m.type == 3);
    EXPECT_EQ(menu_enabled(40020), simulation_on);
    EXPECT_EQ(menu_enabled(40025), simulation_on);
    const bool empty_cancel = m.action == 16 && m.objects == 0;
    EXPECT_EQ(menu_enabled(6013), !empty_cancel);
    EXPECT_EQ(menu_enabled(40019), !empty_cancel);
    if (empty_cancel) {
      EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D");
    }

    // Leaving step 5 and Cancel end a pending pick.
    const bool picks_end = m.action == 19 || m.action == 43 || m.action == 16;
    EXPECT_EQ(h.program.pick_state == core::PickState::point_info, picks_end);

    // Finish and Cancel leave a new case; Finish takes the restart step over, as Cancel does for an
    // empty case.
    if (m.action == 13 || m.action == 16) {
      EXPECT_EQ(h.case_data.objects.case_object_count, 0);
      EXPECT_EQ(h.case_data.restart_step, 0);
      EXPECT_EQ(h.case_data.header.problem_name, "Problem_ID_name");
    }
    if (m.action == 13 || empty_cancel) {
      EXPECT_EQ(h.words.selected_step, 12);
      EXPECT_EQ(kit::model::find_menu_node(40025)->text, "Continue from selected step (12)...");
    }
    if (m.action == 0 || m.action == 91) {
      EXPECT_EQ(h.case_data, before);
    }

    // Next from step 1 decides on weld strength testing; from step 2 type 3 includes it.
    if (m.action == 2) {
      EXPECT_EQ(h.case_data.include_strength_testing, m.type == 1 ? 0 : 1);
    }
    if (m.action == 4 && m.type == 3) {
      EXPECT_EQ(h.case_data.include_strength_testing, 1);
    }
    // Step 3 of a case without tools: the connection radio buttons are greyed.
    if (m.action == 4 && m.type != 3) {
      for (int f : {1632, 6345, 6095, 6800}) {
        EXPECT_EQ(kit::DialogRef{d3}.field_state(f), kit::fs_disabled) << f;
      }
    }
    // Step 2 shown from step 1 with objects is filled from then on.
    if (m.action == 2) {
      EXPECT_EQ(h.case_data.case_origin, m.objects > 0 ? 3 : m.origin);
    }
    if (m.action == 17) {
      EXPECT_EQ(h.case_data.case_origin, m.objects > 0 ? 3 : m.origin);
    }
  }
}

// Finish with welds that take more time steps than a run can: one box naming the weld time step, and
// neither case file written; the case and step 6 stay. At the limit itself the case is saved.
TEST(StepMoves, TooManyTimeStepsAreRefusedBeforeAnyFileIsWritten) {
  struct Case {
    const char* what;
    float squeeze, weld, hold, off;  // ms (weld: its one pulse); the last weld's idle time is left out
    double time_step_ms;             // typed in step 6 for the weld phase
    std::string box;                 // empty: saved
  };
  const std::string hint = "\nChoose a larger weld time step (step 6) or shorter weld times (step 4).";
  const std::vector<Case> cases = {
      {"100 ms at 0.001 ms", 40, 60, 0, 0, 0.001,
       "The weld time step of 0.001 ms gives 100000 time steps; a run takes at most 99999." + hint},
      {"the four times count", 40, 59.999f, 0.5f, 0.5f, 0.001,
       "The weld time step of 0.001 ms gives 100999 time steps; a run takes at most 99999." + hint},
      {"99999 ms at 1 ms: exactly 99999", 40, 99959, 0, 0, 1.0, ""},
      {"99.999 ms at 0.001 ms: exactly 99999", 40, 59.999f, 0, 0, 0.001, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h("kalven_wizard_time_steps");
    h.case_data.simulation_type = 1;
    h.case_data.case_origin = 3;
    core::WeldProgramTable& p = h.case_data.programs;
    p.squeeze_time(1) = c.squeeze;
    h.case_data.pulses.pulse_end_time(1, 1) = c.weld;  // one pulse: the weld time
    p.hold_time(1) = c.hold;
    p.off_time(1) = c.off;
    p.idle_time(1) = 100000;
    write_case_files(h);
    const std::string data = h.read("weld.i3d"), model = h.read("weld.dat");
    h.exchange(6112, wizard::dialog_fill);
    kit::DialogRef{6112}.put_real(6125, c.time_step_ms);
    kit::DialogRef{6112}.show(15, 70);
    kit::select_dialog(6112);

    const int status = h.act(13);

    if (!c.box.empty()) {
      EXPECT_EQ(status, 1);
      ASSERT_EQ(kit::headless::boxes().size(), 1u);
      EXPECT_EQ(kit::headless::boxes()[0].title, "Time step");
      EXPECT_EQ(kit::headless::boxes()[0].text, c.box);
      EXPECT_EQ(kit::headless::boxes()[0].icon, kit::bi_exclamation);
      EXPECT_FALSE(rewritten(h, "weld.i3d"));
      EXPECT_FALSE(rewritten(h, "weld.dat"));
      EXPECT_EQ(h.read("weld.i3d"), data);
      EXPECT_EQ(h.read("weld.dat"), model);
      EXPECT_EQ(shown_dialogs(), std::vector<int>{6112});
      EXPECT_EQ(h.case_data.time_step_count, 100);  // as before
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(kit::headless::boxes().empty()) << kit::headless::boxes().front().text;
      EXPECT_TRUE(rewritten(h, "weld.dat"));
      // Header record 2 of the model file: the count in columns 9 to 13.
      const std::string saved = h.read("weld.dat");
      const std::size_t second = saved.find('\n') + 1;
      EXPECT_EQ(saved.substr(second + 8, 5), "99999");
    }
  }
}

}  // namespace
