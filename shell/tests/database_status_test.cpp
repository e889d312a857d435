// The status codes the dialogs take from a database load: the machine database's 0/1/2 and the
// material database's -1, written only on failure.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "shell/machine_database.hpp"
#include "shell/material_database.hpp"

namespace {

using format_fixtures::ProgramFolder;

TEST(DatabaseStatus, MachineDatabaseCodes) {
  ProgramFolder folder{"kalven_status"};
  formats::MachineDatabaseContent good;
  good.machines = {format_fixtures::fixture_machine("M", 1, 1, {{1, 2}})};
  formats::MachineDatabaseContent old_version = good;
  old_version.version = 8.8;
  const std::string good_bytes = formats::encode_machine_database(good);
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    int status;
  };
  const Case cases[] = {
      {"loaded", good_bytes, 0},
      {"a version this program does not read", formats::encode_machine_database(old_version), 1},
      {"damaged", good_bytes.substr(0, good_bytes.size() - 20), 2},
      {"missing", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder.file("Machine.dbs"));
    if (!c.bytes.empty()) format_fixtures::write_bytes(folder.file("Machine.dbs"), c.bytes);
    shell::MachineTable t;
    EXPECT_EQ(shell::load_machine_database(folder.dir(), t), c.status);
  }
}

TEST(DatabaseStatus, MaterialDatabaseWritesOnlyMinusOne) {
  ProgramFolder folder{"kalven_status"};
  shell::MaterialTable table;
  int status = 0;
  shell::load_material_database(status, folder.dir(), table);
  EXPECT_EQ(status, -1);
  ASSERT_TRUE(formats::write_material_database(folder.file("Material.dbs"), format_fixtures::fixture_materials({1})));
  // A status that comes in non-zero stays as it was on success.
  status = 7;
  shell::load_material_database(status, folder.dir(), table);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(table.material_count, 1);
}

}  // namespace
