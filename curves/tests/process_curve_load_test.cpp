// The process-curve loader on small cases written by the process-file writers (and a few hand-made
// damaged texts): every kind's quantity, the step range and origin point, the marker and its result file,
// the weld-file selections and the unavailable states.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_folder.hpp"
#include "curves/process_curves.hpp"
#include "formats/process_files.hpp"

namespace {

namespace fs = std::filesystem;
namespace pf = formats::process_files;

using curves_test::CaseFolder;

pf::ToolRecord tool_record(int step, float time, float force, float velocity, float dt, int weld) {
  pf::ToolRecord r;
  r.step = step;
  r.process_time = time;
  r.force = force;
  r.velocity = velocity;
  r.time_increment = dt;
  r.weld = weld;
  return r;
}

// Tool 1: four steps of weld 1, then two of weld 2; velocity -10 mm/s, 0.01 s a step.
void put_tool(const CaseFolder& c, int tool = 1) {
  pf::ToolFile f;
  for (int k = 1; k <= 6; ++k)
    f.records.push_back(tool_record(k, 0.01f * float(k), -1000.0f * float(k), -10.0f, 0.01f, k <= 4 ? 1 : 2));
  const std::string number = std::to_string(tool);
  ASSERT_TRUE(pf::write_tool(c.file("_" + number + ".tfc"), f).ok());
}

// Electrical: steps 1..n, time 2 ms a step, current 8000 + 100 k A.
void put_electrical(const CaseFolder& c, int n) {
  pf::ElectricalFile f;
  for (int k = 1; k <= n; ++k) {
    pf::ElectricalRecord r;
    r.step = k;
    r.time = 0.002f * float(k);
    r.voltage = -0.5f;
    r.current = 8000.0f + 100.0f * float(k);
    r.resistance = 100.0f;
    r.power = 4000.0f;
    f.records.push_back(r);
  }
  ASSERT_TRUE(pf::write_electrical(c.file(".elc"), f).ok());
}

// Weld file: 2 welds, 2 objects, 1 interface, 1 further row (version 4); weld 1 has one nugget at step 1
// and two at steps 2 and 3; weld 2 none at step 1 then one.
void put_weld(const CaseFolder& c, double version = 4.0, int further = 1) {
  pf::WeldFile f;
  f.header.version = version;
  f.header.welds = 2;
  f.header.objects = 2;
  f.header.interfaces = 1;
  f.header.further = further;
  f.header.rows.assign(std::size_t(2 * (2 + further)), 1);
  const bool counts = version > 3.669;
  for (int k = 1; k <= 3; ++k) {
    pf::WeldStep s;
    s.step = k;
    s.time = 0.01f * float(k);
    s.current = 10000.0f;
    // current, area, volume in object 1, in object 2, nugget volume
    auto line = [&](float cur, float area) {
      for (float v : {cur, area, 1.0f, 2.0f, 3.0f}) s.nuggets.push_back(v);
    };
    const int n1 = counts ? (k == 1 ? 1 : 2) : 1;
    const int n2 = counts ? (k == 1 ? 0 : 1) : 1;
    s.nugget_counts = {n1, n2};
    for (int j = 0; j < n1; ++j) line(4000.0f, 10.0f * float(k));
    for (int j = 0; j < n2; ++j) line(2000.0f, 5.0f);
    for (int j = 0; j < further; ++j) line(500.0f, 1.0f);
    f.steps.push_back(s);
  }
  ASSERT_TRUE(pf::write_weld(c.file(".wld"), f).ok());
}

// Strength test from step `first`: speed 2 mm/s, 0.5 s a step, load 1000 k N.
void put_strength(const CaseFolder& c, int first, int n) {
  pf::StrengthTestFile f;
  f.header.intermediate_lines = 1;
  for (int k = 0; k < n; ++k) {
    pf::StrengthTestRecord r;
    r.step = first + k;
    r.time = 0.5f * float(k + 1);
    r.time_increment = 0.5f;
    r.middle.assign(6, 1.0f);
    r.last = {0.0f, 2.0f, 1000.0f * float(k + 1)};
    f.records.push_back(r);
  }
  ASSERT_TRUE(pf::write_strength_test(c.file(".wst"), f).ok());
}

core::ProcessCurveSet curve(int kind, int axis = core::curve_axis_time) {
  core::ProcessCurveSet s;
  s.curve_kind = kind;
  s.x_axis = axis;
  s.automatic_range = 1;
  return s;
}

std::vector<float> ys(const core::ProcessCurveSet& s) { return {s.y.begin(), s.y.begin() + s.point_count}; }
std::vector<float> xs(const core::ProcessCurveSet& s) { return {s.x.begin(), s.x.begin() + s.point_count}; }

TEST(ProcessCurveLoad, ToolCurvesFromTheOriginWithTheWeldChange) {
  CaseFolder c;
  put_tool(c);
  put_tool(c, 2);
  core::ProcessCurveSet s = curve(2);
  curves::load_process_curve(s, c.data_file());
  ASSERT_EQ(s.unavailable, 0);
  ASSERT_EQ(s.point_count, 7);
  // 0.1 mm a step; weld 2 starts again from 0 and the last point of weld 1 drops to 0.
  const std::vector<float> want{0.0f, -0.1f, -0.2f, -0.3f, 0.0f, -0.1f, -0.2f};
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(s.y[std::size_t(i)], want[std::size_t(i)], 1e-5) << i;
  EXPECT_FLOAT_EQ(s.x[1], 10.0f);  // ms
  EXPECT_EQ(s.y_title, "Tool displacement [mm]");
  EXPECT_EQ(s.x_title, "Time [ms]");

  // Force in kN, velocity as stored, against the step number, from tool 2.
  s = curve(1, core::curve_axis_step);
  s.tool = 2;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(xs(s), (std::vector<float>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_FLOAT_EQ(s.y[6], -6.0f);
  s = curve(3);
  s.absolute_values = 1;
  curves::load_process_curve(s, c.data_file());
  EXPECT_FLOAT_EQ(s.y[3], 10.0f);

  // A first step of 5: no origin point; the sums still run over the steps before.
  s = curve(2);
  s.first_step = 5;
  s.origin_point = 0;
  curves::load_process_curve(s, c.data_file());
  ASSERT_EQ(s.point_count, 2);
  EXPECT_NEAR(s.y[0], -0.1f, 1e-5);

  // Without the first tool file no tool curve is made, whichever tool is chosen.
  fs::remove(c.file("_1.tfc"));
  s = curve(1);
  s.tool = 2;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.unavailable, 1);
  EXPECT_EQ(s.point_count, 0);
}

TEST(ProcessCurveLoad, ElectricalCurvesLeadAtStepOne) {
  CaseFolder c;
  put_electrical(c, 5);
  core::ProcessCurveSet s = curve(5);
  curves::load_process_curve(s, c.data_file());
  ASSERT_EQ(s.point_count, 6);  // the origin, then steps 1..5 (step 1 takes the leading point's place)
  EXPECT_FLOAT_EQ(s.y[0], 0.0f);
  EXPECT_FLOAT_EQ(s.y[1], 8.1f);
  EXPECT_FLOAT_EQ(s.x[1], 2.0f);
  EXPECT_EQ(s.y_title, "Current [kA]");
  // Kinds 4, 6, 7 in their units, absolute values before the conversion.
  for (auto [kind, want] : std::vector<std::pair<int, float>>{{4, 0.5f}, {6, 100.0f}, {7, 4.0f}}) {
    s = curve(kind);
    s.absolute_values = 1;
    curves::load_process_curve(s, c.data_file());
    EXPECT_FLOAT_EQ(s.y[3], want) << kind;
  }
}

// A record whose step repeats replaces the last point; the leading point's time is 2 t(3) - t(4) in the
// legend, while its x on the time axis stays 0.
TEST(ProcessCurveLoad, LeadingPointAndRepeatedSteps) {
  CaseFolder c;
  c.put(".elc", " 0.001 1 1000 1 1 2\r\n 0.003 1 2000 1 1 3\r\n 0.004 1 3000 1 1 4\r\n 0.005 1 4000 1 1 4\r\n");
  core::ProcessCurveSet s = curve(5);
  s.marker_index = 2;
  curves::load_process_curve(s, c.data_file());
  ASSERT_EQ(s.point_count, 5);  // origin, leading point, steps 2, 3, 4 (4 twice)
  EXPECT_EQ(ys(s), (std::vector<float>{0.0f, 0.0f, 1.0f, 2.0f, 4.0f}));
  EXPECT_FLOAT_EQ(s.marker_time, 2 * 1.0f - 3.0f);
  EXPECT_FLOAT_EQ(s.x[1], 0.0f);
  EXPECT_EQ(s.marker_step, 1.0f);
  EXPECT_EQ(curves::marker_legend(s)[1], "Step: 1   Time: -1.00ms   Value: 0.000");

  // A record cut short ends the curve; the records before it stay.
  c.put(".elc", " 0.001 1 1000 1 1 2\r\n 0.003 1 2000 1 1 3\r\n 0.004 1 30");
  s = curve(5);
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.point_count, 4);
  // A missing file: unavailable, no points, no marker.
  fs::remove(c.file(".elc"));
  s = curve(6);
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.unavailable, 1);
  EXPECT_EQ(s.caption_axis, 0);
}

