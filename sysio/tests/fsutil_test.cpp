// Files and folders: identity-based copy, non-replacing rename, sorted listings, guards, path helpers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "sysio/atomic_file.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fsutil.hpp"

namespace {

namespace fs = std::filesystem;
using sysio::IoKind;

// Each test gets its own folder, named from the process id and the test name. It is emptied before
// the test and removed after, so tests do not see each other's files.
class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sysio_fs_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void put(const fs::path& p, std::string_view s) { ASSERT_TRUE(sysio::write_file_atomically(p, s).ok()); }
  // The read status is not checked, so a missing file returns an empty string and the comparisons
  // that follow report the failure.
  std::string get(const fs::path& p) {
    std::string s;
    sysio::read_file(p, s, std::int64_t{1} << 30);
    return s;
  }
  fs::path dir;
};

TEST_F(FsTest, CopyDistinguishesTheSameFileByIdentity) {
  fs::create_directories(dir / "a");
  put(dir / "a" / "x.r3d", "step");
  ::chmod((dir / "a" / "x.r3d").c_str(), 0604);
  fs::create_symlink("a/x.r3d", dir / "link.r3d");
  // A copy onto itself is caught three ways: the same path, a path through "..", and a symbolic
  // link. A comparison of file identity, not of path strings, is needed to match all three.
  EXPECT_EQ(sysio::copy_file(dir / "a" / "x.r3d", dir / "a" / "x.r3d"), sysio::CopyResult::SameFile);
  EXPECT_EQ(sysio::copy_file(dir / "a" / "x.r3d", dir / "a" / ".." / "a" / "x.r3d"), sysio::CopyResult::SameFile);
  EXPECT_EQ(sysio::copy_file(dir / "link.r3d", dir / "a" / "x.r3d"), sysio::CopyResult::SameFile);
  EXPECT_EQ(get(dir / "a" / "x.r3d"), "step");

  EXPECT_EQ(sysio::copy_file(dir / "a" / "x.r3d", dir / "copy.r3d"), sysio::CopyResult::Ok);
  EXPECT_EQ(get(dir / "copy.r3d"), "step");
  struct stat st;
  ::stat((dir / "copy.r3d").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0604u);  // a new target gets the source's bits
  // The old content is longer than the source, so the check after the copy shows the target was
  // cut to the new length and not merely overwritten at the start.
  put(dir / "b.r3d", "longer old content");
  EXPECT_EQ(sysio::copy_file(dir / "a" / "x.r3d", dir / "b.r3d"), sysio::CopyResult::Ok);
  EXPECT_EQ(get(dir / "b.r3d"), "step");
  int e = 0;
  // The optional out-parameter receives the errno of the failure.
  EXPECT_EQ(sysio::copy_file(dir / "none", dir / "c.r3d", &e), sysio::CopyResult::SourceMissing);
  EXPECT_EQ(e, ENOENT);
  // A target in a missing folder gives Failed, and no file is left under the name that was tried.
  EXPECT_EQ(sysio::copy_file(dir / "a" / "x.r3d", dir / "no" / "c.r3d", &e), sysio::CopyResult::Failed);
  EXPECT_FALSE(fs::exists(dir / "c.r3d"));
}

TEST_F(FsTest, RenameNeverReplaces) {
  put(dir / "a.r3d", "a");
  put(dir / "b.r3d", "b");
  // The refused rename leaves both files as they were.
  EXPECT_EQ(sysio::rename_no_replace(dir / "a.r3d", dir / "b.r3d"), sysio::RenameResult::TargetExists);
  EXPECT_EQ(get(dir / "a.r3d"), "a");
  EXPECT_EQ(get(dir / "b.r3d"), "b");
  EXPECT_EQ(sysio::rename_no_replace(dir / "a.r3d", dir / "c.r3d"), sysio::RenameResult::Ok);
  EXPECT_FALSE(sysio::exists(dir / "a.r3d"));
  EXPECT_EQ(get(dir / "c.r3d"), "a");
  // The source was moved by the previous rename, so renaming it again reports SourceMissing.
  EXPECT_EQ(sysio::rename_no_replace(dir / "a.r3d", dir / "d.r3d"), sysio::RenameResult::SourceMissing);
}

