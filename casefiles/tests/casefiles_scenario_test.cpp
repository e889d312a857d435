// The case road from the menus, headless: New refused for its extension, then New onto old results;
// the data file written as the wizard's step move writes it, with a model file beside it; Save as onto
// a name with results, then onto itself; Open of cases with and without results; and the next start
// taking the recorded file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "case_fixture.hpp"
#include "casefiles/casefiles.hpp"
#include "casefiles/input_file_writer.hpp"
#include "synthetic_model.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "kit/model.hpp"
#include "scenario/program.hpp"
#include "shell/case_sources.hpp"
#include "sysio/atomic_file.hpp"

namespace {

std::string record_of(const std::string& path) { return " " + path + std::string(256 - path.size(), ' ') + "\r\n"; }

// The wizard New opened, taken to Finish without objects as a user closes it (its Next buttons enabled
// as the first object and tool would enable them); the case commands are held while it shows.
void finish_empty_wizard(scenario::Program& p) {
  ASSERT_TRUE(p.shown(6001));
  p.click(6001, 6012);
  kit::DialogRef{111}.set_field_state(1585, kit::fs_enabled);
  p.click(111, 1585);
  kit::DialogRef{120}.set_field_state(1636, kit::fs_enabled);
  p.click(120, 1636);
  p.click(6051, 6054);
  p.click(1666, 6282);
  p.click(6112, 6115);
  ASSERT_FALSE(p.shown(6112));
}

TEST(CaseFilesScenario, NewSaveAsAndOpenFromTheMenus) {
  scenario::Program p;
  p.start();
  const std::string title_before = kit::model::main_window().title;

  // New with a wrong extension: refused, nothing changes.
  p.answer_file(p.path("Work/weld1.txt"));
  p.answer_box(1);
  p.menu(6149);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "File type must be *.i3d");
  EXPECT_EQ(kit::model::main_window().title, title_before);
  EXPECT_EQ(p.app().loop.case_open, 0);

