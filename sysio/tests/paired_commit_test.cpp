// Two files replaced together: a failure at any point leaves both old files (or neither new one), and
// no temporary or kept name is left in the folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/paired_commit.hpp"

namespace {

namespace fs = std::filesystem;

struct Pair {
  fs::path dir, a, b;
  explicit Pair(const std::string& name) {
    dir = fs::temp_directory_path() / ("sysio_pair_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    a = dir / "c_fem.dat";
    b = dir / "c_tool.dat";
  }
  ~Pair() {
    sysio::test_hooks::reset_write_faults();
    sysio::test_hooks::reset_pair_faults();
    fs::remove_all(dir);
  }
  static void put(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  static std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  int entries() const { return int(std::distance(fs::directory_iterator(dir), fs::directory_iterator())); }
  sysio::IoStatus write(const std::string& x, const std::string& y, const std::function<void()>& between = {}) {
    sysio::AtomicFile f, g;
    sysio::IoStatus st = sysio::AtomicFile::create(a, f);
    if (st.ok()) st = f.write(x);
    if (st.ok()) st = sysio::AtomicFile::create(b, g);
    if (st.ok()) st = g.write(y);
    if (!st.ok()) return st;
    if (between) between();
    return sysio::commit_together(f, g);
  }
};

TEST(PairedCommit, BothReplaced) {
  Pair p("both");
  Pair::put(p.a, "old a");
  Pair::put(p.b, "old b");
  ASSERT_TRUE(p.write("new a", "new b").ok());
  EXPECT_EQ(Pair::get(p.a), "new a");
  EXPECT_EQ(Pair::get(p.b), "new b");
  EXPECT_EQ(p.entries(), 2);
}

TEST(PairedCommit, AFailureKeepsBothOldFiles) {
  struct Case {
    const char* name;
    bool first_existed;
    std::function<void(Pair&)> between;  // after both are written, before the commit
    sysio::test_hooks::WriteFaults faults;
  };
  const Case cases[] = {
      {"the disk fills", true, {}, {3, false, 28}},
      {"the renames fail", true, {}, {-1, true, 28}},
      // The second target turns into a folder: the first is renamed, the second cannot be; the
      // first gets its old file back.
      {"the second rename fails", true, [](Pair& p) { fs::create_directories(p.b / "inside"); }, {}},
      {"the second rename fails, no first before", false,
       [](Pair& p) { fs::create_directories(p.b / "inside"); }, {}},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pair p(("case" + std::to_string(++n)).c_str());
    if (k.first_existed) Pair::put(p.a, "old a");
    const bool second_is_folder = bool(k.between);
    if (!second_is_folder) Pair::put(p.b, "old b");
    sysio::test_hooks::set_write_faults(k.faults);
    const sysio::IoStatus st = p.write("new a", "new b", k.between ? std::function<void()>([&] { k.between(p); })
                                                                   : std::function<void()>());
    sysio::test_hooks::reset_write_faults();
    EXPECT_FALSE(st.ok());
    if (k.first_existed) {
      EXPECT_EQ(Pair::get(p.a), "old a");
    } else {
      EXPECT_FALSE(fs::exists(p.a));
    }
    if (!second_is_folder) {
      EXPECT_EQ(Pair::get(p.b), "old b");
    }
    EXPECT_EQ(p.entries(), (k.first_existed ? 1 : 0) + 1);
  }
}

// The first target's old file is kept under a hidden name until the second rename has succeeded: a
// second link to it, or, where the folder takes no link, the old file renamed aside. Either way a
// failing rename puts both old files back (a target that was not there is not there), and no hidden
// name is left.
TEST(PairedCommit, OldFilesComeBackWhetherLinkedOrRenamedAside) {
  struct Case {
    const char* name;
    bool refuse_link, first_existed, second_existed;
    bool fail_first, fail_second;
  };
  const Case cases[] = {
      {"linked, the second rename fails", false, true, true, false, true},
      {"renamed aside, the second rename fails", true, true, true, false, true},
      {"renamed aside, no old second, the second rename fails", true, true, false, false, true},
      {"no old first, the second rename fails", true, false, true, false, true},
      {"no old files, the second rename fails", true, false, false, false, true},
      {"renamed aside, the first rename fails", true, true, true, true, false},
      {"linked, the first rename fails", false, true, true, true, false},
      {"renamed aside, both renamed", true, true, true, false, false},
      {"no old files, both renamed", true, false, false, false, false},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pair p("aside" + std::to_string(++n));
    if (k.first_existed) Pair::put(p.a, "old a");
    if (k.second_existed) Pair::put(p.b, "old b");
    sysio::test_hooks::set_pair_faults({k.refuse_link, k.fail_second});
    if (k.fail_first) sysio::test_hooks::set_write_faults({-1, true, EIO});
    const sysio::IoStatus st = p.write("new a", "new b");
    sysio::test_hooks::reset_write_faults();
    sysio::test_hooks::reset_pair_faults();
    const bool failed = k.fail_first || k.fail_second;
    EXPECT_EQ(st.ok(), !failed);
    std::vector<std::string> expected;
    if (!failed || k.first_existed) expected.push_back("c_fem.dat");
    if (!failed || k.second_existed) expected.push_back("c_tool.dat");
    EXPECT_EQ(p.names(), expected);
    if (!failed) {
      EXPECT_EQ(Pair::get(p.a), "new a");
      EXPECT_EQ(Pair::get(p.b), "new b");
    }
    if (failed && k.first_existed) {
      EXPECT_EQ(Pair::get(p.a), "old a");
    }
    if (failed && k.second_existed) {
      EXPECT_EQ(Pair::get(p.b), "old b");
    }
  }
}

}  // namespace
