// A whole scripted session on the headless kit: a small program with a main window, a menu, a dialog, a
// message box and a save chooser, driven by a script of user actions, checked through the records.
#include "kit_fixture.hpp"
#include "sysio/test_paths.hpp"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace h = kit::headless;
namespace fs = std::filesystem;
using V = std::vector<std::string>;

// What the little program remembers between messages.
struct ProgramState {
  // Last value accepted from field 6104; it is written back into the field each time the dialog
  // opens, so the scripted test's 10 shows as "10.00".
  double squeeze = 0;
  int program = 1;
  int time_unit = 1;
  std::string saved;
  // Stays -1 unless a close request is confirmed, so a run cut short by an exception leaves it at
  // -1.
  int exit_code = -1;
};

// Sets up the main window, menus and dialogs, then handles messages in one loop until a close
// request is confirmed. Under the headless kit, every message and every box or chooser answer
// comes from the queued script, and next_message throws once that script runs out.
void run_program(ProgramState& s) {
  kit::open_main_window("KALVEN(R) 3D", 30001);
  kit::insert_menu_item(40016, kit::MenuPlace::end_of_popup, 40018, "About KALVEN(R) 3D");
  kit::delete_menu_item(40000);
  for (int id : {101, 1669, 6051}) kit::load_dialog(id);
  kit::set_status_text("Right click:  Floating menu  -  Left button:  Pan");
  // Without these, field edits and double clicks are not delivered as messages; the scripted test
  // depends on field messages to pick up typed values.
  kit::enable_messages(kit::msg_field, true);
  kit::enable_messages(kit::msg_double_click, true);
  for (;;) {
    kit::Message m = kit::next_message();
    switch (m.type) {
      case kit::msg_menu:
        // Only menu item 6149 does anything here: it fills dialog 6051 from the remembered state
        // and then shows it.
        if (m.id == 6149) {
          kit::select_dialog(6051);
          kit::put_real(6104, s.squeeze);
          kit::put_integer(6099, 3);
          kit::DialogRef{6051}.set_field_state(6097, kit::fs_enabled);
          kit::show_dialog(15, 70);
        }
        break;
      case kit::msg_field:
        // Field messages from any other dialog are dropped.
        if (kit::current_dialog() != 6051) break;
        if (m.id == 6104) {
          // Not a number reads as 0.0, as the wizard does.
          s.squeeze = kit::get_real(6104).value_or(0.0);
          // Writing the parsed value back normalises the text, so typing "12.5" leaves "12.50" in
          // the field.
          kit::put_real(6104, s.squeeze);
        } else if (m.id == 6097) {
          // An unreadable spin value leaves the previous program number unchanged.
          if (auto v = kit::get_integer(6097)) s.program = *v;
        } else if (m.id == 6208 || m.id == 6209) {
          // Both radio ids are read through 6208; after the script clicks 6209, the saved line
          // shows 2.
          s.time_unit = kit::get_radio(6208).value_or(s.time_unit);
        }
        break;
      case kit::msg_button:
        if (m.dialog == 6051 && m.id == 6111) {
          // Any answer other than 1 leaves the dialog open and writes nothing; the test's answer
          // of 2 checks this.
          if (kit::message_box(kit::bb_yes_no, kit::bi_question, "Write the data file now?", "Next") != 1) break;
          auto path = kit::choose_save_file("Data files|*.i3d|", "Save data file as...", "Untitled.i3d");
          // A cancelled chooser returns no path, so nothing is saved.
          if (!path) break;
          // Writes one line of three values separated by spaces; with the scripted input it reads
          // "12.5 3 2".
          std::ofstream(*path) << s.squeeze << ' ' << s.program << ' ' << s.time_unit << '\n';
          s.saved = *path;
          kit::hide_dialog();
          kit::set_title("KALVEN(R) 3D - " + fs::path(*path).filename().string());
          kit::set_menu_enabled(40019, true);
        }
        break;
      case kit::msg_close:
        // Answer 1 closes the window and leaves the loop; any other answer keeps the program
        // waiting for messages.
        if (kit::message_box(kit::bb_yes_no, kit::bi_question, "Exit KALVEN(R) 3D?", "Exit") == 1) {
          kit::close_main_window();
          s.exit_code = 0;
          return;
        }
        break;
      default:
        break;
    }
  }
}

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    start = fs::current_path();
    // A random suffix keeps separate runs from sharing a folder.
    dir = fs::temp_directory_path() / ("kit_session_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    kit::start_headless();
    kit::use_resources(kit::ResourceSet::from_folder(test_paths::source("kit/tests/data/resources")));
  }
  void TearDown() override {
    kit::stop();
    // The working folder is put back before the temporary folder is removed, in case the run
    // changed it.
    fs::current_path(start);
    fs::remove_all(dir);
  }
  // start is the working folder at set-up; dir receives the saved data file.
  fs::path start, dir;
};