TEST(ProcessCurveLoad, WeldFileSelections) {
  CaseFolder c;
  put_weld(c);
  struct Case {
    const char* what;
    int kind, row, index, nugget;
    int unavailable;
    float last;  // y of the last point
  };
  for (const Case& k : std::vector<Case>{
           {"current of weld 1, total", 8, 1, 1, 0, 0, 8.0f},
           {"current of nugget B", 8, 1, 1, 2, 0, 4.0f},
           {"nugget C never seen", 8, 1, 1, 3, 1, 0},
           {"share of the welding current", 9, 1, 1, 0, 0, 80.0f},
           {"share of weld 2", 9, 2, 1, 0, 0, 20.0f},
           {"melted volume", 10, 1, 1, 0, 0, 6.0f},
           {"volume in object 2", 11, 1, 2, 0, 0, 4.0f},
           {"object 3 of 2", 11, 1, 3, 0, 1, 0},
           {"area at interface 1", 12, 1, 1, 0, 0, 60.0f},
           {"interface 2 of 1", 12, 1, 2, 0, 1, 0},
           {"mean diameter", 13, 1, 1, 1, 0, std::sqrt(4.0f * 30.0f / 3.1415925f)},
           {"the further row", 10, -1, 1, 0, 0, 3.0f},
           {"no second further row", 10, -2, 1, 0, 1, 0},
           {"weld row 5 of 2", 10, 5, 1, 0, 1, 0},
           {"weld row 0", 10, 0, 1, 0, 1, 0},
       }) {
    SCOPED_TRACE(k.what);
    core::ProcessCurveSet s = curve(k.kind);
    s.weld_row = k.row;
    s.interface_or_object = k.index;
    s.nugget = k.nugget;
    curves::load_process_curve(s, c.data_file());
    ASSERT_EQ(s.unavailable, k.unavailable);
    if (k.unavailable == 0) {
      ASSERT_EQ(s.point_count, 4);
      EXPECT_NEAR(s.y[3], k.last, 1e-4);
    }
  }
  // Weld 2 has no nugget at step 1: its summed quantities are 0 there.
  core::ProcessCurveSet s = curve(10);
  s.weld_row = 2;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(ys(s), (std::vector<float>{0.0f, 0.0f, 3.0f, 3.0f}));

  // A further row forces "Total".
  s = curve(8);
  s.weld_row = -1;
  s.nugget = 1;
  const curves::LoadEffects e = curves::load_process_curve(s, c.data_file());
  EXPECT_TRUE(e.nugget_forced);
  EXPECT_EQ(s.nugget, 0);
  EXPECT_NEAR(s.y[3], 0.5f, 1e-6);
}

