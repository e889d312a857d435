// Message boxes and file choosers as scripted in the headless kit.
#include "kit_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace h = kit::headless;
namespace fs = std::filesystem;

// Each test gets its own temporary folder holding cases/weld.i3d, and the current folder is put
// back afterwards, since the open chooser moves it.
class Boxes : public HeadlessKit {
 protected:
  void SetUp() override {
    HeadlessKit::SetUp();
    start = fs::current_path();
    dir = fs::temp_directory_path() / ("kit_boxes_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "cases");
    // The file must exist: an open chooser answered with a missing file throws ScriptError.
    std::ofstream(dir / "cases" / "weld.i3d") << "x";
  }
  void TearDown() override {
    // The folder is restored before removal because a test may have made dir, or a folder inside
    // it, current.
    fs::current_path(start);
    fs::remove_all(dir);
    HeadlessKit::TearDown();
  }
  fs::path start, dir;
};

TEST_F(Boxes, MessageBoxesAnswerAsScriptedOrWithTheirDefault) {
  h::answer_box(2);
  EXPECT_EQ(kit::message_box(kit::bb_yes_no, kit::bi_question, "Save changes?\r\nAll edits are lost.", "Exit"), 2);
  h::answer_box(2);
  // This box consumes the scripted 2 yet answers 1, so the next box finds no script.
  EXPECT_EQ(kit::message_box(kit::bb_ok, kit::bi_exclamation, "Done", "Info"), 1);       // OK is 1 whatever happens
  EXPECT_EQ(kit::message_box(kit::bb_yes_no, kit::bi_stop, "Delete?", "Delete", 2), 2);  // unanswered: default
  h::answer_box(7);  // a close box of a Yes/No box counts as No
  EXPECT_EQ(kit::message_box(kit::bb_yes_no, kit::bi_question, "Sure?", "Q"), 2);
  const auto& b = h::boxes();
  ASSERT_EQ(b.size(), 4u);
  // The record keeps the text with \r\n turned into \n.
  EXPECT_EQ(b[0].text, "Save changes?\nAll edits are lost.");
  EXPECT_EQ(b[0].title, "Exit");
  EXPECT_EQ(b[0].buttons, kit::bb_yes_no);
  EXPECT_EQ(b[0].icon, kit::bi_question);
  EXPECT_FALSE(b[0].unscripted);
  EXPECT_TRUE(b[2].unscripted);
  EXPECT_EQ(b[2].default_button, 2);
  EXPECT_EQ(h::unscripted_count(), 1);
}

TEST_F(Boxes, OpenChooserReturnsAnAbsolutePathAndMovesTheCurrentFolder) {
  fs::current_path(dir);
  h::answer_file("cases/weld.i3d");
  // The filter alternates description and pattern, each closed by a bar; the last argument picks a
  // pair counting from 1.
  auto p = kit::choose_open_file("Data files|*.i3d|All|*.*|", "Open data file", "", 1);
  ASSERT_TRUE(p);
  // The relative answer is resolved against the current folder, dir.
  EXPECT_EQ(fs::path(*p), dir / "cases" / "weld.i3d");
  // Without a FolderRule the chooser makes the file's folder current and records the change.
  EXPECT_EQ(fs::current_path(), dir / "cases");
  ASSERT_EQ(h::folder_changes().size(), 1u);
  EXPECT_EQ(fs::path(h::folder_changes()[0]), dir / "cases");

  fs::current_path(dir);
  h::answer_file((dir / "cases" / "weld.i3d").string());
  p = kit::choose_open_file("Batch files|*.fil|", "Open", "", 1, kit::FolderRule::keep);
  ASSERT_TRUE(p);
  EXPECT_EQ(fs::current_path(), dir);  // keep: the current folder stays

  // An explicit nullopt cancels as a scripted answer; the second call finds no script and cancels
  // as unscripted, so c[2] and c[3] differ in that flag.
  h::answer_file(std::nullopt);
  EXPECT_FALSE(kit::choose_open_file("Data files|*.i3d|", "Open", ""));
  EXPECT_FALSE(kit::choose_open_file("Data files|*.i3d|", "Open", ""));  // unanswered: cancelled
  h::answer_file("cases/missing.i3d");
  EXPECT_THROW(kit::choose_open_file("Data files|*.i3d|", "Open", ""), h::ScriptError);

  const auto& c = h::choosers();
  // The chooser that threw on the missing file is still recorded, making five.
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].kind, kit::ChooserKind::open_file);
  EXPECT_EQ(c[0].filter, "Data files|*.i3d|All|*.*|");
  EXPECT_EQ(c[0].title, "Open data file");
  EXPECT_EQ(c[0].rule, kit::FolderRule::make_current);
  EXPECT_EQ(c[1].rule, kit::FolderRule::keep);
  EXPECT_FALSE(c[2].unscripted);
  EXPECT_TRUE(c[3].unscripted);
}

