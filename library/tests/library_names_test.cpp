// The library's name rules and the object file's head: the mesh type a head gives, the cleaning and
// checks of a typed name, the sorted insertion into a list and the numbered names of copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/object_library.hpp"

namespace fs = std::filesystem;
using library::LibraryEntry;
using library::NameRefusal;

namespace {

// Each test gets its own empty folder, named from the process id and the test's name, so separate
// runs and separate tests never see each other's files.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / (std::string("kalven_library_") + std::to_string(::getpid()) + "_" + info->name());
    // Removing the folder before making it clears leftovers from an earlier run that ended without
    // TearDown.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes the bytes in binary mode so "\r\n" reaches the file unchanged. The temporary stream is
  // closed at the end of the statement, before the path is returned.
  std::string put(const std::string& name, const std::string& bytes) const {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  fs::path dir_;
};

// Keeps the given order, unsorted, and gives each entry the file name plus ".mob".
std::vector<LibraryEntry> entries(std::initializer_list<const char*> names) {
  std::vector<LibraryEntry> v;
  for (const char* n : names) v.push_back({n, std::string(n) + ".mob"});
  return v;
}

std::vector<std::string> names_of(const std::vector<LibraryEntry>& v) {
  std::vector<std::string> n;
  for (const auto& e : v) n.push_back(e.name);
  return n;
}

using HeaderTest = Folder;

TEST_F(HeaderTest, RevisionRuleAndMeshType) {
  struct Case {
    const char* what;
    const char* bytes;  // nullptr: no file
    int mesh_type;
  };
  // The expected value is what the head reader returns, with 0 for a head it cannot use. A type of
  // 12 or 7 is returned as read, not limited to the known types.
  const Case cases[] = {
      {"revision line, type on line 2", "  4.00\r\n   6\r\n      0\r\n", 6},
      {"short first line is the type", "   1\r\n   0   0\r\n", 1},
      {"type with blanks around", " 1 \r\n   0   0\r\n", 1},
      {"LF line ends", "  4.00\n   3\n      0\n", 3},
      {"type outside 0..8 is kept", "  4.00\r\n  12\r\n", 12},
      {"type 7 is kept", "   7\r\n", 7},
      {"empty file", "", 0},
      {"text in place of the revision", "abcd\r\n   1\r\n", 0},
      {"revision without a type", "  4.00\r\n", 0},
      {"damaged body", "  4.00\r\n   3\r\n", 0},
      {"no file", nullptr, 0},
  };
  // The counter gives each case its own file. The case without bytes gets a path where nothing was
  // written.
  int i = 0;
  for (const Case& c : cases) {
    const std::string number = std::to_string(++i);
    const std::string name = "o" + number + ".mob";
    const std::string path = c.bytes ? put(name, c.bytes) : (dir_ / name).string();
    EXPECT_EQ(library::read_library_object_header(path), c.mesh_type) << c.what;
  }
}

// Cleaning trims blanks at both ends and raises a small first letter ("alpha 2" becomes "Alpha
// 2"). It keeps inner blanks and leaves a leading digit or dot as it is. The existing-name check
// ignores case, so "alpha" matches "Alpha".
TEST(LibraryNames, CleaningAndChecks) {
  const auto listed = entries({"Wheel cap", "Alpha"});
  struct Case {
    const char* typed;
    const char* stored;
    NameRefusal refusal;
  };
  const Case cases[] = {
      {"wheel cap", "Wheel cap", NameRefusal::existing},  // raised before the comparison
      {"Wheel cap", "Wheel cap", NameRefusal::existing},
      {"  alpha  ", "Alpha", NameRefusal::existing},
      {"alpha 2", "Alpha 2", NameRefusal::none},
      {" two  words inside ", "Two  words inside", NameRefusal::none},
      {"1st cap", "1st cap", NameRefusal::none},
      {"", "", NameRefusal::blank},
      {"    ", "", NameRefusal::blank},
      {"a/b", "A/b", NameRefusal::forbidden},
      {"say \"hi\"", "Say \"hi\"", NameRefusal::forbidden},
      {"back\\slash", "Back\\slash", NameRefusal::forbidden},
      {"c:d", "C:d", NameRefusal::forbidden},
      {"star*", "Star*", NameRefusal::forbidden},
      {"what?", "What?", NameRefusal::forbidden},
      {"<less", "<less", NameRefusal::forbidden},
      {"more>", "More>", NameRefusal::forbidden},
      {"bar|", "Bar|", NameRefusal::forbidden},
      {".", ".", NameRefusal::forbidden},
      {"..", "..", NameRefusal::forbidden},
      {"...", "...", NameRefusal::forbidden},
      {".hidden", ".hidden", NameRefusal::forbidden},
      {"tab\there", "Tab\there", NameRefusal::forbidden},
      {"line\nbreak", "Line\nbreak", NameRefusal::forbidden},
  };
  // The cleaned form, not the typed one, is checked.
  for (const Case& c : cases) {
    const std::string stored = library::clean_library_name(c.typed);
    EXPECT_EQ(stored, c.stored) << c.typed;
    EXPECT_EQ(library::check_library_name(stored, listed), c.refusal) << c.typed;
  }
}

// A name whose object or mesh file lies in the folder is taken, listed or not: an orphan mesh file is
// never overwritten by a new object.
TEST(LibraryNames, FilesInTheFolderTakeTheirNames) {
  // Uses its own folder rather than the fixture. EXPECT failures do not stop the test, so the
  // folder is still removed at the end.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("library_names_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // "Lone.MOB" shows that the object extension is matched in either case. "Other.txt" shows that
  // other extensions do not take a name.
  for (const char* f : {"Orphan.gen", "Lone.MOB", "Other.txt"}) std::ofstream(folder / f) << "x";
  const std::vector<LibraryEntry> listed = entries({"Listed"});
  const std::string dir = folder.string();
  EXPECT_EQ(library::check_library_name("Orphan", listed, dir), NameRefusal::existing);
  EXPECT_EQ(library::check_library_name("Lone", listed, dir), NameRefusal::existing);
  EXPECT_EQ(library::check_library_name("Listed", listed, dir), NameRefusal::existing);
  EXPECT_EQ(library::check_library_name("Other", listed, dir), NameRefusal::none);
  EXPECT_EQ(library::check_library_name("Fresh", listed, dir), NameRefusal::none);
  // Without a folder, only the listed names count.
  EXPECT_EQ(library::check_library_name("Orphan", listed), NameRefusal::none);  // no folder given
  std::filesystem::remove_all(folder);
}

// Positions are 1-based. Names are compared byte by byte, so "beta" comes after "Gamma" and "BB"
// before "Ba".
TEST(LibraryNames, SortedInsertion) {
  struct Case {
    std::vector<LibraryEntry> list;
    const char* name;
    int position;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {entries({"A1", "C1"}), "B1", 2, {"A1", "B1", "C1"}},
      {entries({"BB", "Bc"}), "Ba", 2, {"BB", "Ba", "Bc"}},  // upper case sorts before lower case
      {entries({"Alpha", "Gamma", "beta"}), "Delta", 2, {"Alpha", "Delta", "Gamma", "beta"}},
      {entries({}), "First", 1, {"First"}},
      {entries({"A", "B"}), "Z", 3, {"A", "B", "Z"}},
      {entries({"B", "C"}), "A", 1, {"A", "B", "C"}},
      {entries({"B", "C"}), "  Bb  ", 2, {"B", "Bb", "C"}},  // stored without blanks
  };
  // Each case is copied because `cases` is const and the insertion changes the list.
  for (Case c : cases) {
    EXPECT_EQ(library::insert_library_name_sorted(c.list, {c.name, "file"}), c.position) << c.name;
    EXPECT_EQ(names_of(c.list), c.after) << c.name;
  }
}

using GeneratedNameTest = Folder;

// Counting starts at _1 and steps past any number that is listed or has a ".mob" or ".gen" file in
// the folder. For example, Cap_2.gen alone pushes the result to Cap_3.
TEST_F(GeneratedNameTest, PassesOverListedNamesAndFilesOnDisk) {
  const auto listed = entries({"Cap", "Cap_1"});
  EXPECT_EQ(library::generated_name("Cap", listed, dir_.string()), "Cap_2");
  put("Cap_2.gen", "orphan mesh");
  EXPECT_EQ(library::generated_name("Cap", listed, dir_.string()), "Cap_3");
  put("Cap_3.mob", "orphan object");
  EXPECT_EQ(library::generated_name("Cap", listed, dir_.string()), "Cap_4");
  EXPECT_EQ(library::generated_name("Other", listed, dir_.string()), "Other_1");
}

using CompanionTest = Folder;

// Prefers an existing lower-case ".gen" and otherwise an existing ".GEN". When neither exists it
// gives the lower-case name.
TEST_F(CompanionTest, LowerCaseFirstThenUpperCase) {
  const std::string mob = (dir_ / "A16.MOB").string();
  EXPECT_EQ(library::companion_of(mob), (dir_ / "A16.gen").string());  // neither exists: the derived name
  put("A16.GEN", "mesh");
  EXPECT_EQ(library::companion_of(mob), (dir_ / "A16.GEN").string());
  put("A16.gen", "mesh");
  EXPECT_EQ(library::companion_of(mob), (dir_ / "A16.gen").string());
}

}  // namespace
