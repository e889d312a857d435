// Step 4 through the whole program, headless: a case of a sheet pair, two electrodes and a moving
// top tool is edited up to step 4, where its programme on the sample AC machine in cycles gets a
// second pulse and a second force step; a programme is added and another deleted; Next writes the
// programmes into the data file, and Back as well as a new Edit show step 4 as it was left.
#include <gtest/gtest.h>

#include <map>

#include "casefiles/casefiles.hpp"
#include "casefiles/input_file_reader.hpp"
#include "kit/gfx_types.hpp"
#include "kit/headless.hpp"
#include "kit/headless_gfx.hpp"
#include "model_case.hpp"
#include "scenario/program.hpp"
#include "formats/machine_database.hpp"
#include "wizard/interpolation.hpp"

namespace {

// The shared full case with programme 1 like programme 2: the AC machine, in cycles at 60 Hz.
void write_case(scenario::Program& p, const std::string& stem) {
  model_case::write(p, stem, [](core::CaseData& c) {
    c.programs.machine_number(1) = 2;
    c.programs.time_unit(1) = core::time_unit_cycles;
    c.programs.frequency(1) = 60.0f;
    c.programs.electrical_input(1) = core::electrical_input_current;
    c.pulses.pulse_end_time(1, 1) = 30.0f;  // its profile ends at 30 ms
  });
}

// What a field shows: the text of an edit, the caption of a label or group.
std::string shown_text(const scenario::Program& p, int id) {
  const kit::FieldModel& f = p.field(6051, id);
  return f.kind == kit::ControlKind::label || f.kind == kit::ControlKind::group ? f.caption : f.text;
}

// The texts of the fields that show the active programme.
std::map<int, std::string> step_4_fields(const scenario::Program& p) {
  std::map<int, std::string> f;
  for (int id : {6099, 6097, 6080, 6104, 6100, 6105, 6103, 6094, 6207, 6219, 6220, 6221,
                 6222, 6223, 6224, 6324, 6328, 6329, 6330, 6342, 6343, 6344, 6340, 6341})
    f[id] = shown_text(p, id);
  return f;
}

// The arrows of a spin field of step 4.
void spin(scenario::Program& p, int field, int delta) {
  kit::headless::step_spin(6051, field, delta);
  p.run();
}

std::vector<std::uint32_t> curve_colours(int field) {
  std::vector<std::uint32_t> colours;
  for (const kit::Item2d* i :
       kit::headless::items_of(kit::Target{kit::Target::picture, field, 6051}, kit::ItemKind::polyline))
    if (i->colour != 0) colours.push_back(i->colour);
  return colours;
}

TEST(WeldProgramsScenario, StepFourEditedSavedAndShownAgain) {
  scenario::Program p;
  p.start();
  write_case(p, "four");
  model_case::open_to_step(p, "four", 4);
  const core::CaseData& c = p.app().case_data;

  // Programme 1: the sample AC machine, in cycles at 60 Hz, one pulse of 30 ms and 40 ms cool,
  // tool 1 with one force step.
  EXPECT_EQ(p.text(6051, 6099), "2");
  EXPECT_EQ(p.field(6051, 6231).value, 2);
  EXPECT_EQ(p.field(6051, 6209).value, 1);
  EXPECT_EQ(shown_text(p, 6080), "cycles");
  EXPECT_EQ(p.text(6051, 6100), "4.20");  // (30 + 40) ms at 60 Hz
  EXPECT_EQ(shown_text(p, 6324), "Mechanical control (1 moving tool)");
  EXPECT_EQ(p.text(6051, 6328), "1");
  EXPECT_EQ(p.text(6051, 6344), "3.500");
  EXPECT_EQ(c.simulation.machine_kind, 1);
  EXPECT_EQ(curve_colours(6206), (std::vector<std::uint32_t>{191}));
  EXPECT_EQ(curve_colours(6205), (std::vector<std::uint32_t>{12517376}));

  // A second pulse, a copy of the first without cool time; the second pulse made active.
  p.enter(6051, 6094, "2", 6207);
  EXPECT_EQ(c.programs.pulse_count(1), 2);
  EXPECT_EQ(c.pulses.cool_time(1, 2), 0.0f);
  EXPECT_EQ(p.text(6051, 6100), "6.00");  // 70 + 30 ms
  p.enter(6051, 6207, "2", 6219);
  EXPECT_EQ(c.pulses.active_pulse, 2);
  EXPECT_EQ(curve_colours(6206), (std::vector<std::uint32_t>{191, 12517567, 191}));

  // A second force step rising by a fifth of the first.
  p.enter(6051, 6329, "2", 6330);
  EXPECT_EQ(c.programs.tool_control(1, 1, 1), 2);
  EXPECT_FLOAT_EQ(c.tool_steps.tool_steps(1, 1, 2, 4), 4.2f);
  EXPECT_EQ(curve_colours(6205), (std::vector<std::uint32_t>{16776960, 12517376}));  // step 1 highlighted

  // A programme added (a copy of programme 1), then programme 2 deleted: weld 2 follows to programme 1.
  p.click(6051, 6096);
  EXPECT_EQ(p.text(6051, 6099), "3");
  EXPECT_EQ(p.text(6051, 6097), "3");
  spin(p, 6097, -1);
  EXPECT_EQ(c.programs.active_program, 2);
  p.click(6051, 6066);
  EXPECT_EQ(c.programs.program_count, 2);
  EXPECT_EQ(c.welds.weld_program(2), 1);
  EXPECT_EQ(c.programs.pulse_count(2), 2);  // the copy
  EXPECT_EQ(p.boxes().size(), 0u);

  spin(p, 6097, -1);
  EXPECT_EQ(c.programs.active_program, 1);
  const std::map<int, std::string> shown = step_4_fields(p);
  EXPECT_EQ(shown.at(6094), "2");
  EXPECT_EQ(shown.at(6329), "2");

  // Next writes the programmes.
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666));
  core::CaseData read = c;  // the reader checks the object count against the case's
  read.programs = core::WeldProgramTable{};
  std::int32_t failure = 0;
  casefiles::read_input_file(p.path("Work/four.i3d"), read, 3000.0f, failure);
  ASSERT_EQ(failure, 0);
  EXPECT_EQ(read.programs.program_count, 2);
  for (int q = 1; q <= 2; ++q) {
    EXPECT_EQ(read.programs.machine_number(q), 2) << q;
    EXPECT_EQ(read.programs.time_unit(q), core::time_unit_cycles) << q;
    EXPECT_EQ(read.programs.pulse_count(q), 2) << q;
    EXPECT_EQ(read.programs.weld_time(q), 100.0f) << q;
    EXPECT_EQ(read.programs.tool_control(q, 1, 1), 2) << q;
    EXPECT_FLOAT_EQ(read.tool_steps.tool_steps(q, 1, 2, 4), 4.2f) << q;
    EXPECT_EQ(read.pulses.cool_time(q, 2), 0.0f) << q;
  }
  EXPECT_EQ(read.welds.weld_program(1), 1);
  EXPECT_EQ(read.welds.weld_program(2), 1);

  // Back shows step 4 as it was left; so does a new Edit of the case.
  p.click(1666, 6285);
  ASSERT_TRUE(p.shown(6051));
  EXPECT_EQ(step_4_fields(p), shown);
  p.click(6051, 6052);
  EXPECT_FALSE(p.shown(6051));
  model_case::open_to_step(p, "four", 4);
  EXPECT_EQ(step_4_fields(p), shown);
  EXPECT_EQ(p.unanswered(), 0);
}