TEST_F(FsTest, FilesAndFolders) {
  EXPECT_TRUE(sysio::make_folder(dir / "Work").ok());
  EXPECT_EQ(sysio::make_folder(dir / "Work").kind, IoKind::AlreadyExists);
  // make_folder creates only the last level, while make_folders creates parents and accepts a
  // folder that already exists.
  EXPECT_EQ(sysio::make_folder(dir / "x" / "y").kind, IoKind::NotFound);
  EXPECT_TRUE(sysio::make_folders(dir / "Libraries" / "Electrodes").ok());
  EXPECT_TRUE(sysio::make_folders(dir / "Libraries" / "Electrodes").ok());
  EXPECT_TRUE(sysio::is_folder(dir / "Libraries" / "Electrodes"));
  put(dir / "f.txt", "x");
  EXPECT_EQ(sysio::make_folder(dir / "f.txt").kind, IoKind::NotAFolder);
  EXPECT_TRUE(sysio::is_file(dir / "f.txt"));
  EXPECT_FALSE(sysio::is_folder(dir / "f.txt"));
  EXPECT_TRUE(sysio::is_writable(dir / "f.txt"));
  // A name that does not exist yet counts as writable when its folder can be written.
  EXPECT_TRUE(sysio::is_writable(dir / "new.txt"));
  ::chmod((dir / "f.txt").c_str(), 0444);
  EXPECT_FALSE(sysio::is_writable(dir / "f.txt"));  // the read-only attribute
  EXPECT_TRUE(sysio::remove_file(dir / "f.txt").ok());
  EXPECT_EQ(sysio::remove_file(dir / "f.txt").kind, IoKind::NotFound);
  EXPECT_EQ(sysio::remove_file(dir / "Work").kind, IoKind::IsAFolder);
}

TEST_F(FsTest, ListingIsSortedFilteredAndHidesDotNames) {
  // The names cover hidden dot names, a temporary-looking dot name, an upper-case match, and a
  // near miss with an extra letter at the end.
  for (const char* n : {"b.mob", "A16.MOB", "a.mob", ".hidden.mob", ".x.mob.123.0.tmp", "Z.gen", "a.mobx"})
    put(dir / n, "x");
  for (const char* n : {"Caps", "bars", ".git"}) fs::create_directories(dir / n);
  fs::create_symlink("Caps", dir / "linked");
  fs::create_symlink("a.mob", dir / "c.mob");
  sysio::ListOptions files;
  files.pattern = "*.mob";
  // Pattern matching ignores case, so A16.MOB is included. Dot names are hidden, and a.mobx is
  // excluded because the pattern must match the whole name. The link c.mob counts as a file. The
  // order is byte order, so upper case sorts before lower case.
  EXPECT_EQ(sysio::list_folder(dir, files), (std::vector<std::string>{"A16.MOB", "a.mob", "b.mob", "c.mob"}));
  files.pattern = "?.MOB";
  // ? matches exactly one character, so A16.MOB no longer matches.
  EXPECT_EQ(sysio::list_folder(dir, files), (std::vector<std::string>{"a.mob", "b.mob", "c.mob"}));
  sysio::ListOptions folders;
  folders.kind = sysio::ListOptions::Folders;
  folders.dot_entries = true;
  // dot_entries adds "." and "..", but .git stays hidden. A link to a folder is listed as a
  // folder, and "Caps" sorts before "bars" in byte order.
  EXPECT_EQ(sysio::list_folder(dir, folders), (std::vector<std::string>{".", "..", "Caps", "bars", "linked"}));
  sysio::IoStatus st;
  // A missing folder gives an empty list, with the reason in the optional status.
  EXPECT_TRUE(sysio::list_folder(dir / "missing", files, &st).empty());
  EXPECT_EQ(st.kind, IoKind::NotFound);

  sysio::NameSet set(dir);
  // Unlike pattern matching, NameSet lookups are case-sensitive.
  EXPECT_TRUE(set.contains("A16.MOB"));
  EXPECT_FALSE(set.contains("a16.mob"));
  EXPECT_TRUE(sysio::match_pattern("*.i3d", "case.I3D"));
  EXPECT_FALSE(sysio::match_pattern("*.i3d", "case.i3d.bak"));
  EXPECT_TRUE(sysio::match_pattern("*", ""));
  // A * can match nothing, and a later * must match across the first "b" to reach the last "b" and
  // "c".
  EXPECT_TRUE(sysio::match_pattern("a*b*c", "aXbYbZc"));
}

