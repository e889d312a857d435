// The process-curve view in the whole program, headless: File > Open of a case with results opens it by
// itself; dialog 103 drives the curve (kind, tool, weld row, nugget, step and value range, the marker and
// the result pair); Close and "Show result" hand the marked step on; missing and damaged files show the
// note in the diagram and no message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "current_ramp.hpp"
#include "curves/process_csv_export.hpp"
#include "export_checks.hpp"
#include "formats/process_csv.hpp"
#include "formats/process_files.hpp"
#include "formats/result_step_file.hpp"
#include "gid_expectation.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "result_step_gen.hpp"
#include "scenario/program.hpp"

namespace {

namespace pf = formats::process_files;
namespace hl = kit::headless;

class ProcessCurvesScenario : public ::testing::Test {
 protected:
  scenario::Program p;
  core::ProcessCurveSet& set() { return p.app().process_curves; }

  void SetUp() override {
    p.start();
    std::filesystem::create_directories(p.folder() / "Work");
    p.write_file("Work/weld.i3d", "x");
    ASSERT_TRUE(pf::write_electrical(p.path("Work/weld.elc"), curve_fixtures::current_ramp()).ok());
    // Two tools, 100 steps each, weld 2 from step 51.
    for (int t = 1; t <= 2; ++t) {
      pf::ToolFile f;
      for (int k = 1; k <= 100; ++k) {
        pf::ToolRecord r;
        r.step = k;
        r.process_time = 0.001f * float(k);
        r.force = -1000.0f * float(t);
        r.velocity = -1.0f * float(t);
        r.time_increment = 0.001f;
        r.weld = k <= 50 ? 1 : 2;
        f.records.push_back(r);
      }
      ASSERT_TRUE(pf::write_tool(p.path("Work/weld_" + std::to_string(t) + ".tfc"), f).ok());
    }
    // Two welds, one interface, one further row; weld 1 with two nuggets.
    pf::WeldFile w;
    w.header.welds = 2;
    w.header.objects = 2;
    w.header.interfaces = 1;
    w.header.further = 1;
    w.header.rows.assign(6, 1);
    for (int k = 1; k <= 100; ++k) {
      pf::WeldStep s;
      s.step = k;
      s.time = 0.001f * float(k);
      s.current = 10000.0f;
      s.nugget_counts = {2, 1};
      for (int n = 0; n < 4; ++n)
        for (float v : {2000.0f, 1.0f, 1.0f, 1.0f, 2.0f}) s.nuggets.push_back(v);
      w.steps.push_back(s);
    }
    ASSERT_TRUE(pf::write_weld(p.path("Work/weld.wld"), w).ok());
    bench_gen::StepSpec spec;
    for (int n : {0, 60, 100})
      ASSERT_TRUE(formats::result_step_file::write(p.path("Work/weld_fem" + std::to_string(n) + ".r3d"),
                                                   bench_gen::make_result_step(spec))
                      .ok());
  }

  void open_case() {
    p.answer_file(p.path("Work/weld.i3d"));
    p.menu(6150);
  }
  void spin(int field, int delta) {
    hl::step_spin(103, field, delta);
    p.run();
  }
  const kit::TargetPicture* diagram() {
    return kit::find_picture(kit::Target{kit::Target::pane, p.app().window.graphics_windows[0], 0});
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    if (const auto* pic = diagram())
      for (const auto& it : pic->items)
        if (it.kind == kit::ItemKind::text) out.push_back(it.text);
    return out;
  }
  bool shows(const std::string& text) {
    const auto t = texts();
    return std::find(t.begin(), t.end(), text) != t.end();
  }
};

TEST_F(ProcessCurvesScenario, OpeningACaseShowsTheCurrentAndTheDialogDrivesTheCurve) {
  open_case();
  EXPECT_EQ(p.unanswered(), 0);
  EXPECT_TRUE(p.boxes().empty());
  // The queued view: current against time, the marker on the last point, the dialog beside.
  EXPECT_EQ(set().curve_kind, 5);
  EXPECT_EQ(set().x_axis, 1);
  EXPECT_TRUE(set().panel_on);
  EXPECT_EQ(set().point_count, 101);
  EXPECT_EQ(set().marker_index, 101);
  EXPECT_EQ(set().first_placement, 0);
  EXPECT_TRUE(p.shown(103));
  EXPECT_EQ(p.text(103, 1044), "100");
  EXPECT_EQ(p.field(103, 6352).state, kit::fs_enabled);  // step 100 has its step file
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + p.path("Work/weld.i3d"));
  for (int id : {6268, 6801, 40004, 40024, 40023, 6378, 6379, 6650, 6465, 6467, 6468, 6469})
    EXPECT_FALSE(p.menu_enabled(id)) << id;
  EXPECT_TRUE(shows("Current [kA]"));
  EXPECT_TRUE(shows("Time [ms]"));
  EXPECT_TRUE(shows("Weld: 2   Step: 100   Time: 100.00ms   Value: 6.000")) << ::testing::PrintToString(texts());
  EXPECT_EQ(p.app().result_step.node_count, 0);

