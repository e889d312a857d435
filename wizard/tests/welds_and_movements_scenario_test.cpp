// Step 5 through the whole program, headless: a case of an electrode, an interface and a workpiece
// with two tools and two welds (the second with two movements) is edited up to step 5. Weld 1 gets a
// movement of the electrode, weld 2 then lists the electrode where that movement left it; a weld is
// added and weld 1 deleted; Next writes the welds into the data file and Back shows them again.
#include <gtest/gtest.h>

#include "casefiles/casefiles.hpp"
#include "casefiles/input_file_reader.hpp"
#include "kit/headless.hpp"
#include "model_case.hpp"
#include "scenario/program.hpp"
#include "wizard/welds_and_movements.hpp"

namespace {

using Items = std::vector<std::string>;

void spin(scenario::Program& p, int field, int delta) {
  kit::headless::step_spin(1666, field, delta);
  p.run();
}

TEST(WeldsAndMovementsScenario, StepFiveEditedSavedAndShownAgain) {
  scenario::Program p;
  p.start();
  model_case::write(p, "five");
  model_case::open_to_step(p, "five", 5);
  if (testing::Test::HasFatalFailure()) return;
  const core::CaseData& c = p.app().case_data;
  const core::OneBased<float, 2>& boxes = p.app().model_edit_words.symmetric_object_boxes;
  ASSERT_TRUE(boxes.exists());
  ASSERT_GE(boxes.extent(2), 3);

  // Weld 1 has no movement: the movement fields are closed. The interface is not listed.
  EXPECT_EQ(p.text(1666, 6292), "2");
  EXPECT_EQ(p.text(1666, 6293), "1");
  EXPECT_EQ(p.field(1666, 6318).caption, "(2 available)");
  EXPECT_EQ(p.text(1666, 6298), "0");
  EXPECT_EQ(p.field(1666, 6312).state, kit::fs_disabled);
  EXPECT_EQ(p.field(1666, 6047).state, kit::fs_enabled);
  EXPECT_EQ(p.field(1666, 6485).state, kit::fs_disabled);
  EXPECT_EQ(p.field(1666, 6312).items, Items{wizard::movement_list_label(1, boxes(7, 1), boxes(8, 1))});
  EXPECT_EQ(p.field(1666, 6311).items, Items{wizard::movement_list_label(2, boxes(7, 2), boxes(8, 2))});
  EXPECT_EQ(p.field(1666, 6313).items, (Items{"1", "2"}));

  // A movement for weld 1 after the hold time: the electrode, 1.5 mm in x.
  p.click(1666, 6286);
  ASSERT_EQ(c.welds.movement_count(1), 1);
  EXPECT_EQ(c.movements.movement_time(1, 1),
            c.programs.squeeze_time(1) + c.programs.weld_time(1) + c.programs.hold_time(1));
  EXPECT_EQ(p.field(1666, 6283).value, 1);
  EXPECT_EQ(p.field(1666, 6314).state, kit::fs_disabled);
  kit::headless::set_flags(1666, 6312, {1});
  p.run();
  EXPECT_EQ(c.movements.moved_object_flags(1, 1, 1), 1);
  p.enter(1666, 6315, "1.5", 6316);

  // Weld 2: the electrode listed where weld 1 left it; its first movement moves the electrode
  // and tool 1 down, its second takes place after the hold time about object 2.
  spin(p, 6293, 1);
  ASSERT_EQ(c.welds.active_weld, 2);
  EXPECT_EQ(c.movements.movement_parameters(1, 1, 1), 1.5f);
  EXPECT_EQ(p.field(1666, 6312).items, Items{wizard::movement_list_label(1, boxes(7, 1) + 1.5f, boxes(8, 1))});
  EXPECT_EQ(p.field(1666, 6312).flags, std::vector<int>{1});
  EXPECT_EQ(p.field(1666, 6313).flags, (std::vector<int>{1, 0}));
  EXPECT_EQ(p.text(1666, 6298), "2");
  EXPECT_EQ(p.text(1666, 6317), "-1.5000");
  EXPECT_EQ(p.field(1666, 6485).value, 1);
  EXPECT_EQ(p.field(1666, 6485).state, kit::fs_enabled);
  spin(p, 6299, 1);
  EXPECT_EQ(c.movements.active_movement, 2);
  EXPECT_EQ(p.text(1666, 6734), "2");
  EXPECT_EQ(p.field(1666, 6738).value, 1);
  EXPECT_EQ(p.field(1666, 6849).state, kit::fs_enabled);
  EXPECT_EQ(p.field(1666, 6283).value, 1);
  EXPECT_EQ(p.text(1666, 6636), "90.0000");

  // A copy of weld 2 added, then weld 1 deleted: the former weld 2 is weld 1, its room flag gone.
  p.click(1666, 6041);
  ASSERT_EQ(c.welds.weld_count, 3);
  EXPECT_EQ(c.welds.active_weld, 2);
  spin(p, 6293, -1);
  ASSERT_EQ(c.welds.active_weld, 1);
  p.click(1666, 6047);
  ASSERT_EQ(c.welds.weld_count, 2);
  EXPECT_EQ(c.welds.active_weld, 1);
  EXPECT_EQ(c.welds.room_temperature_start(1), 0);
  EXPECT_EQ(c.welds.room_temperature_start(2), 1);
  EXPECT_EQ(c.welds.max_movements, 2);
  EXPECT_EQ(p.text(1666, 6293), "1");
  EXPECT_EQ(p.text(1666, 6298), "2");

  // Next writes the welds.
  p.click(1666, 6282);
  ASSERT_TRUE(p.shown(6112));
  core::CaseData read = c;
  read.welds = core::WeldSequence{};
  read.movements = core::MovementTable{};
  std::int32_t failure = 0;
  casefiles::read_input_file(p.path("Work/five.i3d"), read, 3000.0f, failure);
  ASSERT_EQ(failure, 0);
  EXPECT_EQ(read.welds.weld_count, 2);
  EXPECT_EQ(read.welds.weld_program(1), 2);
  EXPECT_EQ(read.welds.room_temperature_start(1), 0);
  EXPECT_EQ(read.welds.room_temperature_start(2), 1);
  for (int w = 1; w <= 2; ++w) {
    EXPECT_EQ(read.welds.movement_count(w), 2) << w;
    EXPECT_EQ(read.movements.movement_parameters(w, 1, 3), -1.5f) << w;
    EXPECT_EQ(read.movements.movement_parameters(w, 2, 10), -2.0f) << w;
    EXPECT_EQ(read.movements.moved_object_flags(w, 1, 4), 1) << w;  // tool 1
    EXPECT_EQ(read.movements.moved_object_flags(w, 2, 6), 1) << w;
  }

  // Back shows step 5 as it was left: the active movement stayed at weld 1's former one.
  p.click(6112, 6114);
  ASSERT_TRUE(p.shown(1666));
  EXPECT_EQ(p.text(1666, 6292), "2");
  EXPECT_EQ(p.text(1666, 6293), "1");
  EXPECT_EQ(p.text(1666, 6299), "1");
  EXPECT_EQ(p.text(1666, 6317), "-1.5000");
  EXPECT_EQ(p.field(1666, 6313).flags, (std::vector<int>{1, 0}));
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
