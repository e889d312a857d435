// libpath.lps: its lines over the defaults, and its four records of 256 characters byte for byte.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "formats/library_paths.hpp"

namespace {

// Tests how library paths come from libpath.lps. Line n of the file is used when present and not
// empty; otherwise the path falls back to a default under the program folder. A last line with no
// line end still counts. The writer emits four records blank-padded to 256 characters, and it
// refuses a path no record can carry while keeping the old file.
TEST(LibraryPathLines, EmptyShortAndMissing) {
  format_fixtures::ProgramFolder f{"kalven_paths"};
  EXPECT_EQ(formats::library_path(f.dir(), 2), f.dir() + "/Libraries/Workpieces");
  format_fixtures::write_bytes(f.file("libpath.lps"), "/e\r\n\r\n/m.dbs");
  EXPECT_EQ(formats::library_path(f.dir(), 1), "/e");
  EXPECT_EQ(formats::library_path(f.dir(), 2), f.dir() + "/Libraries/Workpieces");  // an empty line
  EXPECT_EQ(formats::library_path(f.dir(), 3), "/m.dbs");                           // no line end
  EXPECT_EQ(formats::library_path(f.dir(), 4), f.dir() + "/Machine.dbs");
}

// Path p as its record: blank-padded to 256 characters, CR LF.
std::string record(const std::string& p) { return p + std::string(256 - p.size(), ' ') + "\r\n"; }

TEST(LibraryPathFile, FourRecordsWrittenAndReadBack) {
  format_fixtures::ProgramFolder f{"kalven_paths"};
  const formats::LibraryPaths paths{
      {"/a/Electrodes", "/b c/Workpieces", "/m/Material.dbs", "/" + std::string(255, 'x')}};
  // The fourth path is already 256 characters, so its record takes no blanks.
  const std::string expected = record("/a/Electrodes") + record("/b c/Workpieces") + record("/m/Material.dbs") + "/" +
                               std::string(255, 'x') + "\r\n";
  EXPECT_EQ(formats::encode_library_paths(paths), expected);
  const std::string file = formats::library_path_file(f.dir());
  ASSERT_TRUE(formats::write_library_paths(file, paths));
  EXPECT_EQ(format_fixtures::read_bytes(file), expected);
  EXPECT_EQ(formats::read_library_paths(f.dir()).paths, paths.paths);
}

TEST(LibraryPathFile, APathNoRecordCarriesIsRefusedAndTheOldFileStays) {
  format_fixtures::ProgramFolder f{"kalven_paths"};
  const std::string file = formats::library_path_file(f.dir());
  format_fixtures::write_bytes(file, "old\r\n");
  // A 257-character path, a path ending in a blank that record padding would hide, and one holding
  // a tab.
  for (const std::string& bad : {"/" + std::string(256, 'x'), std::string("/trailing blank "), std::string("/a\tb")}) {
    SCOPED_TRACE(bad);
    formats::LibraryPaths paths = formats::default_library_paths(f.dir());
    paths.paths[2] = bad;
    const formats::Outcome o = formats::write_library_paths(file, paths);
    EXPECT_EQ(o.status, formats::Status::too_large);
    // The detail names the refused path itself.
    EXPECT_EQ(o.detail, bad);
    // A refused write leaves the earlier bytes in place.
    EXPECT_EQ(format_fixtures::read_bytes(file), "old\r\n");
  }
}

}  // namespace