TEST(ProcessCurveLoad, WeldFileVersions) {
  {
    // 3.1: three counts, no further rows; weld row -1 is unavailable.
    CaseFolder c;
    put_weld(c, 3.1, 0);
    core::ProcessCurveSet s = curve(10);
    s.weld_row = -1;
    curves::load_process_curve(s, c.data_file());
    EXPECT_EQ(s.unavailable, 1);
  }
  {
    // 3.5: four counts but no nugget-count lines; the first further row, the nugget forced to "Total".
    CaseFolder c;
    put_weld(c, 3.5, 1);
    core::ProcessCurveSet s = curve(12);
    s.weld_row = -1;
    s.nugget = 2;
    const curves::LoadEffects e = curves::load_process_curve(s, c.data_file());
    ASSERT_EQ(s.unavailable, 0);
    EXPECT_TRUE(e.nugget_forced);
    EXPECT_FLOAT_EQ(s.y[3], 1.0f);
  }
  {
    // An unreadable header is no curve.
    CaseFolder c;
    c.put(".wld", " 4.00\r\n 1 x 1 0\r\n");
    core::ProcessCurveSet s = curve(10);
    curves::load_process_curve(s, c.data_file());
    EXPECT_EQ(s.unavailable, 1);
  }
}

TEST(ProcessCurveLoad, StrengthTestStartsOneStepEarly) {
  CaseFolder c;
  put_strength(c, 251, 3);
  core::ProcessCurveSet s = curve(14, core::curve_axis_elongation);
  const curves::LoadEffects e = curves::load_process_curve(s, c.data_file());
  ASSERT_EQ(s.point_count, 4);
  EXPECT_TRUE(e.first_step_changed);
  EXPECT_EQ(s.first_step, 250);
  EXPECT_EQ(xs(s), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));  // elongation: 0.5 s x 2 mm/s a step
  EXPECT_EQ(ys(s), (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(s.x_title, "Elongation [mm]");
  EXPECT_EQ(s.y_title, "Load [kN]");
  s.marker_index = 1;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_step, 250.0f);
  EXPECT_FLOAT_EQ(s.marker_time, 0.0f);  // 2 x 500 - 1000 ms
  s.marker_index = 3;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(curves::marker_legend(s)[0], "Step: 252   Time: 1000.00ms");
  EXPECT_EQ(curves::marker_legend(s)[1], "Elongation: 2.000mm   Speed: 2.000mm/s   Load: 2.000kN");

  // A record of step 0 becomes the first point.
  c.put(".wst", " 4.00\r\n 0\r\n 0 0 0.5\r\n 0 2 10\r\n 1 0.5 0.5\r\n 0 2 20\r\n");
  s = curve(14, core::curve_axis_step);
  s.first_step = 0;  // as a strength test whose first record is step 1 leaves it
  curves::load_process_curve(s, c.data_file());
  ASSERT_EQ(s.point_count, 2);
  EXPECT_EQ(ys(s), (std::vector<float>{0.01f, 0.02f}));
}

