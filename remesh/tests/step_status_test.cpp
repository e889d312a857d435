// The boxes after a step's read-back: every code a step program can leave, under the step's title,
// with or without the exclamation icon; codes without a message are silent. Also the control file a
// step writes from the held values.
#include <gtest/gtest.h>

#include "kit/kit.hpp"
#include "kit/window.hpp"
#include "kit/headless.hpp"
#include "remesh/remesh_wizard.hpp"

namespace {

using remesh::RemeshStep;
namespace rc = formats::remesh_control;

// One recorded message box, compared field by field. The icon defaults to the exclamation icon, so
// an error row in the tables gives only the title and text, and a success row passes kit::bi_none.
struct Box {
  std::string title, text;
  int icon = kit::bi_exclamation;
  bool operator==(const Box&) const = default;
};

// Returns the boxes that show_step_status raises for one step's code. It starts from the reset
// control values and writes the code only into the status field of the given step, so every other
// step keeps its reset status. The edge and element-test flags default to 1, which adds no extra
// box.
std::vector<Box> shown(RemeshStep step, int code, int edges = 1, int test = 1) {
  // Clears the records first. Otherwise boxes from earlier calls in the same test would pile up,
  // and the comparison would fail from the second case on.
  kit::headless::clear_records();
  rc::Control c = remesh::wizard_reset_control();
  c.edges_reproduced = edges;
  c.element_test_passed = test;
  // There is no default branch, so a step value not listed here would leave every status at its
  // reset value.
  switch (step) {
    case RemeshStep::extract:
      c.status_surface = code;
      break;
    case RemeshStep::remesh:
      c.status_remesh = code;
      break;
    case RemeshStep::assemble:
      c.status_assemble = code;
      break;
    case RemeshStep::renumber:
      c.status_renumber = code;
      break;
    case RemeshStep::transfer:
      c.status_transfer = code;
      break;
    case RemeshStep::contact:
      c.status_contact = code;
      break;
    case RemeshStep::boundary:
      c.status_boundary = code;
      break;
  }
  remesh::show_step_status(step, c);
  std::vector<Box> out;
  // Only the title, text and icon are copied, so nothing else a box record carries affects the
  // comparison.
  for (const auto& b : kit::headless::boxes()) out.push_back({b.title, b.text, b.icon});
  return out;
}

// Each test gets a fresh headless kit with a main window open, because the boxes need a running
// kit and a window. The kit is stopped afterwards so the next test can start again.
class StepStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    kit::open_main_window("test", 0);
  }
  void TearDown() override { kit::stop(); }
};

// These messages are shared by several steps, often under different codes. For example, the
// format-version message is code 4 for extract, 6 for assemble, 8 for transfer, and 6 for contact
// and boundary.
const std::string control_damaged = "Control file dorvax3.dat was damaged.";
const std::string start_over =
    "Due to previous errors: This window needs to be closed and remeshing has to start over.";
const std::string version = "Restart file *.rst has an unsupported format version.";
const std::string not_written = "Output files of this step could not be written.";
const std::string too_large = "The model does not fit the file formats (at most 99999 nodes and elements).";