  // Tool displacement of tool 2: the weld change drops the curve to 0 at step 50.
  p.select(103, 1054, 2);
  spin(1045, 1);
  EXPECT_EQ(set().tool, 2);
  EXPECT_TRUE(shows("Tool displacement [mm]"));
  ASSERT_EQ(set().point_count, 101);
  EXPECT_FLOAT_EQ(set().y[50], 0.0f);
  EXPECT_NEAR(set().y[49], -0.098f, 1e-5);
  EXPECT_EQ(p.field(103, 6404).state, kit::fs_disabled);

  // Current through the weld: the nugget "Total" becomes "A"; the weld spin skips 0.
  p.select(103, 1054, 8);
  EXPECT_EQ(set().nugget, 1);
  EXPECT_EQ(p.field(103, 6873).caption, "A");
  EXPECT_EQ(p.field(103, 6403).caption, "Interface:");
  EXPECT_FLOAT_EQ(set().y[5], 2.0f);
  spin(6404, -1);
  EXPECT_EQ(set().weld_row, -1);
  EXPECT_EQ(p.text(103, 6404), "-1");
  EXPECT_EQ(set().nugget, 0);  // a further row shows the total
  EXPECT_EQ(p.field(103, 6873).caption, "Total");
  spin(6404, 1);
  EXPECT_EQ(set().weld_row, 1);

  // Back to the current; the first step 50 keeps the marker on its step.
  p.select(103, 1054, 5);
  const float marked = set().marker_step;
  p.enter(103, 1042, "50", 1044);
  EXPECT_EQ(set().first_step, 50);
  EXPECT_EQ(set().origin_point, 0);
  EXPECT_EQ(set().marker_step, marked);
  EXPECT_EQ(set().point_count, 51);

  // The result pair: from step 55 ">" goes to step 60's file, "<" finds none before it in the range.
  hl::move_trackbar(103, 6351, 6);
  p.run();
  EXPECT_EQ(set().marker_step, 55.0f);
  EXPECT_EQ(p.field(103, 6352).state, kit::fs_disabled);
  p.click(103, 6354);
  EXPECT_EQ(set().marker_step, 60.0f);
  EXPECT_EQ(p.field(103, 6352).state, kit::fs_enabled);
  EXPECT_EQ(p.app().paths.result_file, p.path("Work/weld_fem60.r3d"));
  p.click(103, 6353);
  EXPECT_EQ(set().marker_step, 60.0f);

  // A fixed value range clips the curve at its top.
  p.click(103, 6228);
  EXPECT_EQ(set().automatic_range, 0);
  EXPECT_EQ(p.field(103, 6358).state, kit::fs_enabled);
  p.enter(103, 6358, "5.8", 6357);
  EXPECT_FLOAT_EQ(set().axis_box[3], 5.8f);
  double top = 0;
  for (const auto& it : diagram()->items)
    if (it.kind == kit::ItemKind::polyline && it.colour == kit::rgb(0, 0, 191))
      for (double y : it.y) top = std::max(top, y);
  EXPECT_FLOAT_EQ(static_cast<float>(top), 5.8f);

  // Close hands the marked step to "Continue from selected step".
  p.click(103, 1052);
  EXPECT_FALSE(p.shown(103));
  EXPECT_EQ(p.app().loop.selected_step, 60);
  EXPECT_EQ(kit::model::find_menu_node(40025)->text, "Continue from selected step (60)...");