TEST_F(FsTest, CaseInsensitiveFallbackForReaders) {
  put(dir / "MATERIAL.DBS", "m");
  EXPECT_EQ(sysio::resolve_case_insensitive(dir / "Material.dbs"), dir / "MATERIAL.DBS");
  put(dir / "Material.dbs", "n");
  EXPECT_EQ(sysio::resolve_case_insensitive(dir / "Material.dbs"), dir / "Material.dbs");
  // With several case variants and no exact match, the first name in byte order wins. Upper-case
  // MATERIAL.DBS sorts before Material.dbs.
  EXPECT_EQ(sysio::resolve_case_insensitive(dir / "material.DBS"), dir / "MATERIAL.DBS");  // first in byte order
  // When nothing matches, the path comes back unchanged so the caller can report it as missing.
  EXPECT_EQ(sysio::resolve_case_insensitive(dir / "none.gen"), dir / "none.gen");
}

TEST_F(FsTest, RemoveTreeGuards) {
  fs::path lib = dir / "lib";
  fs::create_directories(lib / "Caps" / "sub");
  put(lib / "Caps" / "sub" / "a.mob", "x");
  fs::create_directories(dir / "outside");
  put(dir / "outside" / "keep.mob", "k");
  fs::create_symlink("../outside", lib / "link");
  // The second argument is the root that removal must stay inside. The empty path, "/", the root
  // itself, its parent, a path that climbs out through "..", a folder beside the root, and the
  // program folder are all refused.
  EXPECT_EQ(sysio::remove_tree("", lib).kind, IoKind::Refused);
  EXPECT_EQ(sysio::remove_tree("/", lib).kind, IoKind::Refused);
  EXPECT_EQ(sysio::remove_tree(lib, lib).kind, IoKind::Refused);
  EXPECT_EQ(sysio::remove_tree(lib / "..", lib).kind, IoKind::Refused);
  EXPECT_EQ(sysio::remove_tree(lib / "Caps" / ".." / "..", lib).kind, IoKind::Refused);
  EXPECT_EQ(sysio::remove_tree(dir / "outside", lib).kind, IoKind::Refused);
  EXPECT_EQ(sysio::remove_tree(sysio::program_folder(), "/").kind, IoKind::Refused);
  EXPECT_TRUE(sysio::remove_tree(lib / "link", lib).ok());  // the link goes, not what it names
  EXPECT_TRUE(sysio::exists(dir / "outside" / "keep.mob"));
  // A trailing slash is accepted, and only the named subtree goes; the root stays.
  EXPECT_TRUE(sysio::remove_tree(lib / "Caps/", lib).ok());
  EXPECT_FALSE(sysio::exists(lib / "Caps"));
  EXPECT_TRUE(sysio::exists(lib));
}

TEST_F(FsTest, CurrentAndProgramFolder) {
  fs::path before = sysio::current_folder();
  EXPECT_FALSE(sysio::program_folder().empty());
  ASSERT_TRUE(sysio::set_current_folder(dir).ok());
  EXPECT_EQ(fs::canonical(sysio::current_folder()), fs::canonical(dir));
  EXPECT_EQ(sysio::set_current_folder(dir / "missing").kind, IoKind::NotFound);
  // The test restores the starting folder so later tests that use relative paths are not affected.
  ASSERT_TRUE(sysio::set_current_folder(before).ok());
}