// The same number means different things in different steps: code 4 is the version message for
// extract but the uncaptured-vertex message for remesh. Each case therefore pairs a step with its
// own code.
TEST_F(StepStatus, EveryCodeOfEveryStep) {
  struct Case {
    RemeshStep step;
    int code;
    std::vector<Box> boxes;
  };
  const std::string surface = "Load and extract surface", remesh = "Remesh", assemble = "Assemble",
                    renumber = "Optimize node numbering", transfer = "Transfer field variables",
                    contact = "Ensure contact with tools", boundary = "Assign symmetry conditions";
  // An empty box list means a silent code. Examples are extract 9 and -1, remesh 7 and transfer 9,
  // which show no box at all. Boundary code 5 is the only case here that raises two boxes, both
  // without the icon.
  const std::vector<Case> cases = {
      {RemeshStep::extract,
       0,
       {{surface, "Restart file has been loaded and surface has been succesfully extracted.", kit::bi_none}}},
      {RemeshStep::extract, 1, {{surface, control_damaged}}},
      {RemeshStep::extract, 2, {{surface, "Restart file *.rst is damaged or contain inappropriate data."}}},
      {RemeshStep::extract, 3, {{surface, start_over}}},
      {RemeshStep::extract, 4, {{surface, version}}},
      {RemeshStep::extract, 20, {{surface, not_written}}},
      {RemeshStep::extract, 21, {{surface, too_large}}},
      {RemeshStep::extract, 9, {}},
      {RemeshStep::extract, -1, {}},
      {RemeshStep::remesh,
       2,
       {{remesh, "Triangular surface mesh *.tri.msh is damaged or contain inappropriate data."}}},
      {RemeshStep::remesh, 4, {{remesh, "All vertices were not captured by a node."}}},
      {RemeshStep::remesh, 5, {{remesh, "Number of nodes exceeds allocation (contact software developer)."}}},
      {RemeshStep::remesh, 7, {}},
      {RemeshStep::assemble, 0, {{assemble, "Objects succesfully assembled to a model.", kit::bi_none}}},
      {RemeshStep::assemble,
       2,
       {{assemble, "One of the remeshed object files *.gen is damaged or contain inappropriate data."}}},
      {RemeshStep::assemble, 4, {{assemble, "Restart file *.rst is damaged or contain inappropriate data."}}},
      {RemeshStep::assemble, 5, {{assemble, "Undefined implicit plane."}}},
      {RemeshStep::assemble, 6, {{assemble, version}}},
      {RemeshStep::assemble, 21, {{assemble, too_large}}},
      {RemeshStep::renumber, 0, {{renumber, "Optimization of node numbering has completed.", kit::bi_none}}},
      {RemeshStep::renumber, 2, {{renumber, "Generated mesh file *.gen is damaged or contain inappropriate data."}}},
      {RemeshStep::renumber, 3, {{renumber, start_over}}},
      {RemeshStep::renumber, 4, {{renumber, "Mesh data file *.dat is damaged or contain inappropriate data."}}},
      {RemeshStep::renumber, 20, {{renumber, not_written}}},
      {RemeshStep::transfer,
       0,
       {{transfer,
         "Transfer of field variables has completed. Field variables are available in fem99999.neu and can be "
         "viewed in the postprocessor.",
         kit::bi_none}}},
      {RemeshStep::transfer, 4, {{transfer, "Tool restart file *.rst is damaged or contain inappropriate data."}}},
      {RemeshStep::transfer, 5, {{transfer, "Generated mesh file *.gen is damaged or contain inappropriate data."}}},
      {RemeshStep::transfer, 6, {{transfer, "The mesh did not pass the element condition test."}}},
      {RemeshStep::transfer, 7, {{transfer, "Transfer of field variables failed."}}},
      {RemeshStep::transfer, 8, {{transfer, version}}},
      {RemeshStep::transfer, 9, {}},
      {RemeshStep::contact, 0, {{contact, "Contact with tools has been ensured.", kit::bi_none}}},
      {RemeshStep::contact, 2, {{contact, "New restart file *.rs2 is damaged or contain inappropriate data."}}},
      {RemeshStep::contact, 4, {{contact, "New tool restart file *.rs2 is damaged or contain inappropriate data."}}},
      {RemeshStep::contact, 5, {{contact, "Tool contains undefined plane."}}},
      {RemeshStep::contact, 6, {{contact, version}}},
      {RemeshStep::boundary,
       0,
       {{boundary, "Boundary has been defined and symmetry conditions have been assigned.", kit::bi_none}}},
      {RemeshStep::boundary, 2, {{boundary, "Mesh data file *.dat is damaged or contain inappropriate data."}}},
      {RemeshStep::boundary, 4, {{boundary, "New restart file *.rs2 is damaged or contain inappropriate data."}}},
      {RemeshStep::boundary,
       5,
       {{boundary, "Boundary has been defined.", kit::bi_none},
        {boundary, "No symmetry conditions were assigned.", kit::bi_none}}},
      {RemeshStep::boundary, 6, {{boundary, version}}},
      {RemeshStep::boundary, 7, {{boundary, "Boundary contains undefined plane."}}},
      {RemeshStep::boundary, 20, {{boundary, not_written}}},
  };
  // The step is streamed as a number, together with the code, so a failing case can be found in
  // the table.
  for (const Case& c : cases) EXPECT_EQ(shown(c.step, c.code), c.boxes) << int(c.step) << " code " << c.code;
}