  // Reopened from the menu: the full range again, the marker index as it was (now on step 10 of the
  // range from step 1, the origin counting as point 1); ">" and "Show result" load step 60.
  p.menu(40086);
  EXPECT_TRUE(p.shown(103));
  EXPECT_EQ(set().first_step, 1);
  EXPECT_EQ(set().marker_step, 10.0f);
  p.click(103, 6354);
  EXPECT_EQ(set().marker_step, 60.0f);
  p.click(103, 6352);
  EXPECT_FALSE(p.shown(103));
  EXPECT_EQ(p.app().paths.result_file, p.path("Work/weld_fem60.r3d"));
  EXPECT_GT(p.app().result_step.node_count, 0);
  EXPECT_TRUE(p.boxes().empty());

  // File > Export > "Results to GID": the pair beside the step, no message.
  p.menu(6650);
  EXPECT_TRUE(p.boxes().empty());
  const std::string mesh = p.read_file("Work/weld_fem60.post.msh");
  const std::string results = p.read_file("Work/weld_fem60.post.res");
  EXPECT_EQ(mesh.rfind(" # workpiece\r\n", 0), 0u);
  EXPECT_NE(results.find(" Result \"Applied Force\" \"Tavrel3\"     60 Vector OnNodes\r\n"), std::string::npos);
  // The independent checker reads the pair: the workpiece, both tools, every value the step's own.
  ASSERT_EQ(p.app().result_step.tool_count, 2);
  export_checks::write_gid_expectation(p.path("expected.txt"), gid_expectation::of(p.app().result_step, 60));
  const export_checks::CheckRun check = export_checks::run_check(
      "gid_check.py", {p.path("Work/weld_fem60.post.msh"), p.path("Work/weld_fem60.post.res"), p.path("expected.txt"),
                       "--vtu", (export_checks::output_folder() / "process_curves_scenario.vtu").string()});
  EXPECT_NE(check.verdict, export_checks::Verdict::failed) << check.why;
  // A mesh file that is a folder: one box naming it, and no result file written.
  std::filesystem::remove(p.folder() / "Work/weld_fem60.post.res");
  std::filesystem::remove(p.folder() / "Work/weld_fem60.post.msh");
  std::filesystem::create_directories(p.folder() / "Work/weld_fem60.post.msh");
  p.answer_box(1);
  p.menu(6650);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Results to GID");
  EXPECT_NE(p.boxes()[0].text.find("weld_fem60.post.msh"), std::string::npos);
  EXPECT_FALSE(p.exists("Work/weld_fem60.post.res"));
}

