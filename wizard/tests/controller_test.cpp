// The controller's forwarding of the step 2 and step 3 events to the model editor, the counts of
// the step dialogs, and the dialog exchange's reading of a data file (the programmes brought in line
// with the machine table and the preferred frequency).
#include <gtest/gtest.h>

#include "kit/headless.hpp"
#include "wizard_harness.hpp"

namespace {

using wizard_test::EditorCall;
using wizard_test::Harness;

TEST(Controller, ObjectAndToolEventsGoToTheEditor) {
  Harness w("kalven_wizard_forward");
  kit::DialogRef{111}.show(15, 70);
  kit::DialogRef{120}.show(15, 70);
  // Action 3: dialog 111 read back for the object that was active, the operation, then filled.
  kit::select_dialog(1661);
  w.act(3, 12);
  EXPECT_EQ(w.editor.calls, (std::vector<EditorCall>{{2, 111, 0}, {12, 111, 0}, {1, 111, 0}}));
  // Action 5: dialog 120 stored for the active tool, then the operation; the refresh is its own.
  w.editor.calls.clear();
  kit::select_dialog(120);
  w.act(5, 25);
  EXPECT_EQ(w.editor.calls, (std::vector<EditorCall>{{16, 120, 0}, {25, 120, 0}}));
  // Action 34 only marks the model changed.
  w.editor.calls.clear();
  w.act(34);
  EXPECT_EQ(w.case_data.model_changed, 1);
  EXPECT_TRUE(w.editor.calls.empty());
}

TEST(Controller, CountsComeFromTheCase) {
  Harness w("kalven_wizard_counts");
  core::CaseData& c = w.case_data;
  c.objects.case_object_count = 4;
  c.tool_count = 2;
  c.connections.existing_connection_count = 3;
  c.connections.tool_connection_count = 5;
  c.programs.program_count = 1;
  c.programs.pulse_count(1) = 6;
  c.programs.tool_control(1, 2, core::tool_control_step_count) = 7;
  w.state.active_tool = 2;
  c.welds.weld_count = 1;
  c.welds.movement_count(1) = 8;
  const std::vector<std::pair<int, int>> counts = {{1356, 4}, {1595, 2}, {6574, 3}, {6099, 1}, {6318, 1},  {6094, 6},
                                                   {6329, 7}, {6292, 1}, {6298, 8}, {6445, 5}, {1342, -1}, {0, -1}};
  for (const auto& [field, n] : counts) EXPECT_EQ(wizard::case_count(c, w.state, field), n) << field;
  // An active tool outside the table counts no steps.
  w.state.active_tool = 10;
  EXPECT_EQ(wizard::case_count(c, w.state, 6329), 0);
}

TEST(Controller, ReadingADataFileAlignsTheProgrammes) {
  Harness w("kalven_wizard_read");
  w.preferences.frequency = 60.0f;
  core::WeldProgramTable& p = w.case_data.programs;
  const std::vector<std::pair<float, float>> frequencies = {{0.5f, 60.0f}, {0.0f, 60.0f}, {1.0f, 1.0f}};
  for (const auto& [written, read] : frequencies) {
    SCOPED_TRACE(written);
    p.frequency(1) = written;
    p.machine_number(1) = 5;  // the machine table holds 2
    ASSERT_EQ(w.exchange(6051, wizard::dialog_write_data_file), 0);
    p.frequency(1) = 77.0f;
    EXPECT_EQ(w.exchange(6001, wizard::dialog_read_data_file), 0);
    EXPECT_EQ(p.frequency(1), read);
    EXPECT_EQ(p.machine_number(1), 1);
  }
  // A valid machine stays.
  p.machine_number(1) = 2;
  ASSERT_EQ(w.exchange(1666, wizard::dialog_write_data_file), 0);
  EXPECT_EQ(w.exchange(6112, wizard::dialog_read_data_file), 0);
  EXPECT_EQ(p.machine_number(1), 2);

  // A damaged file: status 1, the case as it was.
  { std::ofstream(w.path("weld.i3d"), std::ios::binary) << "  4.00\r\n   x\r\n"; }
  const core::CaseData before = w.case_data;
  EXPECT_EQ(w.exchange(6001, wizard::dialog_read_data_file), 1);
  EXPECT_EQ(w.state.exchange_status, 1);
  EXPECT_EQ(w.case_data, before);
}

}  // namespace