// After a successful remesh, each failed flag adds its own box after the completion box, in a
// fixed order: edges first, then the element test.
TEST_F(StepStatus, RemesherFlagsAfterCompletion) {
  const Box done{"Remesh", "All-hexahedral remeshing has completed. Evaluate the new mesh before proceeding.",
                 kit::bi_none};
  const Box edges{"Remesh", "All edges were not reproduced by element sides."};
  const Box test{"Remesh", "The mesh did not pass the element condition test."};
  // Trace: with edges 0 and test 1, the result is the completion box followed by only the edge
  // box.
  EXPECT_EQ(shown(RemeshStep::remesh, 0, 1, 1), (std::vector<Box>{done}));
  EXPECT_EQ(shown(RemeshStep::remesh, 0, 0, 1), (std::vector<Box>{done, edges}));
  EXPECT_EQ(shown(RemeshStep::remesh, 0, 1, 0), (std::vector<Box>{done, test}));
  EXPECT_EQ(shown(RemeshStep::remesh, 0, 0, 0), (std::vector<Box>{done, edges, test}));
  // The flags belong to a completed remesh only.
  EXPECT_EQ(shown(RemeshStep::remesh, 4, 0, 0),
            (std::vector<Box>{{"Remesh", "All vertices were not captured by a node."}}));
}

// Records 7 and 9 of the reset values, and the items a step writes without holding them.
TEST(StepControlFile, WrittenFromTheHeldValues) {
  // Starts from the state's default control values. The three reserved fields get distinct numbers
  // so each can be told apart in the output.
  remesh::RemeshWizardState s;
  s.control.target_path = "w/case_fem_5.rst";
  s.control.reserved_2 = 7;
  s.control.reserved_3 = 4;
  s.control.refinement_on = 1;
  s.control.refinement_shape = 2;
  s.control.refinement_radius = 3.5;
  s.shared_reserved = 6;
  std::string bytes;
  // Passing false means the step does not read the control file first. The written values then
  // come from the reset values and the shared value, not from the fields set above.
  ASSERT_TRUE(rc::encode(remesh::wizard_control_to_write(s, false), bytes));
  std::vector<std::string> lines;
  // Each record ends in CRLF. The loop takes the text before each CRLF and jumps past the two
  // terminator bytes.
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 23u);
  // The path field is padded to 256 characters: the 16 characters of the path followed by 240
  // spaces.
  EXPECT_EQ(lines[0], "w/case_fem_5.rst" + std::string(256 - 16, ' '));
  EXPECT_EQ(lines[1], "   0   1   0   0");
  EXPECT_EQ(lines[2], "   0   1");
  EXPECT_EQ(lines[6], "    1000  45.0   3   3");
  EXPECT_EQ(lines[8], "  60.0      0.1000000E-01");
  // The shared value 6 fills the last two fields here and all four fields of the next record. The
  // refinement fields set above still read 0.
  EXPECT_EQ(lines[14], "   0   0   6   6");
  EXPECT_EQ(lines[15], "   6   6   6   6");
  // The refinement radius 3.5 set above does not appear here; this record still holds four zero
  // fields when the file is not read first.
  EXPECT_EQ(lines[17], "   0.0   0.0   0.0   0.0");
  EXPECT_EQ(lines[22], "none" + std::string(252, ' '));
  // A step that reads the file first writes them as read.
  ASSERT_TRUE(rc::encode(remesh::wizard_control_to_write(s, true), bytes));
  // Passing true means the step reads the file first. The held reserved_3 value 4 now shows up as
  // a record of its own.
  EXPECT_NE(bytes.find("\r\n   4   1\r\n"), std::string::npos);
  // Refinement on (1) and shape (2) now lead this record, followed by the shared 6 6.
  EXPECT_NE(bytes.find("\r\n   1   2   6   6\r\n"), std::string::npos);
  // The radius 3.5 now lands in the fourth field, where the false case wrote 0.0.
  EXPECT_NE(bytes.find("\r\n   0.0   0.0   0.0   3.5\r\n"), std::string::npos);
}

}  // namespace