// "Active program:" takes a typed number on leaving as its arrows take it: the same fields of step 4 and
// the same active programme, so that "Delete" deletes the programme shown; beyond the count it is refused
// with one box and nothing changes.
TEST(WeldProgramsScenario, ATypedProgramNumberIsTakenAsTheArrowsTakeIt) {
  scenario::Program p;
  p.start();
  write_case(p, "typed");
  model_case::open_to_step(p, "typed", 4);
  const core::CaseData& c = p.app().case_data;
  // A third programme, a copy of programme 1, given three pulses.
  p.click(6051, 6096);
  ASSERT_EQ(c.programs.program_count, 3);
  ASSERT_EQ(c.programs.active_program, 3);
  p.enter(6051, 6094, "3", 6207);
  ASSERT_EQ(c.programs.pulse_count(3), 3);
  const int first = c.programs.pulse_count(1), second_pulses = c.programs.pulse_count(2);
  spin(p, 6097, -1);
  const std::map<int, std::string> second = step_4_fields(p);
  spin(p, 6097, 1);
  ASSERT_EQ(step_4_fields(p).at(6094), "3");

  p.type(6051, 6097, "2");
  kit::headless::tab(6051);
  p.run();
  EXPECT_EQ(c.programs.active_program, 2);
  EXPECT_EQ(step_4_fields(p), second);

  // Beyond the count: one box, the programme shown stays.
  p.type(6051, 6097, "4");
  kit::headless::tab(6051);
  p.run();
  EXPECT_EQ(c.programs.active_program, 2);
  EXPECT_EQ(step_4_fields(p), second);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Value out of range");
  EXPECT_EQ(p.boxes()[0].text,
            "The value typed for \"Active program\" is out of range: enter a number from 1 to 3.\n"
            "The field keeps its previous value.");

  // 3 typed and "Delete" clicked at once: programme 3 (three pulses) is shown, then deleted.
  p.type(6051, 6097, "3");
  p.click(6051, 6066);
  EXPECT_EQ(c.programs.program_count, 2);
  EXPECT_EQ(c.programs.pulse_count(1), first);
  EXPECT_EQ(c.programs.pulse_count(2), second_pulses);
  EXPECT_EQ(p.boxes().size(), 1u);
}

