// The settings and database readers take only regular files: a named pipe or a folder in a file's
// place reads as missing at once, and the reader's target stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures.hpp"
#include "formats/library_paths.hpp"
#include "formats/machine_database.hpp"
#include "formats/material_database.hpp"
#include "formats/preferences.hpp"

namespace {

using formats::Status;

TEST(RegularFiles, PipesAndFoldersReadAsMissing) {
  format_fixtures::ProgramFolder f{"kalven_regular"};
  const std::string pipe = f.file("pipe"), folder = f.file("folder");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  for (const std::string& path : {pipe, folder}) {
    SCOPED_TRACE(path);
    formats::LibraryPaths paths{{"1", "2", "3", "4"}};
    EXPECT_EQ(formats::read_library_paths(path, paths).status, Status::missing);
    EXPECT_EQ(paths.paths[2], "3");
    formats::Preferences p;
    p.machine = 7;
    EXPECT_EQ(formats::read_preferences(path, p).status, Status::missing);
    EXPECT_EQ(p.machine, 7);
    formats::MaterialTable materials;
    materials.material_count = 3;
    EXPECT_EQ(formats::read_material_database(path, materials).status, Status::missing);
    EXPECT_EQ(materials.material_count, 3);
    formats::MachineTable machines;
    machines.count = 2;
    EXPECT_EQ(formats::read_machine_database(path, machines).status, Status::missing);
    EXPECT_EQ(machines.count, 2);
  }
}

}  // namespace
