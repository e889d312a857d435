// Step 1 and the checks of its "Next >": the dialog's fill and read-back, the missing-material
// message and the defaults put in, case files that cannot be written, and saves that fail on the
// way (the step and the case stay).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kit/headless.hpp"
#include "sysio/atomic_file.hpp"
#include "wizard_harness.hpp"

namespace {

using wizard_test::Harness;
using wizard_test::shown_dialogs;
namespace h = kit::headless;

const kit::DialogRef step1{6001};

TEST(StepOne, FillAndReadBack) {
  Harness w("kalven_wizard_step1");
  // The defaults of the exchange's part leave the fields as they are; the fill shows them.
  step1.put_string(6005, "typed before");
  w.case_data.header.problem_name = "old";
  w.exchange(6001, wizard::dialog_case_defaults);
  EXPECT_EQ(step1.get_string(6005), "typed before");
  EXPECT_EQ(w.case_data.header.problem_name, "Problem_ID_name");
  w.exchange(6001, wizard::dialog_fill);
  EXPECT_EQ(step1.get_string(6004), w.path("weld.i3d"));
  EXPECT_EQ(step1.get_string(6005), "Problem_ID_name");
  EXPECT_EQ(step1.get_string(6006), "Note/Description");
  EXPECT_EQ(step1.get_radio(6600), 1);

  // Leading blanks are not kept; a blank note is an empty field; each type of simulation.
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    step1.put_string(6005, "  Cross tension");
    step1.put_string(6006, "   ");
    step1.put_radio_index(6600, type);
    w.exchange(6001, wizard::dialog_read_back);
    EXPECT_EQ(w.case_data.header.problem_name, "Cross tension");
    EXPECT_EQ(w.case_data.header.note, "");
    EXPECT_EQ(w.case_data.simulation_type, type);
    step1.put_string(6005, "x");
    w.exchange(6001, wizard::dialog_fill);
    EXPECT_EQ(step1.get_string(6005), "Cross tension");
    EXPECT_EQ(step1.get_string(6006), "");
    EXPECT_EQ(step1.get_radio(6600), type);
  }
  // A type outside 1 to 3 selects no button.
  w.case_data.simulation_type = 4;
  w.exchange(6001, wizard::dialog_fill);
  EXPECT_EQ(step1.get_radio(6600), 0);
}

// A case of n workpieces on material 313, with the kinds and materials given for some of them.
void objects(Harness& w, int n) {
  core::ObjectTable& o = w.case_data.objects;
  o.case_object_count = n;
  core::resize_all_object_arrays(o, w.case_data.welds.max_movements, w.case_data.welds.weld_count,
                                 w.case_data.movements.moved_object_flags);
  o.object_groups = core::OneBased<std::int32_t, 1>::filled({n + 1}, 1);
  for (int i = 1; i <= n; ++i) {
    o.object_kind(i) = core::object_kind_workpiece;
    o.material_number(i) = 313;
  }
}