// The script is queued first with then, answer_box and answer_file, and it is only played while
// run_program waits for messages; box and chooser answers are used in the order the program opens
// them.
TEST_F(Session, ScriptedUserBuildsAndSavesACase) {
  ProgramState s;
  s.squeeze = 10;
  h::then([] {
    EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D");
    h::menu(6149);
  });
  h::then([] {
    EXPECT_EQ(h::shown_dialogs(), std::vector<int>{6051});
    EXPECT_EQ(h::field(6051, 6104).text, "10.00");
    h::type_text(6051, 6104, "12.5");
    h::step_spin(6051, 6097, 2);  // leaving 6104 first reports it
    h::click(6051, 6209);
  });
  h::then([] {
    h::type_text(6051, 6104, "abc");
    h::click(6051, 6111);  // refused: a message, and the click does nothing
  });
  h::answer_box(1);
  h::then([] {
    EXPECT_EQ(h::field(6051, 6104).text, "12.50");
    h::click(6051, 6111);
  });
  h::answer_box(2);  // not yet: the dialog stays
  h::then([] {
    EXPECT_EQ(h::shown_dialogs(), std::vector<int>{6051});
    h::click(6051, 6111);
  });
  h::answer_box(1);
  // Given without an extension; the chooser adds ".i3d" from its filter, as the check on s.saved
  // shows.
  h::answer_file((dir / "weld").string());
  h::then([] { h::close_request(); });
  h::answer_box(2);  // "Exit?" No
  h::then([] { h::close_request(); });
  h::answer_box(1);

  run_program(s);

  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.saved, (dir / "weld.i3d").string());
  std::ifstream in(dir / "weld.i3d");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "12.5 3 2");  // "abc" refused; programme 1 + 2; cycles
  EXPECT_EQ(h::field(6051, 6104).text, "12.50");
  // Only two puts happen: one on opening and one after 12.5 was accepted. The refused "abc" causes
  // none.
  EXPECT_EQ(h::field(6051, 6104).puts, (V{"10.00", "12.50"}));
  EXPECT_FALSE(kit::DialogRef{6051}.shown());
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - weld.i3d");
  EXPECT_FALSE(kit::model::main_window().open);
  EXPECT_TRUE(kit::model::find_menu_node(40019)->enabled);
  EXPECT_TRUE(kit::menu_has_item(40018));
  EXPECT_FALSE(kit::menu_has_item(40000));
  EXPECT_EQ(kit::model::main_window().status, "Right click:  Floating menu  -  Left button:  Pan");

  // Type numbers here are 2 for menu, 10 for field, 3 for button and 9 for close. A field entry
  // reads left>entered, so "10:6104>6097" means leaving 6104 for the spin field. The first click
  // on 6111, made after "abc", delivered nothing.
  EXPECT_EQ(strs(h::delivered()),
            (V{"2:6149", "10:6104>6097@6051", "10:6097>6097@6051", "10:6097>6209@6051", "10:6209>6209@6051",
               "10:6209>6104@6051", "3:6111@6051", "3:6111@6051", "9:0", "9:0"}));
  // In order, the boxes are the refusal of "abc", two write prompts answered 2 then 1, and two
  // exit prompts answered 2 then 1.
  ASSERT_EQ(h::boxes().size(), 5u);
  EXPECT_EQ(h::boxes()[0].title, "Not a number");
  EXPECT_EQ(h::boxes()[1].text, "Write the data file now?");
  EXPECT_EQ(h::boxes()[1].answer, 2);
  EXPECT_EQ(h::boxes()[4].title, "Exit");
  ASSERT_EQ(h::choosers().size(), 1u);
  EXPECT_EQ(h::choosers()[0].kind, kit::ChooserKind::save_file);
  EXPECT_EQ(h::choosers()[0].title, "Save data file as...");
  EXPECT_EQ(h::choosers()[0].initial, "Untitled.i3d");
  EXPECT_EQ(h::unscripted_count(), 0);
  EXPECT_TRUE(kit::model::misses().empty());
  EXPECT_EQ(fs::current_path(), start);  // save choosers keep the folder
}

TEST_F(Session, AnExhaustedScriptEndsTheRunLoudly) {
  ProgramState s;
  h::then([] { h::menu(6149); });
  // The script holds one menu pick and no close, so the program waits past its end; the throw
  // leaves exit_code at -1.
  EXPECT_THROW(run_program(s), h::ScriptExhausted);
  EXPECT_EQ(s.exit_code, -1);
}

}  // namespace