// A new case on each kind of machine: the profile levels, the RMS value step 4 shows and the data file
// agree from the start, before anyone retypes the current.
TEST(WeldProgramsScenario, ANewCaseHasTheLevelsOfItsRmsValue) {
  formats::MachineRecord dc;
  dc.name = "DC machine";
  dc.type = 0;
  dc.angle_unit = 1;
  dc.first_values = {170.0, 1000.0, 600.0, 11.5, 30.0};
  dc.second_values = {50.0, 400.0, 3.0};
  dc.rows = {{4.0, 20.0}, {12.0, 60.0}};
  formats::MachineRecord ac = dc;
  ac.name = "AC machine";
  ac.type = 1;
  ac.rows = {{4.0, 40.0}, {12.0, 90.0}};  // 8 kA at 65 %
  formats::MachineRecord cd = dc;
  cd.name = "CD machine";
  cd.type = 2;
  formats::MachineDatabaseContent machines;
  machines.machines = {dc, ac, cd};

  for (int machine = 1; machine <= 3; ++machine) {
    SCOPED_TRACE(machine);
    scenario::Program p;
    p.start();
    ASSERT_TRUE(formats::write_machine_database(p.path("Machine.dbs"), machines));
    p.app().settings.preferences.machine = machine;
    const std::string name = "Work/new" + std::to_string(machine) + ".i3d";
    p.answer_file(p.path(name));
    p.menu(6149);
    ASSERT_TRUE(p.shown(6001));
    const core::CaseData& c = p.app().case_data;
    ASSERT_EQ(c.programs.machine_number(1), machine);
    const float angle = machine == 2 ? 65.0f : machine == 1 ? 100.0f : c.pulses.conduction_angle(1, 1);
    const float level = machine == 2 ? wizard::ac_peak(8.0f, angle) : 8.0f;
    auto levels_agree = [&](const core::CaseData& k) {
      EXPECT_EQ(k.pulses.rms_value(1, 1), 8.0f);
      EXPECT_FLOAT_EQ(k.pulses.conduction_angle(1, 1), angle);
      const float expected[] = {0.0f, level, level, 0.0f};
      for (int j = 1; j <= 4; ++j) EXPECT_FLOAT_EQ(k.pulses.pulse_profile(1, 2, j, 1), expected[j - 1]) << j;
    };
    levels_agree(c);

    // Up to step 4 (the empty model's Next buttons enabled as a first object and tool would).
    p.click(6001, 6012);
    kit::DialogRef{111}.set_field_state(1585, kit::fs_enabled);
    p.click(111, 1585);
    kit::DialogRef{120}.set_field_state(1636, kit::fs_enabled);
    p.answer_box(1);
    p.click(120, 1636);
    ASSERT_TRUE(p.shown(6051));
    EXPECT_EQ(p.text(6051, 6223), "8.000");
    levels_agree(c);
    EXPECT_EQ(c.simulation.machine_kind, machine == 2 ? 1 : 2);

    // Next saves what step 4 showed.
    p.click(6051, 6054);
    ASSERT_TRUE(p.shown(1666));
    core::CaseData read = c;
    std::int32_t failure = 0;
    casefiles::read_input_file(p.path(name), read, 3000.0f, failure);
    ASSERT_EQ(failure, 0);
    levels_agree(read);
  }
}

}  // namespace