TEST(StepOne, MissingMaterialsTakeTheDefaultsOfTheirKind) {
  const std::string hints =
      " is missing from the current material database.\n\nHINTS:\nThe data file was prepared with a different "
      "material database.\nOr the material database has been modified.\n\n";
  struct Case {
    const char* name;
    int objects;
    std::vector<std::pair<int, int>> set;  // object, material 99 with kind
    bool database;
    std::string text;  // empty: no message
  };
  const std::string one_tail =
      "The default material in the Preferences will be used for the missing one. Please go through every Object "
      "to check the material IDs.";
  const std::string many_tail =
      "The default materials in the Preferences will be used for the missing ones. Please go through every Object "
      "to check the material IDs.";
  const std::string are =
      " are missing from the current material database.\n\nHINTS:\nThe data file was prepared "
      "with a different material database.\nOr the material database has been modified.\n\n";
  const std::vector<Case> cases = {
      {"object 3", 4, {{3, 1}}, true, "The Material ID of Object no. 3" + hints + one_tail},
      {"objects 2, 5, 7 and an interface",
       8,
       {{2, 2}, {5, 3}, {7, 1}, {8, -1}},
       true,
       "The Material IDs of Objects no. 2, 5, 7" + are + many_tail},
      {"no database", 3, {{2, 1}}, false, "The Material IDs of Objects no. 1, 2, 3" + are + many_tail},
      {"thirty objects",
       30,
       {},
       false,
       "The Material IDs of Objects no. 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, and "
       "10 more" +
           are + many_tail},
      {"all present", 2, {}, true, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Harness w("kalven_wizard_materials");
    objects(w, k.objects);
    core::ObjectTable& o = w.case_data.objects;
    for (const auto& [i, kind] : k.set) {
      o.object_kind(i) = kind;
      o.material_number(i) = 99;
    }
    if (!k.database) w.materials = formats::MaterialTable{};
    w.preferences.electrode_material = 2;
    w.preferences.workpiece_material = 313;
    w.preferences.coating_material = 24;
    w.exchange(6001, wizard::dialog_fill);
    step1.show(15, 70);
    kit::select_dialog(6001);
    EXPECT_EQ(w.act(2), 0);
    if (k.text.empty()) {
      EXPECT_TRUE(h::boxes().empty());
    } else {
      ASSERT_EQ(h::boxes().size(), 1u);
      EXPECT_EQ(h::boxes()[0].text, k.text);
      EXPECT_EQ(h::boxes()[0].title, "Material database...");
      EXPECT_EQ(h::boxes()[0].icon, kit::bi_exclamation);
    }
    // Each replaced material is the default of its kind; an interface keeps its number.
    for (const auto& [i, kind] : k.set) {
      const int expected = kind == 1 ? 2 : kind == 2 ? 313 : kind == 3 ? 24 : 99;
      EXPECT_EQ(o.material_number(i), expected) << i;
    }
    // The move goes on: step 2 is shown and the data file holds the replaced numbers.
    EXPECT_EQ(shown_dialogs(), std::vector<int>{111});
    EXPECT_TRUE(w.exists("weld.i3d"));
  }
}

TEST(StepOne, ReadOnlyCaseFilesStopNext) {
  for (const char* name : {"weld.dat", "weld.i3d"}) {
    SCOPED_TRACE(name);
    Harness w("kalven_wizard_readonly");
    { std::ofstream(w.path(name)) << "kept"; }
    ::chmod(w.path(name).c_str(), 0444);
    w.exchange(6001, wizard::dialog_fill);
    step1.show(15, 70);
    step1.put_string(6005, "changed");
    EXPECT_EQ(w.act(2), 0);
    ASSERT_EQ(h::boxes().size(), 1u);
    EXPECT_EQ(h::boxes()[0].text, "Make sure that both *.i3d and *.dat are not set as read-only.");
    EXPECT_EQ(h::boxes()[0].title, "Save data file...");
    EXPECT_EQ(shown_dialogs(), std::vector<int>{6001});
    EXPECT_EQ(w.case_data.header.problem_name, "Problem_ID_name");  // nothing read back
    EXPECT_EQ(w.read(name), "kept");
    EXPECT_FALSE(w.exists(std::string(name) == "weld.dat" ? "weld.i3d" : "weld.dat"));
    EXPECT_TRUE(w.editor.calls.empty());
  }
  EXPECT_FALSE(wizard::is_read_only("no/such/folder/case.i3d"));
}

TEST(StepOne, FailedSavesKeepTheStepAndTheCase) {
  // The model file write (op 6) fails on 3 to 4; the data file write fails on Finish; the model
  // file update fails on Finish.
  struct Case {
    const char* name;
    int action;
    int from;
    bool editor_fails, write_faults, model_missing, damaged_table;
  };
  const std::vector<Case> cases = {
      {"model file on 3 to 4", 7, 120, true, false, false, false},
      {"write fault on 3 to 4", 7, 120, false, true, false, false},
      {"data file refused on 3 to 4", 7, 120, false, false, false, true},
      {"data file on Finish", 13, 6112, false, true, false, false},
      {"model file update on Finish", 13, 6112, false, false, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Harness w("kalven_wizard_failures");
    w.case_data.header.problem_name = "Edited";
    w.case_data.restart_step = 4;
    w.case_data.simulation.start_mode = 2;  // a continued run keeps its restart step through step 6
    if (k.from == 6112) w.exchange(6112, wizard::dialog_fill);
    ASSERT_EQ(w.exchange(6001, wizard::dialog_write_data_file), 0);
    wizard::WizardContext ctx = w.context();
    if (!k.model_missing) {
      ASSERT_EQ(w.editor.act(ctx, 6), 0);
    }
    w.editor.calls.clear();
    const std::string data_before = w.read("weld.i3d");
    kit::DialogRef{k.from}.show(15, 70);
    kit::select_dialog(k.from);
    if (k.editor_fails) w.editor.statuses[6] = 1;
    if (k.damaged_table) w.case_data.simulation_table_1 = "1 0 0 1 0.5 *";
    if (k.write_faults) sysio::test_hooks::set_write_faults({0, false, 28});
    const int result = w.act(k.action);
    sysio::test_hooks::reset_write_faults();

    EXPECT_EQ(result, k.action == 13 ? 1 : 0);
    EXPECT_EQ(shown_dialogs(), std::vector<int>{k.from});
    EXPECT_EQ(w.case_data.header.problem_name, "Edited");
    if (k.damaged_table) {
      EXPECT_EQ(h::boxes().at(0).title, "Save data file...");
    }
    EXPECT_EQ(w.case_data.restart_step, 4);
    EXPECT_EQ(w.read("weld.i3d"), data_before);
    // The fake editor shows no message of its own; the write fault stops its model file first.
    const bool editor_side = k.editor_fails || (k.write_faults && k.action == 7);
    EXPECT_EQ(h::boxes().size(), editor_side ? 0u : 1u);
    for (const auto& c : w.editor.calls) EXPECT_NE(c.op, 5);  // the model is not emptied
  }
}

}  // namespace