TEST_F(Boxes, SaveChooserAddsTheFilterExtensionAndKeepsTheFolder) {
  fs::current_path(dir);
  const char* filter = "BMP|*.bmp|EPS|*.eps|PCX|*.pcx|PNG|*.png|";
  struct SaveCase {
    const char* answer;
    int index;
    fs::path want;
  };
  // A bare name takes the extension of the chosen pair (index 4 gives .png, 1 gives .bmp), a name
  // that has an extension keeps it in its own case, a folder part resolves against dir, and an
  // absolute path is kept as given.
  const SaveCase cases[] = {
      {"view", 4, dir / "view.png"},       {"view", 1, dir / "view.bmp"},
      {"view.PCX", 4, dir / "view.PCX"},   {"cases/out", 2, dir / "cases" / "out.eps"},
      {"/tmp/abs.png", 4, "/tmp/abs.png"},
  };
  for (const auto& c : cases) {
    h::answer_file(c.answer);
    // The initial name is padded with blanks as a fixed-width field would be.
    auto p = kit::choose_save_file(filter, "Save view as", "Untitled.png                    ", c.index);
    ASSERT_TRUE(p) << c.answer;
    EXPECT_EQ(fs::path(*p), c.want) << c.answer;
  }
  EXPECT_EQ(fs::current_path(), dir);
  EXPECT_EQ(h::choosers()[0].initial, "Untitled.png");  // blank padding of a path field goes
  EXPECT_EQ(h::choosers()[0].filter_index, 4);
  // No save here moved the current folder, so nothing is recorded.
  EXPECT_TRUE(h::folder_changes().empty());
}

TEST_F(Boxes, FolderChooser) {
  h::answer_folder(dir.string());
  auto p = kit::choose_folder("Library folder", "/");
  ASSERT_TRUE(p);
  EXPECT_EQ(fs::path(*p), dir);
  EXPECT_EQ(fs::current_path(), start);
  h::answer_folder((dir / "nothing").string());
  // A folder that does not exist is a script error, not a cancel.
  EXPECT_THROW(kit::choose_folder("Library folder", "/"), h::ScriptError);
  EXPECT_EQ(h::choosers()[0].kind, kit::ChooserKind::folder);
}

TEST_F(Boxes, FiltersSplitIntoDescriptionsAndExtensions) {
  // Each pair yields its description and the patterns split at ';' with the leading "*." dropped,
  // so "*.*" becomes "*".
  auto f = kit::split_filter("Result files|*.neu;*.r3d|All files|*.*|");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].first, "Result files");
  EXPECT_EQ(f[0].second, (std::vector<std::string>{"neu", "r3d"}));
  EXPECT_EQ(f[1].second, (std::vector<std::string>{"*"}));
  EXPECT_TRUE(kit::split_filter("").empty());
  EXPECT_EQ(kit::split_filter("Data|*.i3d").size(), 1u);  // the closing bar may be missing
}

}  // namespace