  // New onto a name with old results: Yes deletes them; the case, title and menus are those of a new case.
  p.write_file("Work/weld1_fem0.r3d", "old");
  p.write_file("Work/weld1.elc", "old");
  p.write_file("Work/weld1_last.r3d", "kept");
  p.app().case_data.tool_count = 4;  // something of an earlier case
  p.answer_file(p.path("Work/weld1.i3d"));
  p.answer_box(1);
  p.menu(6149);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].title, "New data file...");
  EXPECT_FALSE(p.exists("Work/weld1_fem0.r3d"));
  EXPECT_FALSE(p.exists("Work/weld1.elc"));
  EXPECT_TRUE(p.exists("Work/weld1_last.r3d"));
  const std::string data = p.path("Work/weld1.i3d");
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + data);
  EXPECT_EQ(p.app().paths.model_file, p.path("Work/weld1.dat"));
  EXPECT_EQ(p.app().loop.case_open, 1);
  EXPECT_EQ(p.app().case_data.tool_count, 0);
  EXPECT_EQ(p.app().case_data.case_origin, 1);
  EXPECT_EQ(p.app().case_machines.count, 2);  // the sample machine database, reloaded
  EXPECT_TRUE(kit::menu_held(40019));  // held while the wizard New opened shows
  finish_empty_wizard(p);
  EXPECT_EQ(p.app().loop.case_open, 1);
  EXPECT_TRUE(p.menu_enabled(40019));
  EXPECT_TRUE(p.menu_enabled(6478));  // the Export submenu
  EXPECT_FALSE(p.menu_enabled(40086));
  EXPECT_FALSE(p.menu_enabled(40007));  // the distribution submenus and Metallurgy
  EXPECT_FALSE(p.menu_enabled(6637));
  EXPECT_FALSE(p.menu_enabled(6266));
  EXPECT_EQ(p.unanswered(), 0);

  // The wizard's step move (stood in for): the data file, then the model file beside it.
  core::SimulationTables tables;
  tables.symmetry_multiplicity = 4;
  ASSERT_EQ(casefiles::write_input_file(p.app().paths.data_file, p.app().case_data, tables,
                                        shell::input_file_sources(p.app())),
            0);
  p.write_file("Work/weld1.dat", "model bytes");
  const std::string data_bytes = p.read_file("Work/weld1.i3d");
  EXPECT_EQ(data_bytes.substr(0, 8), "  4.00\r\n");
  EXPECT_EQ(p.read_file("latestfilepath.lfp"), record_of(data));

  // Save as onto an existing name with results: the result question, Yes, both files copied.
  p.write_file("Work/copy.i3d", "older");
  p.write_file("Work/copy_fem_3.rst", "old");
  p.answer_file(p.path("Work/copy.i3d"));
  p.answer_box(1);
  p.menu(40019);
  ASSERT_EQ(p.boxes().size(), 3u);
  EXPECT_EQ(p.boxes()[2].title, "Save data file as...");
  EXPECT_FALSE(p.exists("Work/copy_fem_3.rst"));
  EXPECT_EQ(p.read_file("Work/copy.i3d"), data_bytes);
  EXPECT_EQ(p.read_file("Work/copy.dat"), "model bytes");
  const std::string copy = p.path("Work/copy.i3d");
  EXPECT_EQ(p.read_file("latestfilepath.lfp"), record_of(copy));
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + copy);
  EXPECT_EQ(kit::model::find_menu_node(40025)->text, "Continue from selected step (0)...");
  EXPECT_EQ(p.app().paths.data_file, copy);

  // Save as onto itself: refused before any question, the names stay.
  p.answer_file(copy);
  p.answer_box(1);
  p.menu(40019);
  ASSERT_EQ(p.boxes().size(), 4u);
  EXPECT_EQ(p.boxes()[3].text, "The new filename and location cannot coincide with the actual data file");
  EXPECT_EQ(p.app().paths.data_file, copy);
  EXPECT_EQ(p.unanswered(), 0);

  // Open of a case with a readable status file: the process curves are queued with curve kind 14.
  p.write_file("Work/res.i3d", "x");
  p.write_file("Work/res.wst", "1\r\n2\r\n3\r\n");
  p.answer_file(p.path("Work/res.i3d"));
  p.menu(6150);
  EXPECT_EQ(p.app().process_curves.curve_kind, 14);
  EXPECT_TRUE(p.menu_enabled(40086));
  EXPECT_EQ(p.app().paths.model_file, p.path("Work/res.dat"));
  EXPECT_EQ(p.read_file("latestfilepath.lfp"), record_of(p.path("Work/res.i3d")));

  // Open of a case without results: "Edit data file..." follows at once, greying the result views;
  // this one has no model file, so the editor's message, then the controller's, and an empty case.
  p.write_file("Work/bare.i3d", "x");
  p.answer_file(p.path("Work/bare.i3d"));
  p.answer_box(1);
  p.answer_box(1);
  p.menu(6150);
  ASSERT_EQ(p.boxes().size(), 6u);
  const std::string no_model = "\nThe file does not exist: " + p.path("Work/bare.dat");
  EXPECT_EQ(p.boxes()[4].text, "File (*.dat) is damaged or contain inappropriate data" + no_model);
  EXPECT_EQ(p.boxes()[5].text, "Data file is damaged and cannot be opened" + no_model);
  EXPECT_EQ(p.boxes()[5].title, "Open data file...");
  EXPECT_EQ(p.app().case_data.objects.case_object_count, 0);
  EXPECT_EQ(p.app().loop.queued_command, 0);
  EXPECT_FALSE(p.menu_enabled(40086));
  EXPECT_FALSE(p.menu_enabled(6268));
  EXPECT_EQ(p.app().loop.case_open, 1);
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + p.path("Work/bare.i3d"));
  EXPECT_EQ(p.unanswered(), 0);

  // The next start opens the recorded file (Open made the case's folder current; the program starts
  // in its own).
  p.restart();
  EXPECT_EQ(p.app().paths.data_file, p.path("Work/bare.i3d"));
}