// The tool, weld and letter spins take a typed number on leaving as their arrows take it: the same curve,
// the same words and texts of the diagram; a weld of 0 is skipped as the arrows skip it.
TEST_F(ProcessCurvesScenario, TypedCurveSpinsAreTakenAsTheArrowsTakeThem) {
  open_case();
  struct Case {
    int kind, field;  // the curve kind chosen, the spin
    const char* start;
    int arrows;  // the arrows' steps from the start
    const char* typed;
  };
  const Case cases[] = {
      {2, 1045, "1", 1, "2"}, {10, 6872, "0", 1, "1"}, {8, 6404, "1", 1, "2"}, {8, 6404, "1", -1, "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " typed " + c.typed);
    p.select(103, 1054, c.kind);
    const std::string start = c.start;
    p.enter(103, c.field, start, 1044);
    ASSERT_EQ(p.text(103, c.field), start);
    spin(c.field, c.arrows);
    const core::ProcessCurveSet by_arrows = set();
    const std::vector<std::string> arrows_texts = texts();
    const std::string arrows_text = p.text(103, c.field);
    const std::string arrows_letter = p.field(103, 6873).caption;
    ASSERT_NE(arrows_text, start);
    p.enter(103, c.field, start, 1044);
    ASSERT_EQ(p.text(103, c.field), start);
    p.type(103, c.field, c.typed);
    hl::tab(103);
    p.run();
    EXPECT_EQ(p.text(103, c.field), arrows_text);
    EXPECT_EQ(set().tool, by_arrows.tool);
    EXPECT_EQ(set().weld_row, by_arrows.weld_row);
    EXPECT_EQ(set().nugget, by_arrows.nugget);
    EXPECT_EQ(set().y, by_arrows.y);
    EXPECT_EQ(texts(), arrows_texts);
    EXPECT_EQ(p.field(103, 6873).caption, arrows_letter);
  }
  EXPECT_TRUE(p.boxes().empty());
}

TEST_F(ProcessCurvesScenario, MissingAndDamagedFilesShowTheNote) {
  // A cut electrical file keeps its whole records.
  std::string elc = p.read_file("Work/weld.elc");
  elc.resize(elc.size() / 2 + 7);
  p.write_file("Work/weld.elc", elc);
  open_case();
  EXPECT_EQ(set().unavailable, 0);
  EXPECT_GT(set().point_count, 40);
  EXPECT_LT(set().point_count, 60);

  // Weld row 5 of 2.
  p.select(103, 1054, 10);
  spin(6404, 4);
  EXPECT_EQ(set().weld_row, 5);
  EXPECT_EQ(set().unavailable, 1);
  EXPECT_TRUE(shows("Process curve not available"));
  EXPECT_EQ(p.field(103, 6352).state, kit::fs_disabled);

  // No electrical file at all.
  std::filesystem::remove(p.folder() / "Work/weld.elc");
  p.select(103, 1054, 5);
  EXPECT_EQ(set().unavailable, 1);
  EXPECT_TRUE(shows("Process curve not available"));
  // The repaint draws the note into the diagram's pane.
  hl::expose();
  p.run();
  EXPECT_TRUE(shows("Process curve not available"));
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(p.unanswered(), 0);
}

// The note's box, at the largest width the backends give a text (its characters' share of the area),
// lies inside the diagram's pane for every curve kind, whatever diagram was drawn before it, at the
// default window size and at a small one.
TEST_F(ProcessCurvesScenario, TheNoteLiesInsideThePaneForEveryCurveKind) {
  const std::vector<std::string> process_files = {"Work/weld.elc", "Work/weld_1.tfc", "Work/weld_2.tfc",
                                                  "Work/weld.wld"};
  std::vector<std::string> kept;
  for (const std::string& f : process_files) kept.push_back(p.read_file(f));
  open_case();
  const auto note_inside = [&](const std::string& what) {
    SCOPED_TRACE(what);
    const kit::Target pane{kit::Target::pane, p.app().window.graphics_windows[0], 0};
    const kit::Size2 size = kit::target_size(pane);
    const kit::Item2d* note = nullptr;
    for (const auto& it : diagram()->items)
      if (it.kind == kit::ItemKind::text && it.text == "Process curve not available") note = &it;
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->just, kit::Justify::centre);
    const kit::PixelBox area = kit::area_pixels(note->area, size);
    const auto at = kit::user_to_pixel(*note, note->x[0], note->y[0], size);
    const double half_w = note->font.width * (area.x1 - area.x0) * double(note->text.size()) / 2;
    const double half_h = note->font.height * (area.y1 - area.y0) / 2;
    EXPECT_GE(at[0] - half_w, 0.0);
    EXPECT_LE(at[0] + half_w, double(size.w));
    EXPECT_GE(at[1] - half_h, 0.0);
    EXPECT_LE(at[1] + half_h, double(size.h));
  };
  for (int kind = 1; kind <= 14; ++kind) {
    const std::string what = "kind " + std::to_string(kind);
    // A diagram first (its axis box sets the plot's units), then the kind with no process files.
    for (std::size_t i = 0; i < process_files.size(); ++i) p.write_file(process_files[i], kept[i]);
    p.select(103, 1054, kind == 5 ? 4 : 5);
    ASSERT_EQ(set().unavailable, 0) << what;
    for (const std::string& f : process_files) std::filesystem::remove(p.folder() / f);
    p.select(103, 1054, kind);
    ASSERT_EQ(set().unavailable, 1) << what;
    note_inside(what);
    hl::resize(300, 200);
    p.run();
    note_inside(what + ", small window");
    hl::resize(1200, 800);
    p.run();
    note_inside(what + ", default window");
  }
  EXPECT_TRUE(p.boxes().empty());
}