TEST(PathHelpers, NamesAndFields) {
  EXPECT_EQ(sysio::join("/a/b/", "c.i3d"), "/a/b/c.i3d");
  EXPECT_EQ(sysio::join("/", "c"), "/c");
  EXPECT_EQ(sysio::join("", "c"), "c");
  EXPECT_EQ(sysio::folder_of("/a/b/c.i3d"), "/a/b");
  EXPECT_EQ(sysio::folder_of("c.i3d"), "");
  EXPECT_EQ(sysio::name_of("/a/b/c.i3d"), "c.i3d");

  // Refused names are: empty, the dot names, names with a separator, names with a leading or
  // trailing blank, and names with a control character (tab or DEL).
  for (const char* bad : {"", ".", "..", "a/b", " a", "a ", "a\tb", "a\x7f"})
    EXPECT_EQ(sysio::check_plain_name(bad).kind, IoKind::BadName) << bad;
  EXPECT_TRUE(sysio::check_plain_name("Caps 16 mm").ok());

  // "/" plus 255 characters is 256 characters, the longest path accepted by default. One character
  // more gives PathTooLong, with the path kept in the status.
  std::string p256 = "/" + std::string(255, 'p');
  EXPECT_TRUE(sysio::check_field_path(p256).ok());
  sysio::IoStatus st = sysio::check_field_path(p256 + "q");
  EXPECT_EQ(st.kind, IoKind::PathTooLong);
  EXPECT_EQ(st.path, p256 + "q");
  EXPECT_EQ(sysio::check_field_path("/a\nb").kind, IoKind::PathUnwritable);
  EXPECT_EQ(sysio::check_field_path("/a\rb").kind, IoKind::PathUnwritable);
  // Line ends and a trailing blank make a path unwritable as a field, while a blank inside a path
  // is allowed.
  EXPECT_EQ(sysio::check_field_path("/a/b ").kind, IoKind::PathUnwritable);
  EXPECT_TRUE(sysio::check_field_path("/a b/c").ok());
  // The optional second argument replaces the default length limit.
  EXPECT_EQ(sysio::check_field_path("abcdef", 5).kind, IoKind::PathTooLong);

  bool drive = false;
  // Backslashes become slashes and trailing blanks are dropped. The flag reports whether the path
  // began with a drive letter.
  EXPECT_EQ(sysio::from_foreign_path("Tests\\case2.i3d   ", &drive), "Tests/case2.i3d");
  EXPECT_FALSE(drive);
  EXPECT_EQ(sysio::from_foreign_path("C:\\Cases\\a.i3d", &drive), "C:/Cases/a.i3d");
  EXPECT_TRUE(drive);
}

TEST(CasePaths, StemsAndFamily) {
  EXPECT_EQ(sysio::case_stem("/w/case.i3d"), "/w/case");
  EXPECT_EQ(sysio::case_stem("/w/case.I3D"), "/w/case");
  // Only an extension on the last name is cut, so a dot in a folder name stays.
  EXPECT_EQ(sysio::case_stem("a.b/case"), "a.b/case");  // a dotted folder is not cut
  EXPECT_EQ(sysio::case_stem("a.b/c.d.i3d"), "a.b/c.d");
  EXPECT_EQ(sysio::swap_last3("/w/obj.mob", "gen"), "/w/obj.gen");
  // swap_last3 replaces the last three characters even when there is no dot, so "abc" becomes just
  // the new suffix.
  EXPECT_EQ(sysio::swap_last3("abc", "gen"), "gen");
  EXPECT_EQ(sysio::model_file("/w/X.I3D"), "/w/X.dat");
  sysio::ResultFileFamily f = sysio::result_family("/w/X.I3D");
  EXPECT_EQ(sysio::step_file(f, 0), "/w/X_fem0.r3d");
  // Step numbers are written without padding, so step 10000 simply has more digits.
  EXPECT_EQ(sysio::step_file(f, 10000), "/w/X_fem10000.r3d");
  EXPECT_EQ(sysio::neutral_file(f, 7), "/w/X_fem7.neu");
  EXPECT_EQ(sysio::fem_restart_file(f, 12), "/w/X_fem_12.rst");
  EXPECT_EQ(sysio::tool_restart_file(f, 12), "/w/X_tool_12.rst");
  EXPECT_EQ(sysio::process_file(f, 3), "/w/X_3.tfc");
  EXPECT_EQ(sysio::elc_file(f), "/w/X.elc");
  EXPECT_EQ(sysio::wld_file(f), "/w/X.wld");
  EXPECT_EQ(sysio::wst_file(f), "/w/X.wst");
  EXPECT_EQ(sysio::log_file(f), "/w/X.log");
  EXPECT_EQ(sysio::fem_input_file(f), "/w/X_fem.dat");
  EXPECT_EQ(sysio::tool_input_file(f), "/w/X_tool.dat");
  EXPECT_EQ(sysio::initial_step_file(f), "/w/X_initial.r3d");
  EXPECT_EQ(sysio::last_step_file(f), "/w/X_last.r3d");
  EXPECT_EQ(sysio::continue_step_file(f), "/w/X_continue.r3d");
}

}  // namespace
