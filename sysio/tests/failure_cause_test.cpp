// The user's words for a file that could not be read or written, from the statuses the readers and
// writers really return: the same words whether a file is replaced or written in place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/io_status.hpp"

namespace {

namespace fs = std::filesystem;

class FailureCause : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sysio_cause_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "plain") << "a file, not a folder";
    fs::create_directory(dir / "folder");
  }
  void TearDown() override {
    for (const auto& e : fs::recursive_directory_iterator(dir)) fs::permissions(e.path(), fs::perms::owner_all);
    fs::remove_all(dir);
  }
  std::string at(const char* name) const { return (dir / name).string(); }
  // Whether this user is refused what the permission bits refuse (the superuser is not).
  static bool refused(const fs::path& p, int mode) { return ::access(p.c_str(), mode) != 0; }
  fs::path dir;
};

// Asked before anything is written, a write gives the cause the write itself then gives, in both
// modes, and creates nothing; a file the write would not refuse gives none. The cases the superuser
// writes all the same (a folder that takes no new files) are left out for the superuser.
TEST_F(FailureCause, AWriteAskedBeforeHandGivesTheCauseOfTheWrite) {
  std::ofstream(dir / "locked") << "old";
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::ofstream(dir / "kept") << "old";
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "closed");
  std::ofstream(dir / "closed" / "kept") << "old";
  fs::permissions(dir / "closed", fs::perms::owner_read | fs::perms::owner_exec);
  const bool closed_refuses = refused(dir / "closed", W_OK);
  struct Case {
    std::string path;
    bool applies = true;
  };
  const std::vector<Case> cases = {
      {at("none") + "/x.run"},
      {at("plain") + "/x.run"},
      {at("folder")},
      {at("locked")},
      {at("pipe")},
      {at("kept")},
      {at("new.run")},
      {at("closed") + "/x.run", closed_refuses},
      {at("closed") + "/kept", closed_refuses},
  };
  for (const sysio::WriteMode mode : {sysio::WriteMode::Replace, sysio::WriteMode::InPlace}) {
    for (const Case& k : cases) {
      if (!k.applies) continue;
      SCOPED_TRACE(k.path + (mode == sysio::WriteMode::InPlace ? " in place" : " replaced"));
      const bool existed = fs::exists(fs::symlink_status(k.path));
      const std::string asked = sysio::write_refusal_cause(k.path, mode);
      EXPECT_EQ(fs::exists(fs::symlink_status(k.path)), existed);
      const sysio::IoStatus st = sysio::write_file_atomically(k.path, std::string_view("new"), mode);
      EXPECT_EQ(asked, st.ok() ? std::string() : sysio::write_failure_cause(st, k.path));
      if (st.ok() && !existed) fs::remove(k.path);
    }
  }
  // In place, a file that takes the write needs nothing of its folder; a replacement needs a
  // temporary file beside it.
  if (closed_refuses) {
    EXPECT_EQ(sysio::write_refusal_cause(at("closed") + "/kept", sysio::WriteMode::InPlace), "");
    EXPECT_EQ(sysio::write_refusal_cause(at("closed") + "/kept", sysio::WriteMode::Replace),
              "The folder takes no new files (permission denied): " + at("closed"));
  }
  EXPECT_EQ(sysio::write_refusal_cause(at("new.run"), sysio::WriteMode::Replace), "");
  EXPECT_EQ(sysio::write_refusal_cause(at("none") + "/x.run", sysio::WriteMode::InPlace),
            "The folder does not exist: " + at("none"));
  EXPECT_EQ(sysio::write_refusal_cause(at("locked"), sysio::WriteMode::InPlace), "The file is read-only");
  EXPECT_EQ(sysio::write_refusal_cause(at("pipe"), sysio::WriteMode::Replace),
            "The name is not that of a regular file");
}