TEST_F(ProcessCurvesScenario, AStrengthTestOpensAgainstElongation) {
  pf::StrengthTestFile f;
  for (int k = 0; k < 5; ++k) {
    pf::StrengthTestRecord r;
    r.step = 101 + k;
    r.time = 0.1f * float(k + 1);
    r.time_increment = 0.1f;
    r.last = {0.0f, 1.0f, 500.0f * float(k + 1)};
    f.records.push_back(r);
  }
  ASSERT_TRUE(pf::write_strength_test(p.path("Work/weld.wst"), f).ok());
  open_case();
  EXPECT_EQ(set().curve_kind, 14);
  EXPECT_EQ(set().x_axis, 3);
  EXPECT_EQ(set().first_step, 100);
  EXPECT_EQ(p.text(103, 1042), "100");
  EXPECT_EQ(p.field(103, 1053).items.size(), 3u);
  EXPECT_TRUE(shows("Elongation [mm]"));
  EXPECT_TRUE(shows("Load [kN]"));
  EXPECT_TRUE(shows("Step: 105   Time: 500.00ms"));
  EXPECT_TRUE(shows("Elongation: 0.500mm   Speed: 1.000mm/s   Load: 2.500kN"));
  // A hidden marker takes the legend away and greys the marker's controls.
  p.click(103, 6349);
  EXPECT_EQ(set().marker_index, -6);
  EXPECT_EQ(set().caption_axis, 0);
  EXPECT_EQ(p.field(103, 6352).state, kit::fs_disabled);
  EXPECT_FALSE(shows("Elongation: 0.500mm   Speed: 1.000mm/s   Load: 2.500kN"));
  // Leaving kind 14 falls back to time.
  p.select(103, 1054, 5);
  EXPECT_EQ(set().x_axis, 1);
  EXPECT_EQ(p.field(103, 1053).items.size(), 2u);
}

TEST_F(ProcessCurvesScenario, ExportOfTheProcessCurves) {
  open_case();
  // File > Export > "Process curves...": the chooser offers <case>.csv; the table of the case's files.
  p.answer_file(p.path("Work/out.csv"));
  p.menu(6479);
  ASSERT_EQ(p.choosers().size(), 2u);
  EXPECT_EQ(p.choosers()[1].title, "Export process curves...");
  const formats::process_csv::ProcessCsvContent t = curves::read_process_csv_tables(p.path("Work/weld.i3d"));
  std::string want;
  ASSERT_TRUE(formats::process_csv::encode(t, want).ok());
  EXPECT_EQ(t.rows, 100);
  EXPECT_EQ(p.read_file("Work/out.csv"), want);
  EXPECT_EQ(want.substr(0, 16), ",,,,,,,,,,,,Weld");
  EXPECT_TRUE(p.boxes().empty());
  // Read back by Python's csv module, numpy and pandas.
  export_checks::write_csv_expectation(p.path("expected.txt"), t);
  const export_checks::CheckRun check =
      export_checks::run_check("process_csv_check.py", {p.path("Work/out.csv"), p.path("expected.txt")});
  EXPECT_NE(check.verdict, export_checks::Verdict::failed) << check.why;

  // From dialog 103: a name in mixed case is refused; an existing file is kept on No.
  p.answer_file(p.path("Work/other.Csv"));
  p.answer_box(1);
  p.click(103, 6480);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "File type must be *.csv");
  EXPECT_EQ(p.boxes()[0].title, "Export process curves...");
  EXPECT_FALSE(p.exists("Work/other.Csv"));
  p.write_file("Work/kept.csv", "old");
  p.answer_file(p.path("Work/kept.csv"));
  p.answer_box(2);
  p.click(103, 6480);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, "The selected file already exists. Do you want to replace it?");
  EXPECT_EQ(p.read_file("Work/kept.csv"), "old");
  p.answer_file(p.path("Work/kept.csv"));
  p.answer_box(1);
  p.click(103, 6480);
  EXPECT_EQ(p.read_file("Work/kept.csv"), want);
  // A file that cannot be written: the box names it.
  std::filesystem::create_directories(p.folder() / "Work/folder.csv");
  p.answer_file(p.path("Work/folder.csv"));
  p.answer_box(1);
  p.answer_box(1);
  p.click(103, 6480);
  ASSERT_EQ(p.boxes().size(), 5u);
  EXPECT_EQ(p.boxes()[4].text,
            "The selected file is open. Cannot export process curves.\n" + p.path("Work/folder.csv"));
  EXPECT_EQ(p.unanswered(), 0);

  // A case whose tool file holds one step: nothing to export.
  p.write_file("Work/weld_1.tfc", " 4.00\r\n 0 -1000 -1 0 0.001 0 0 0.001 1 1\r\n");
  p.answer_box(1);
  p.menu(6479);
  ASSERT_EQ(p.boxes().size(), 6u);
  EXPECT_EQ(p.boxes()[5].text, "Process curves not available");
}

}  // namespace
