// The dialogs of a case go with it, headless: with a finished case on show and one of its dialogs open
// (process curves, nodal result curves, node distance, Options), every command that takes the main window
// from the case (the two libraries, New, Open, Save as and Edit data file, Remesh, New and Open batch
// file) leaves that dialog hidden, closed as its own button closes it: its buttons can no longer be
// pressed, its pick mode is over, and no repaint draws the case's curve into the view that took over.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "current_ramp.hpp"
#include "curves/process_curves.hpp"
#include "formats/batch_file.hpp"
#include "formats/process_files.hpp"
#include "formats/result_step_file.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "result_step_gen.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"

namespace {

namespace fs = std::filesystem;
namespace hl = kit::headless;
namespace pf = formats::process_files;

// The process curves' repaints and reloads, counted on their way to the curve routines.
int curve_drawings = 0;

int counted_draw(shell::AppState& app, int, int) {
  ++curve_drawings;
  curves::draw_process_curve_pane(app.process_curves, app.window.graphics_windows);
  return 0;
}

int counted_update(shell::AppState& app, int, int) {
  ++curve_drawings;
  curves::ProcessCurveContext c{app.process_curves,     app.paths.data_file, app.loop.scene_active,
                                app.loop.scene_content, app.loop.view_mode,  app.window.graphics_windows,
                                app.paths.result_file};
  curves::update_process_curves(c);
  return 0;
}

// A finished case "weld" in Work: current through 100 steps, step files 0, 60 and 100, a restart (so
// "Remesh..." is offered) and its model file; beside it a case without results and a batch file.
class FinishedCase {
 public:
  FinishedCase() {
    shell::register_handler(p.app(), core::Handler::draw_process_curve, &counted_draw);
    shell::register_handler(p.app(), core::Handler::process_curves_update, &counted_update);
    p.start();
    fs::create_directories(p.folder() / "Work");
    p.write_file("Work/weld.i3d", "x");
    p.write_file("Work/weld.dat", "x");
    p.write_file("Work/weld_fem_1.rst", "x");
    p.write_file("Work/other.i3d", "x");
    EXPECT_TRUE(pf::write_electrical(p.path("Work/weld.elc"), curve_fixtures::current_ramp()).ok());
    pf::ToolFile t;
    for (int k = 1; k <= 100; ++k) {
      pf::ToolRecord r;
      r.step = k;
      r.process_time = 0.001f * float(k);
      r.force = -1000.0f;
      r.time_increment = 0.001f;
      r.weld = 1;
      t.records.push_back(r);
    }
    EXPECT_TRUE(pf::write_tool(p.path("Work/weld_1.tfc"), t).ok());
    for (int n : {0, 60, 100})
      EXPECT_TRUE(formats::result_step_file::write(p.path("Work/weld_fem" + std::to_string(n) + ".r3d"),
                                                   bench_gen::make_result_step({}))
                      .ok());
    formats::batch_file::Content batch;
    batch.active = 1;
    batch.entries = {"other.i3d"};
    EXPECT_TRUE(formats::batch_file::write(p.path("Work/runs.fil"), batch));
    // Opened: the curve of the current comes up by itself, with its dialog.
    p.answer_file(p.path("Work/weld.i3d"));
    p.menu(6150);
  }
  // The step on the marker (step 100) loaded through "Show result": the result views are offered.
  void show_result() {
    p.click(103, 6352);
    ASSERT_EQ(p.app().loop.scene_active, 1);
  }
  scenario::Program p;
};

struct CaseDialog {
  const char* name;
  int id;
  int closing_button;
  std::function<void(FinishedCase&)> open;
  std::function<void(scenario::Program&)> closed;  // what its own closing button resets, reset
};

struct Road {
  const char* name;
  std::function<void(scenario::Program&)> take;
  int shown_after;          // the dialog of what took the main window (0: none to look for)
  bool own_picture = true;  // the panes show only what took them
};

const CaseDialog dialogs[] = {
    {"Process curves", 103, 1052, [](FinishedCase&) {}, [](scenario::Program&) {}},
    {"Nodal result curves", 1665, 6374,
     [](FinishedCase& c) {
       c.show_result();
       c.p.menu(6268);
       c.p.click(1665, 6261);  // a node pick under way
       ASSERT_EQ(c.p.app().program.pick_state, core::PickState::nodal_curve_node);
     },
     [](scenario::Program&) {}},
    {"Node distance", 1677, 6848,
     [](FinishedCase& c) {
       c.show_result();
       c.p.app().display.contact_point_radius = 0.4f;
       c.p.menu(6801);
       ASSERT_EQ(c.p.app().program.pick_state, core::PickState::distance_node);
     },
     // The contact points as they were before the tool.
     [](scenario::Program& p) { EXPECT_FLOAT_EQ(p.app().display.contact_point_radius, 0.4f); }},
    {"Options", 101, 1038,
     [](FinishedCase& c) {
       c.show_result();
       c.p.menu(40004);
       c.p.type(101, 1024, "123.5");  // an edit not applied
     },
     [](scenario::Program& p) { EXPECT_NE(p.text(101, 1024), "123.5"); }},
};

const Road roads[] = {
    {"Electrode library...", [](scenario::Program& p) { p.menu(40060); }, 1658},
    {"Workpiece library...", [](scenario::Program& p) { p.menu(40002); }, 1658},
    {"New data file...",
     [](scenario::Program& p) {
       p.answer_file(p.path("Work/new.i3d"));
       p.menu(6149);
     },
     // New makes the panes ready without clearing the first one; it draws nothing there until the
     // case has objects.
     6001, false},
    {"Open data file...",
     [](scenario::Program& p) {
       // A case without results goes on to "Edit data file...", whose reading refuses the "x" files.
       p.answer_file(p.path("Work/other.i3d"));
       p.answer_box(1);
       p.answer_box(1);
       p.menu(6150);
       EXPECT_EQ(p.app().paths.data_file, p.path("Work/other.i3d"));
     },
     0},
    {"Save data file as...",
     [](scenario::Program& p) {
       p.answer_file(p.path("Work/copy.i3d"));
       p.menu(40019);
       EXPECT_EQ(p.app().paths.data_file, p.path("Work/copy.i3d"));
     },
     0},
    {"Edit data file...",
     [](scenario::Program& p) {
       // The "x" files cannot be read: two boxes, and a new case in memory.
       p.answer_box(1);
       p.answer_box(1);
       p.menu(6013);
       ASSERT_EQ(p.boxes().size(), 2u);
       EXPECT_EQ(p.boxes()[1].title, "Open data file...");
     },
     0},
    {"Remesh...", [](scenario::Program& p) { p.menu(40054); }, 113},
    {"New batch file...",
     [](scenario::Program& p) {
       p.answer_file(p.path("Work/new.fil"));
       p.menu(6463);
     },
     1669},
    {"Open batch file...",
     [](scenario::Program& p) {
       p.answer_file(p.path("Work/runs.fil"));
       p.menu(6464);
     },
     1669},
};

// Whether what the main window shows holds the diagram of the current (its y-axis title).
bool curve_on_show(const shell::AppState& app) {
  const auto& panes = app.window.graphics_windows;
  for (const kit::Target& t :
       {kit::Target{}, kit::Target{kit::Target::pane, panes[0], 0}, kit::Target{kit::Target::pane, panes[1], 0}}) {
    if (t.kind == kit::Target::pane && t.id == 0) continue;
    if (const kit::TargetPicture* pic = kit::find_picture(t))
      for (const kit::Item2d& it : pic->items)
        if (it.kind == kit::ItemKind::text && it.text == "Current [kA]") return true;
  }
  return false;
}

TEST(CaseDialogsScenario, TheCaseDialogsCloseWithEveryRoadThatTakesTheMainWindow) {
  for (const CaseDialog& d : dialogs) {
    for (const Road& r : roads) {
      SCOPED_TRACE(std::string(d.name) + " / " + r.name);
      auto c = std::make_unique<FinishedCase>();
      scenario::Program& p = c->p;
      d.open(*c);
      if (::testing::Test::HasFatalFailure()) return;
      ASSERT_TRUE(p.shown(d.id));

      r.take(p);
      if (r.shown_after != 0) {
        ASSERT_TRUE(p.shown(r.shown_after));
      }
      EXPECT_EQ(p.unanswered(), 0);

      EXPECT_FALSE(p.shown(d.id));
      EXPECT_THROW(hl::click(d.id, d.closing_button), hl::ScriptError);
      EXPECT_EQ(p.app().program.pick_state, core::PickState::point_info);
      d.closed(p);

      // Repaints draw what took the window, never the case's curve.
      curve_drawings = 0;
      hl::expose();
      p.run();
      hl::resize(1000, 700);
      p.run();
      EXPECT_EQ(curve_drawings, 0);
      if (r.own_picture) {
        EXPECT_FALSE(curve_on_show(p.app()));
      }
    }
  }
}

// Commands that leave the case where it is close nothing: New, Open, Save as, New and Open batch file
// with their file choosers cancelled.
TEST(CaseDialogsScenario, ACancelledChoiceKeepsTheCurves) {
  for (int command : {6149, 6150, 6463, 6464, 40019}) {
    SCOPED_TRACE(command);
    FinishedCase c;
    c.p.answer_file(std::nullopt);
    c.p.menu(command);
    EXPECT_TRUE(c.p.shown(103));
    EXPECT_EQ(c.p.unanswered(), 0);
    c.p.click(103, 6350);  // the marker moves on the curve still on show
  }
}

// A case opened over one with results shows its own curves: the dialog comes back for the new case only.
TEST(CaseDialogsScenario, OpeningACaseWithResultsShowsItsOwnCurves) {
  FinishedCase c;
  scenario::Program& p = c.p;
  c.show_result();
  p.menu(6801);
  ASSERT_TRUE(p.shown(1677));
  fs::copy_file(p.folder() / "Work/weld.elc", p.folder() / "Work/other.elc");
  fs::copy_file(p.folder() / "Work/weld_1.tfc", p.folder() / "Work/other_1.tfc");
  p.answer_file(p.path("Work/other.i3d"));
  p.menu(6150);
  EXPECT_FALSE(p.shown(1677));
  EXPECT_TRUE(p.shown(103));
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + p.path("Work/other.i3d"));
  EXPECT_TRUE(curve_on_show(p.app()));
}

}  // namespace