TEST(ProcessCurveLoad, MarkerPlacementAndStepRange) {
  CaseFolder c;
  put_electrical(c, 3);
  // First placement on opening: the last point, the last step follows the data.
  core::ProcessCurveSet s = curve(5);
  s.first_placement = 1;
  s.call_mode = 1;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_index, 4);
  EXPECT_EQ(s.last_step, 3);
  s.call_mode = -1;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_index, -4);
  EXPECT_EQ(s.caption_axis, 0);

  // A last step of 2147483647 on a three-step file: the points are the steps there are.
  s = curve(5);
  s.last_step = 2147483647;
  s.marker_index = 2147483647;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.point_count, 4);
  EXPECT_EQ(s.marker_index, 4);
  EXPECT_EQ(s.last_step, 3);
  EXPECT_LE(s.x.size(), 5u);

  // Absolute values with a fixed range: call mode 4 recomputes it once, mode 0 keeps it.
  s = curve(4);
  s.automatic_range = 0;
  s.value_min = -7.0f;
  s.value_max = 7.0f;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.axis_box[1], -7.0f);
  s.absolute_values = 1;
  s.call_mode = 4;
  curves::load_process_curve(s, c.data_file());
  EXPECT_FLOAT_EQ(s.value_min, 0.0f);
  EXPECT_FLOAT_EQ(s.value_max, 0.525f);
  EXPECT_FLOAT_EQ(s.axis_box[3], 0.525f);
}

