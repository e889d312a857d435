// Two files replaced together: a failure at any point leaves both old files (or neither new one), and
// no temporary or kept name is left in the folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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
    fs::remove_all(dir);
  }
  static void put(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  static std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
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

}  // namespace