// A case whose model file cannot be read, opened by File > "Open data file..." (6150; no results, so
// the reading follows at once) or read again by Input > "Edit data file..." (6013): the editor's box
// and the controller's box, both titled "Open data file...", each with its cause on a line of its own
// (empty: the box keeps its text alone).
void expect_model_boxes(scenario::Program& p, int command, const std::string& data, const std::string& model_cause,
                        const std::string& data_cause) {
  SCOPED_TRACE(command == 6150 ? "Open data file" : "Edit data file");
  kit::headless::clear_records();
  if (command == 6150) p.answer_file(data);
  p.answer_box(1);
  p.answer_box(1);
  p.menu(command);
  ASSERT_EQ(p.boxes().size(), 2u);
  const auto with = [](std::string text, const std::string& cause) {
    return cause.empty() ? text : text + "\n" + cause;
  };
  EXPECT_EQ(p.boxes()[0].text, with("File (*.dat) is damaged or contain inappropriate data", model_cause));
  EXPECT_EQ(p.boxes()[0].title, "Open data file...");
  EXPECT_EQ(p.boxes()[1].text, with("Data file is damaged and cannot be opened", data_cause));
  EXPECT_EQ(p.boxes()[1].title, "Open data file...");
  EXPECT_EQ(p.app().paths.data_file, data);
  EXPECT_EQ(p.app().case_data.objects.case_object_count, 0);
  EXPECT_EQ(p.unanswered(), 0);
}

