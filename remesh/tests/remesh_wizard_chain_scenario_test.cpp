// A remeshing pass in the running program with the real programs: a sample case run by the
// calculation module to its result family, opened; "Remesh..." on one of its workpiece restarts, the
// surface extracted, two objects remeshed by the remesher, then assembly, renumbering, transfer by
// least squares, tool contact and boundary codes, and "Finish". Each step's control file, boxes,
// fields and scene; at the end the meshes pass the mesh checker, the new restart pair reads back and
// the neutral file opens in the result view with the new counts.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "formats/generated_mesh_file.hpp"
#include "formats/neutral_result_file.hpp"
#include "formats/restart_file.hpp"
#include "kit/model.hpp"
#include "mesh_checker.hpp"
#include "remesh_wizard_fixture.hpp"
#include "sample_cases.hpp"
#include "sysio/test_programs.hpp"

namespace {

namespace fs = std::filesystem;
namespace wf = wizard_fixture;
namespace rc = formats::remesh_control;
using wf::P1;
using wf::P2;

// The calculation module run in `folder`; its exit code.
int run_module(const fs::path& folder) {
  // Passes the folder as a string; the test requires exit code 0 before it looks for any restart
  // file.
  return test_programs::run_calculation_module(TAMREK3_PROGRAM, folder.string());
}

// Both helpers give -1 when the kit returns no value, so a missing field or check box never equals
// fs_enabled or 1 and fails the expectation.
int state(int dialog, int field) { return kit::DialogRef{dialog}.field_state(field).value_or(-1); }
int check(int dialog, int field) { return kit::DialogRef{dialog}.get_check(field).value_or(-1); }

// The boxes since the last look, as "title: text", and cleared.
std::vector<std::string> take_boxes() {
  std::vector<std::string> out;
  for (const auto& b : kit::headless::boxes()) out.push_back(b.title + ": " + b.text);
  // Clearing here makes each later call report only the boxes raised since the previous call, that
  // is, by the step just clicked.
  kit::headless::clear_records();
  return out;
}

// A failed read is only a non-fatal failure: a default Control is still returned, and the caller's
// expectations then run against its default fields.
rc::Control control_in(const scenario::Program& p, const std::string& name) {
  rc::Control c;
  EXPECT_TRUE(rc::read(p.path(name), c));
  return c;
}

// The smallest Jacobian above zero means no element is inverted or flat. The ASSERT on reading
// returns from this helper only, so the test goes on with the next mesh.
void expect_sound(const fs::path& path) {
  formats::generated_mesh::GeneratedMesh m;
  ASSERT_TRUE(formats::generated_mesh::read(path, m)) << path;
  const meshcheck::Report r = meshcheck::check_mesh(m);
  EXPECT_GT(r.min_jacobian, 0.0) << path;
  EXPECT_EQ(r.overfull_faces, 0) << path;
  EXPECT_EQ(r.unused_nodes, 0) << path;
  EXPECT_GT(r.volume, 0.0) << path;
}

TEST(RemeshWizardChain, APassWithTheRealPrograms) {
  scenario::Program p;
  // Links each real step program into the program folder, the same place where the fixture's fake
  // step programs are written.
  for (const char* program : {"pelimo3", "dorvax3", "fendor3", "kestrun3", "wobrin3", "sarnix3", "ulmeta3"})
    fs::create_symlink(std::string(KALVEN_PROGRAM_DIR) + "/" + program, p.path(program));
  tamrek3_testing::SampleSpec spec;
  spec.divisions = 4;
  // Separate objects are needed because the extraction must report at least two objects for the
  // loop over objects 1 and 2.
  spec.separate_objects = true;
  const fs::path data = tamrek3_testing::write_sample_case(p.folder() / "Work", "weld", spec);
  tamrek3_testing::write_start_file(p.folder(), data);
  ASSERT_EQ(run_module(p.folder()), 0);
  std::string restart;
  // The loop condition stops at the first restart found, so the lowest number from 1 to 100 is
  // taken: with weld_fem_3.rst and weld_fem_6.rst present, 3 is chosen.
  for (int n = 1; n <= 100 && restart.empty(); ++n)
    if (p.exists("Work/weld_fem_" + std::to_string(n) + ".rst"))
      restart = "Work/weld_fem_" + std::to_string(n) + ".rst";
  ASSERT_FALSE(restart.empty());
  // Drops the four characters of ".rst": "Work/weld_fem_3.rst" gives "Work/weld_fem_3", the base
  // of the .gen and .rs2 files that later steps write.
  const std::string stem = restart.substr(0, restart.size() - 4);

  p.start();
  EXPECT_FALSE(p.menu_enabled(40054));
  p.answer_file(data.string());
  p.menu(6150);
  ASSERT_EQ(p.app().loop.case_open, 1);
  EXPECT_TRUE(p.menu_enabled(40054));
  // Drops the boxes raised while the case opened, so the extraction's box is the only one compared
  // next.
  take_boxes();

  p.menu(40054);
  ASSERT_TRUE(p.shown(P1));
  EXPECT_EQ(state(P1, 1452), kit::fs_enabled);
  wf::load_restart(p, restart);
  EXPECT_EQ(take_boxes(), (std::vector<std::string>{
                              "Load and extract surface: Restart file has been loaded and surface has been succesfully "
                              "extracted."}));
  // The extraction leaves the control file dorvax3.dat beside the restart, and its object count
  // bounds the later soundness checks.
  rc::Control c = control_in(p, "Work/dorvax3.dat");
  EXPECT_EQ(c.target_path, p.path(restart));
  EXPECT_EQ(c.status_surface, 0);
  const int objects = c.object_count;
  ASSERT_GE(objects, 2);
  EXPECT_EQ(check(P1, 1458), 1);
  EXPECT_EQ(state(P1, 1531), kit::fs_enabled);
  EXPECT_TRUE(p.exists("Work/fem3_srf.tri.msh"));
  EXPECT_GT(kit::facet_count(p.scene()), 0);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::remesh);

  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    wf::select_object(p, n);
    // The plane x = 0 named a symmetry plane from the second object on: the boundary step codes it.
    if (n == 2) p.click(P1, 1518);
    EXPECT_TRUE(take_boxes().empty());
    EXPECT_EQ(state(P1, 1456), kit::fs_enabled);
    // The check box is switched on here and off again at the end of the loop body, so both objects
    // start from the same state.
    p.click(P1, 1459);  // automatic increase of cells
    p.click(P1, 1456);
    const std::vector<std::string> shown = take_boxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Remesh: All-hexahedral remeshing has completed. Evaluate the new mesh before proceeding.");
    const std::vector<std::string> records = wf::lines(p.read_file("Work/dorvax3.dat"));
    // The control file must keep 23 records, and the first, which holds the target path, must keep
    // its full width of 256 characters.
    ASSERT_EQ(records.size(), 23u);
    EXPECT_EQ(records[0].size(), 256u);
    c = control_in(p, "Work/dorvax3.dat");
    EXPECT_EQ(c.target_path, p.path("Work/obj" + std::to_string(n) + ".gen"));
    EXPECT_EQ(c.status_remesh, 0);
    EXPECT_GT(c.generated_element_count, 0);
    EXPECT_EQ(check(P1, 1461), 1);
    // The page must show the element count that the remesher wrote back into the control file.
    EXPECT_EQ(kit::DialogRef{P1}.get_integer(1478).value_or(0), c.generated_element_count);
    EXPECT_EQ(state(P1, 1466), kit::fs_enabled);
    expect_sound(p.path("Work/obj" + std::to_string(n) + ".gen"));
    EXPECT_GT(kit::facet_count(p.scene()), 0);
    p.click(P1, 1459);  // back off for the next object
  }
  // Both remeshed objects appear in the list as the range "1-2".
  EXPECT_EQ(p.text(P1, 1527), "1-2");

  p.click(P1, 1466);
  ASSERT_TRUE(p.shown(P2));
  p.click(P2, 1457);
  EXPECT_EQ(take_boxes(), (std::vector<std::string>{"Assemble: Objects succesfully assembled to a model."}));
  EXPECT_EQ(check(P2, 1464), 1);
  EXPECT_EQ(kit::DialogRef{P2}.get_radio(1508).value_or(0), 2);
  EXPECT_TRUE(p.exists(stem + ".gen"));
  EXPECT_TRUE(p.exists("Work/fem3_rs3.post.msh"));
  for (int k = 1; k <= objects; ++k) expect_sound(p.path("Work/obj" + std::to_string(k) + ".gen"));
  expect_sound(p.path(stem + ".gen"));
  EXPECT_GT(kit::facet_count(p.scene()), 0);

  p.click(P2, 1532);
  EXPECT_EQ(take_boxes(),
            (std::vector<std::string>{"Optimize node numbering: Optimization of node numbering has completed."}));
  // Renumbering works on the assembled mesh named after the restart's stem, not on an object's
  // mesh.
  EXPECT_EQ(control_in(p, "Work/dorvax3.dat").target_path, p.path(stem + ".gen"));
  expect_sound(p.path(stem + ".gen"));
  // The mesh is read after renumbering, so its node and element counts are the ones the restart
  // pair and the neutral file must match.
  formats::generated_mesh::GeneratedMesh assembled;
  ASSERT_TRUE(formats::generated_mesh::read(p.path(stem + ".gen"), assembled));

  p.click(P2, 1515);
  // 1515 picks the transfer method before 1486 runs the transfer; the control file then holds
  // method 2.
  p.click(P2, 1486);
  EXPECT_EQ(take_boxes(),
            (std::vector<std::string>{
                "Transfer field variables: Transfer of field variables has completed. Field variables are "
                "available in fem99999.neu and can be viewed in the postprocessor."}));
  c = control_in(p, "Work/dorvax3.dat");
  EXPECT_EQ(c.transfer_method, 2);
  EXPECT_EQ(check(P2, 1483), 1);

  p.click(P2, 1491);
  EXPECT_EQ(take_boxes(),
            (std::vector<std::string>{"Ensure contact with tools: Contact with tools has been ensured."}));
  EXPECT_TRUE(p.exists("Work/fem3.rpt"));
  p.click(P2, 1490);
  const std::vector<std::string> last = take_boxes();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last,
            (std::vector<std::string>{
                "Assign symmetry conditions: Boundary has been defined and symmetry conditions have been assigned."}));
  EXPECT_EQ(check(P2, 1513), 1);
  c = control_in(p, "Work/dorvax3.dat");
  // Every step's own status slot must have come back 0 after the whole pass.
  for (int slot :
       {c.status_surface, c.status_remesh, c.status_assemble, c.status_renumber, c.status_transfer, c.status_contact})
    EXPECT_EQ(slot, 0);
  EXPECT_EQ(c.status_boundary, 0);
  EXPECT_EQ(state(P2, 1512), kit::fs_enabled);
  p.click(P2, 1512);
  EXPECT_FALSE(p.shown(P2));

  // The new restart pair and the neutral file, with the assembled mesh's counts.
  formats::restart_file::Workpiece w;
  ASSERT_TRUE(formats::restart_file::read_workpiece(p.path(stem + ".rs2"), w));
  EXPECT_EQ(w.header.node_count, assembled.node_count());
  EXPECT_EQ(w.header.element_count, assembled.element_count());
  int on_plane = 0;
  // A node lies on the plane when its first coordinate is exactly 0. Its boundary code's hundreds
  // digit must then be 1: for example, 1120 / 100 = 11, and 11 % 10 = 1.
  for (int n = 1; n <= w.header.node_count; ++n) {
    if (w.nodes(1, n) != 0.0) continue;
    ++on_plane;
    EXPECT_EQ(int(w.boundary_code(n)) / 100 % 10, 1) << n;
  }
  EXPECT_GT(on_plane, 0);
  formats::restart_file::ToolSet tools;
  // Takes the number after the stem's last underscore: "Work/weld_fem_3" gives "3", and so the
  // tool file is "Work/weld_tool_3.rs2".
  const std::string tool_stem = "Work/weld_tool_" + stem.substr(stem.rfind('_') + 1);
  EXPECT_TRUE(formats::restart_file::read_tools(p.path(tool_stem + ".rs2"), tools));
  // Emptying the result path first means the later equality can only hold if the menu command set
  // it.
  p.app().paths.result_file = "";
  p.answer_file(p.path("Work/fem99999.neu"));
  kit::Message m;
  m.type = kit::msg_menu;
  m.id = 40000;
  // The menu message is queued directly and the loop is run; the file answer given just before
  // supplies the name the command asks for.
  kit::model::queue().push_back(m);
  p.run();
  EXPECT_TRUE(take_boxes().empty());
  EXPECT_EQ(p.app().paths.result_file, p.path("Work/fem99999.neu"));
  EXPECT_EQ(p.app().result_step.node_count, assembled.node_count());
  EXPECT_EQ(p.app().result_step.element_count, assembled.element_count());
}

}  // namespace