TEST(ProcessCurveLoad, ResultFilesOfTheMarkedStep) {
  CaseFolder c;
  put_electrical(c, 6);
  for (const char* name : {"_fem0.r3d", "_fem2.neu", "_fem4.r3d", "_fem04.r3d", "_fem5.R3D"}) c.put(name, "");
  core::ProcessCurveSet s = curve(5);
  // Marker on step 3 (point 4): no result file there.
  s.marker_index = 4;
  curves::LoadEffects e = curves::load_process_curve(s, c.data_file());
  EXPECT_FALSE(e.show_result);
  // ">" of the result pair: step 4's binary file.
  s.call_mode = 3;
  e = curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_index, 5);
  EXPECT_TRUE(e.show_result);
  EXPECT_EQ(s.file_kind, 2);
  EXPECT_EQ(s.result_path, c.file("_fem4.r3d"));
  // Again: nothing later (step 5's file has another name on this system, "_fem04" is not step 4).
  e = curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_index, 5);
  // "<": step 2's neutral file, then the initial step at the origin.
  s.call_mode = 2;
  e = curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_index, 3);
  EXPECT_EQ(s.file_kind, 1);
  EXPECT_EQ(s.result_path, c.file("_fem2.neu"));
  e = curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_index, 1);
  EXPECT_EQ(s.result_path, c.file("_fem0.r3d"));
  e = curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.marker_index, 1);
}

TEST(ProcessCurveLoad, WeldAtTheMarkerAndLegend) {
  CaseFolder c;
  put_tool(c);
  core::ProcessCurveSet s = curve(1);
  s.marker_index = 6;  // step 5, weld 2
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.weld_at_marker, 2);
  EXPECT_EQ(curves::marker_legend(s)[1], "Weld: 2   Step: 5   Time: 50.00ms   Value: -5.000");
  // A version 2.5 tool file has no welds.
  c.put("_1.tfc", " 2.50\r\n 0 -1000 -10 0 0.01 0 0 0.01 1\r\n");
  s = curve(1);
  s.marker_index = 2;
  curves::load_process_curve(s, c.data_file());
  EXPECT_EQ(s.weld_at_marker, 0);
  EXPECT_EQ(s.point_count, 2);
  // Legend numbers that do not fit their fields show the field's asterisks.
  s.marker_value = 1e9f;
  EXPECT_EQ(curves::marker_legend(s)[1], "Step: 1   Time: 10.00ms   Value: **********");
}

TEST(ProcessCurveLoad, NamesOfTheCase) {
  EXPECT_EQ(curves::case_stem("a/b.c/weld.i3d"), "a/b.c/weld");
  EXPECT_EQ(curves::case_stem("noext"), "");
  EXPECT_EQ(curves::case_stem(".i3d"), "");
  EXPECT_EQ(curves::tool_file_name("w", 3), "w_3.tfc");
  EXPECT_EQ(curves::step_file_name("w", 12, false), "w_fem12.r3d");
  core::ProcessCurveSet s = curve(15);
  curves::load_process_curve(s, "none/weld.i3d");
  EXPECT_EQ(s.unavailable, 1);
}

}  // namespace