// A new case cancelled in step 2 leaves its data file without a model file. Open and Edit name the
// missing model file below both texts, as they name a model file that cannot be read at all; a damaged
// one keeps the controller's text alone, and the editor's box tells where the reading stopped.
TEST(CaseFilesScenario, AModelFileThatCannotBeReadNamesTheCause) {
  namespace fs = std::filesystem;
  scenario::Program p;
  p.start();
  const std::string data = p.path("Work/case.i3d"), model = p.path("Work/case.dat");
  p.answer_file(data);
  p.menu(6149);
  p.click(6001, 6012);  // step 2
  p.click(111, 6061);   // Cancel
  ASSERT_TRUE(p.exists("Work/case.i3d"));
  ASSERT_FALSE(p.exists("Work/case.dat"));

  struct Case {
    const char* what;
    std::function<void()> arrange;  // the model file as the case leaves it
    std::string model_cause, data_cause;
  };
  const std::vector<Case> cases = {
      {"no model file", [] {}, "The file does not exist: " + model, "The file does not exist: " + model},
      {"a folder under its name", [&] { fs::create_directory(model); }, "The name is that of a folder: " + model,
       "The name is that of a folder: " + model},
      {"a header record that is not numbers", [&] { p.write_file("Work/case.dat", " " + model + "\r\nabc\r\n"); },
       "Reading stopped at line 2 of " + model + ": a header record cannot be read", ""},
      {"an empty file", [&] { p.write_file("Work/case.dat", ""); }, model + ": the path line is missing", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove_all(model);
    k.arrange();
    for (int command : {6150, 6013}) expect_model_boxes(p, command, data, k.model_cause, k.data_cause);
  }
}

// A model file without read permission is named the same way. The superuser reads it all the same: then
// there is no failure to see.
TEST(CaseFilesScenario, AModelFileWithoutReadPermissionNamesTheCause) {
  namespace fs = std::filesystem;
  scenario::Program p;
  p.start();
  p.write_file("Work/case.i3d", "x");
  p.write_file("Work/case.dat", "x");
  const std::string data = p.path("Work/case.i3d"), model = p.path("Work/case.dat");
  fs::permissions(model, fs::perms::none);
  if (std::ifstream(model).is_open()) GTEST_SKIP() << "this user reads a file without read permission";
  const std::string cause = "The file cannot be read (permission denied): " + model;
  for (int command : {6150, 6013}) expect_model_boxes(p, command, data, cause, cause);
  fs::permissions(model, fs::perms::owner_all);
}

// The case road continued: after New, the files of a case with objects, tools and welds are written
// as the wizard and the model editor will write them; Open of that case (no results) performs
// "Edit data file..." at once, which reads the model file and then the data file. Damaged files give
// the messages and an empty case.
TEST(CaseFilesScenario, EditReadsTheModelAndTheDataFile) {
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/spot.i3d"));
  p.menu(6149);
  ASSERT_EQ(p.app().loop.case_open, 1);
  p.click(6001, 6014);  // the wizard closed: the case commands are held while it shows
  const std::string data = p.path("Work/spot.i3d"), model = p.path("Work/spot.dat");

  // The case: the data file side of the shared full case, the model side of a synthetic mesh.
  p.write_file("Work/first.tab", case_fixture::first_tab);
  p.write_file("Work/second.tab", case_fixture::second_tab);
  case_fixture::FullCase f = case_fixture::full_case(p.path("Work"));
  core::CaseData& c = f.c;
  c.objects.coating_parent(3) = 1;  // as the wizard keeps an interface's coating parent
  bench_gen::ModelSpec spec;
  spec.n = 3;
  spec.objects = 3;
  spec.tools = 2;
  bench_gen::SyntheticModel m = bench_gen::make_model(spec);
  c.objects.category_name = m.objects.category_name;
  c.objects.object_name = m.objects.object_name;
  c.objects.layer_links = m.objects.layer_links;
  c.objects.object_origin = m.objects.object_origin;
  c.objects.join_partner = m.objects.join_partner;
  casefiles::ModelCaseValues values;
  values.time_step = 0.002f;
  values.save_interval = 4;
  values.tool_count = 2;
  f.s.program_folder = p.app().program.program_directory;
  ASSERT_EQ(casefiles::write_input_file(data, c, f.t, f.s), 0);
  ASSERT_TRUE(casefiles::write_model_file(model, m.mesh, c.objects, m.node_connections, values).ok());
  ASSERT_TRUE(casefiles::write_initial_result_file(model, m.mesh.element_count, m.mesh.node_count,
                                                   m.mesh.ElementObjectIds, m.mesh.ElementConnectivity,
                                                   m.mesh.NodeCoordinates)
                  .ok());
  const std::string data_bytes = p.read_file("Work/spot.i3d");
  const std::string model_bytes = p.read_file("Work/spot.dat");
  const std::size_t boxes = p.boxes().size();

  p.answer_file(data);
  p.menu(6150);
  EXPECT_EQ(p.boxes().size(), boxes);
  EXPECT_EQ(p.app().loop.queued_command, 0);
  const core::CaseData& read = p.app().case_data;
  const core::ModelMesh& mesh = p.app().model_editor.mesh;
  EXPECT_EQ(read.case_origin, 2);
  EXPECT_EQ(read.objects.case_object_count, 3);
  EXPECT_EQ(read.tool_count, 2);
  EXPECT_EQ(read.objects.object_name, c.objects.object_name);
  EXPECT_EQ(read.objects.object_origin, c.objects.object_origin);
  EXPECT_EQ(mesh.node_count, m.mesh.node_count);
  ASSERT_EQ(mesh.NodeCoordinates.extents(), m.mesh.NodeCoordinates.extents());
  for (std::size_t i = 0; i < mesh.NodeCoordinates.size(); ++i) {  // the file keeps seven digits
    const float x = m.mesh.NodeCoordinates.storage()[i];
    EXPECT_NEAR(mesh.NodeCoordinates.storage()[i], x, 1.0e-6f * std::max(1.0f, std::fabs(x))) << i;
  }
  EXPECT_EQ(mesh.ElementConnectivity, m.mesh.ElementConnectivity);
  EXPECT_EQ(mesh.ElementObjectIds, m.mesh.ElementObjectIds);
  EXPECT_EQ(p.app().display.render_style, shell::RenderStyle::unlit);
  // The case read, written again with the same derived tables: the same data file, and the same
  // model file from the model read.
  core::CaseData again = read;
  again.tabulated_files = c.tabulated_files;
  ASSERT_EQ(casefiles::write_input_file(data, again, f.t, f.s), 0);
  EXPECT_EQ(p.read_file("Work/spot.i3d"), data_bytes);
  core::ModelMesh mesh_again = mesh;
  ASSERT_TRUE(casefiles::write_model_file(model, mesh_again, read.objects, read.connections.node_codes, values).ok());
  EXPECT_EQ(p.read_file("Work/spot.dat"), model_bytes);
  EXPECT_EQ(p.unanswered(), 0);

  // The step 1 the queued Edit showed, cancelled: Edit is held while it shows.
  ASSERT_TRUE(p.shown(6001));
  p.click(6001, 6014);

  // A truncated model file: the editor's message with where the reading stopped, then the controller's;
  // an empty new case.
  p.write_file("Work/spot.dat", model_bytes.substr(0, model_bytes.size() / 2));
  p.answer_box(1);
  p.answer_box(1);
  p.menu(6013);
  ASSERT_EQ(p.boxes().size(), boxes + 2);
  EXPECT_EQ(p.boxes()[boxes].text.rfind("File (*.dat) is damaged or contain inappropriate data\nReading stopped at "
                                        "line ",
                                        0),
            0u)
      << p.boxes()[boxes].text;
  EXPECT_NE(p.boxes()[boxes].text.find(" of " + model + ": "), std::string::npos);
  EXPECT_EQ(p.boxes()[boxes + 1].text, "Data file is damaged and cannot be opened");
  EXPECT_EQ(p.boxes()[boxes + 1].title, "Open data file...");
  EXPECT_EQ(p.app().case_data.objects.case_object_count, 0);
  EXPECT_EQ(p.app().case_data.tool_count, 0);
  EXPECT_EQ(p.app().model_editor.mesh.node_count, 0);

  // A damaged data file beside a good model file: one message and no part of the file in the case.
  p.write_file("Work/spot.dat", model_bytes);
  p.write_file("Work/spot.i3d", data_bytes.substr(0, data_bytes.size() * 3 / 5));
  p.answer_box(1);
  p.menu(6013);
  ASSERT_EQ(p.boxes().size(), boxes + 3);
  EXPECT_EQ(p.boxes()[boxes + 2].text, "Data file is damaged and cannot be opened");
  EXPECT_EQ(p.app().case_data.objects.case_object_count, 0);
  EXPECT_EQ(p.app().case_data.welds.weld_count, 1);
  EXPECT_EQ(p.app().case_data.header.problem_name, "Problem_ID_name");
  EXPECT_EQ(p.app().model_editor.mesh.node_count, 0);
  EXPECT_EQ(p.unanswered(), 0);
}

// Save as onto an existing case whose copy fails: the target's data file, model file and results all
// stay as they were (the copies replace both files together, the results go only after them).
TEST(CaseFilesScenario, SaveAsOntoACaseKeepsItWholeWhenACopyFails) {
  namespace fs = std::filesystem;
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/weld1.i3d"));
  p.menu(6149);
  finish_empty_wizard(p);
  core::SimulationTables tables;
  ASSERT_EQ(casefiles::write_input_file(p.app().paths.data_file, p.app().case_data, tables,
                                        shell::input_file_sources(p.app())),
            0);
  p.write_file("Work/weld1.dat", "model bytes");
  const std::string data = p.app().paths.data_file, title = kit::model::main_window().title;
  struct Case {
    const char* name;
    sysio::test_hooks::WriteFaults faults;
    bool model_read_only;
  };
  const Case cases[] = {
      {"the disk fills in the data file copy", {20, false, 28}, false},
      {"the model file cannot be replaced", {}, true},
      {"the renames fail", {-1, true, 28}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kit::headless::clear_records();
    p.write_file("Work/copy.i3d", "older data");
    p.write_file("Work/copy.dat", "older model");
    p.write_file("Work/copy_fem_3.rst", "old");
    if (k.model_read_only) fs::permissions(p.path("Work/copy.dat"), fs::perms::owner_read);
    p.answer_file(p.path("Work/copy.i3d"));
    p.answer_box(1);  // replace, and delete the results
    sysio::test_hooks::set_write_faults(k.faults);
    p.menu(40019);
    sysio::test_hooks::reset_write_faults();
    ASSERT_EQ(p.boxes().size(), 2u);
    EXPECT_EQ(p.boxes()[1].text, "An operating system occured");
    EXPECT_EQ(p.read_file("Work/copy.i3d"), "older data");
    EXPECT_EQ(p.read_file("Work/copy.dat"), "older model");
    EXPECT_TRUE(p.exists("Work/copy_fem_3.rst"));
    EXPECT_EQ(p.app().paths.data_file, data);
    EXPECT_EQ(kit::model::main_window().title, title);
    fs::permissions(p.path("Work/copy.dat"), fs::perms::owner_read | fs::perms::owner_write);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(p.folder() / "Work")) ++entries;
    EXPECT_TRUE(p.exists("Work/weld1_initial.r3d"));  // written by the wizard's Finish
    EXPECT_EQ(entries, 6);                             // no temporary file left
  }
  kit::headless::clear_records();
  p.answer_file(p.path("Work/copy.i3d"));
  p.answer_box(1);
  p.menu(40019);
  EXPECT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.read_file("Work/copy.dat"), "model bytes");
  EXPECT_FALSE(p.exists("Work/copy_fem_3.rst"));
  EXPECT_EQ(p.app().paths.data_file, p.path("Work/copy.i3d"));
}

}  // namespace