TEST_F(FailureCause, ReadCausesNameTheFile) {
  std::ofstream(dir / "big") << std::string(100, 'x');
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  std::ofstream(dir / "secret") << "x";
  fs::permissions(dir / "secret", fs::perms::none);
  struct Case {
    std::string path, cause;
    bool applies = true;
  };
  const std::vector<Case> cases = {
      {at("none.dat"), "The file does not exist: " + at("none.dat")},
      {at("folder"), "The name is that of a folder: " + at("folder")},
      {at("plain") + "/x.dat", "The folder path runs through a file: " + at("plain")},
      {at("pipe"), "The name is not that of a regular file: " + at("pipe")},
      {at("big"), "The file is too large (more than 10 bytes): " + at("big")},
      {at("secret"), "The file cannot be read (permission denied): " + at("secret"), refused(dir / "secret", R_OK)},
  };
  for (const Case& k : cases) {
    if (!k.applies) continue;
    SCOPED_TRACE(k.path);
    std::string text;
    const sysio::IoStatus st = sysio::read_file(k.path, text, 10);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(sysio::read_failure_cause(st, k.path), k.cause);
  }
}

// A folder that could not be made names the folder it was to go into, or says that a file holds its
// name. A folder that takes no new files is left out for the superuser, who writes into it all the same.
TEST_F(FailureCause, FolderCausesNameTheFolderAbove) {
  fs::create_directory(dir / "closed");
  fs::permissions(dir / "closed", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    std::string path, cause;
    bool applies = true;
  };
  const std::vector<Case> cases = {
      {at("none") + "/Animation_1", "The folder does not exist: " + at("none")},
      {at("plain") + "/Animation_1", "The folder path runs through a file: " + at("plain")},
      {at("plain"), "The name is that of a file"},
      {at("closed") + "/Animation_1", "The folder takes no new files (permission denied): " + at("closed"),
       refused(dir / "closed", W_OK)},
  };
  for (const Case& k : cases) {
    if (!k.applies) continue;
    SCOPED_TRACE(k.path);
    const sysio::IoStatus st = sysio::make_folder(k.path);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(sysio::folder_failure_cause(st, k.path), k.cause);
  }
  EXPECT_EQ(sysio::make_folder(at("folder")).kind, sysio::IoKind::AlreadyExists);
}

// A file written in place that is new to its folder is refused by the folder, as the temporary file of
// a replacement is: both name the folder. A file with write bits that its owner may not write says so
// (left out for the superuser, who may).
TEST_F(FailureCause, WriteCausesAreTheSameInBothModes) {
  std::ofstream(dir / "locked") << "old";
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir / "closed");
  fs::permissions(dir / "closed", fs::perms::owner_read | fs::perms::owner_exec);
  // Writable by its group only: it has write bits, yet its owner may not write it.
  std::ofstream(dir / "others") << "old";
  fs::permissions(dir / "others", fs::perms::group_read | fs::perms::group_write);
  struct Case {
    std::string path, cause;
    bool applies = true;
  };
  const std::vector<Case> cases = {
      {at("others"), "The file cannot be written (permission denied)", refused(dir / "others", W_OK)},
      {at("none") + "/x.run", "The folder does not exist: " + at("none")},
      {at("plain") + "/x.run", "The folder path runs through a file: " + at("plain")},
      {at("folder"), "The name is that of a folder"},
      {at("locked"), "The file is read-only"},
      {at("closed") + "/x.run", "The folder takes no new files (permission denied): " + at("closed"),
       refused(dir / "closed", W_OK)},
  };
  for (const sysio::WriteMode mode : {sysio::WriteMode::Replace, sysio::WriteMode::InPlace}) {
    for (const Case& k : cases) {
      if (!k.applies) continue;
      SCOPED_TRACE(k.path + (mode == sysio::WriteMode::InPlace ? " in place" : " replaced"));
      const sysio::IoStatus st = sysio::write_file_atomically(k.path, std::string_view("new"), mode);
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(sysio::write_failure_cause(st, k.path), k.cause);
    }
  }
  for (const char* name : {"locked", "others"}) {
    fs::permissions(dir / name, fs::perms::owner_read, fs::perm_options::add);
    std::ifstream kept(dir / name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old") << name;
  }
}

}  // namespace
