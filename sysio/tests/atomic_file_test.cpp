// Safe writing: the old file stays byte-identical on every failure, and nothing is left behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "sysio/atomic_file.hpp"
#include "sysio/direct_file.hpp"
#include "sysio/file_head.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/process.hpp"
#include "sysio/text_file.hpp"
#include "sysio/unformatted.hpp"

namespace {

namespace fs = std::filesystem;
using sysio::IoKind;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sysio_atomic_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    target = dir / "case.i3d";
    ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view(kOld)).ok());
  }
  void TearDown() override {
    sysio::test_hooks::reset_write_faults();
    fs::remove_all(dir);
  }
  std::string read(const fs::path& p) {
    std::string s;
    EXPECT_TRUE(sysio::read_file(p, s, std::int64_t{1} << 30).ok()) << p;
    return s;
  }
  // Only the expected names are in the folder: no temporary file is left.
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  static constexpr const char* kOld = "old file\r\n";
  fs::path dir, target;
};

TEST_F(AtomicFileTest, ReplacesWholeAndKeepsPermissions) {
  ::chmod(target.c_str(), 0640);
  std::string big(3 << 20, 'x');  // crosses the buffer several times
  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view(big)).ok());
  EXPECT_EQ(read(target), big);
  struct stat st;
  ::stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
}

TEST_F(AtomicFileTest, LongestNameStillGetsATemporaryFile) {
  fs::path longest = dir / (std::string(251, 'n') + ".i3d");  // 255 bytes, the limit of a name
  ASSERT_TRUE(sysio::write_file_atomically(longest, std::string_view("x")).ok());
  EXPECT_EQ(read(longest), "x");
  ASSERT_TRUE(sysio::write_file_atomically(longest, std::string_view("y")).ok());
  EXPECT_EQ(read(longest), "y");
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(AtomicFileTest, WriteFailureLeavesOldFile) {
  for (std::int64_t after : {0, 5, 1 << 20, (1 << 20) + 3}) {
    sysio::test_hooks::set_write_faults({after, false, ENOSPC});
    sysio::AtomicFile f;
    ASSERT_TRUE(sysio::AtomicFile::create(target, f).ok());
    std::string data(3 << 20, 'n');
    sysio::IoStatus st = f.write(std::string_view(data));
    if (st.ok()) st = f.commit();
    EXPECT_EQ(st.kind, IoKind::NoSpace) << after;
    EXPECT_EQ(st.sys_errno, ENOSPC);
    EXPECT_EQ(st.path, target.string());
    EXPECT_EQ(read(target), kOld);
  }
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
}

TEST_F(AtomicFileTest, RenameFailureLeavesOldFile) {
  sysio::test_hooks::set_write_faults({-1, true, EIO});
  sysio::IoStatus st = sysio::write_file_atomically(target, std::string_view("new"));
  EXPECT_FALSE(st.ok());
  EXPECT_EQ(st.sys_errno, EIO);
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
}

TEST_F(AtomicFileTest, UncommittedWriterRemovesItsTemporaryFile) {
  {
    sysio::AtomicFile f;
    ASSERT_TRUE(sysio::AtomicFile::create(target, f).ok());
    ASSERT_TRUE(f.write(std::string_view("half")).ok());
    EXPECT_EQ(names().size(), 2u);  // the hidden temporary file exists meanwhile
  }
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
}

TEST_F(AtomicFileTest, SyncedFilesAreRenamedOnlyAtCommit) {
  // Several outputs made durable first, then renamed one after the other; a file dropped after its
  // sync leaves its old target and no temporary file.
  fs::path second = dir / "other.txt";
  sysio::AtomicFile a, b;
  ASSERT_TRUE(sysio::AtomicFile::create(target, a).ok());
  ASSERT_TRUE(sysio::AtomicFile::create(second, b).ok());
  ASSERT_TRUE(a.write(std::string_view("new a")).ok());
  ASSERT_TRUE(b.write(std::string_view("new b")).ok());
  ASSERT_TRUE(a.sync().ok());
  ASSERT_TRUE(b.sync().ok());
  EXPECT_EQ(read(target), kOld);  // nothing renamed yet
  EXPECT_FALSE(fs::exists(second));
  EXPECT_FALSE(a.write(std::string_view("late")).ok());  // no writes after the sync
  ASSERT_TRUE(b.commit().ok());
  a.discard();
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(read(second), "new b");
  EXPECT_EQ(names(), (std::vector<std::string>{"case.i3d", "other.txt"}));

  sysio::test_hooks::set_write_faults({2, false, ENOSPC});
  sysio::AtomicFile c;
  ASSERT_TRUE(sysio::AtomicFile::create(target, c).ok());
  ASSERT_TRUE(c.write(std::string_view("too long")).ok());  // still buffered
  EXPECT_EQ(c.sync().kind, IoKind::NoSpace);
  EXPECT_EQ(c.commit().kind, IoKind::NoSpace);
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(names(), (std::vector<std::string>{"case.i3d", "other.txt"}));
}

// A file whose parts' places are known: written at offsets from several threads in any order, and
// made durable part way, it is the same file as written in order; a write that fails part way, on
// any thread, leaves the old file and no temporary one; in-order and offset writes are not mixed.
TEST_F(AtomicFileTest, WritesAtOffsetsFromSeveralThreads) {
  constexpr std::size_t parts = 64, part = 40000;
  std::string expected(parts * part, ' ');
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = char('a' + (i * 7 + i / part) % 26);
  auto write_all_parts = [&](sysio::AtomicFile& f) {
    std::vector<std::thread> pool;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    for (int t = 0; t < 4; ++t)
      pool.emplace_back([&] {
        // Backwards, so that the file grows from its end first.
        for (std::size_t k = next++; k < parts; k = next++) {
          const std::size_t at = (parts - 1 - k) * part;
          if (!f.write_at(at, std::string_view(expected).substr(at, part)).ok()) failed = true;
          // What is written so far made durable while the other threads go on writing.
          if (k == parts / 2 && !f.sync_written().ok()) failed = true;
        }
      });
    for (std::thread& t : pool) t.join();
    return !failed;
  };
  {
    sysio::AtomicFile f;
    ASSERT_TRUE(sysio::AtomicFile::create(target, f).ok());
    ASSERT_TRUE(write_all_parts(f));
    EXPECT_EQ(read(target), kOld);  // nothing renamed before the commit
    EXPECT_FALSE(f.write(std::string_view("in order")).ok());
    ASSERT_FALSE(f.commit().ok());  // the refused write is sticky
    EXPECT_EQ(read(target), kOld);
  }
  sysio::AtomicFile f;
  ASSERT_TRUE(sysio::AtomicFile::create(target, f).ok());
  ASSERT_TRUE(write_all_parts(f));
  ASSERT_TRUE(f.commit().ok());
  EXPECT_TRUE(read(target) == expected);
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});

  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view(kOld)).ok());
  for (std::int64_t after : {std::int64_t{0}, std::int64_t{part} + 5, std::int64_t{parts * part} - 1}) {
    SCOPED_TRACE(after);
    sysio::test_hooks::set_write_faults({after, false, ENOSPC});
    sysio::AtomicFile g;
    ASSERT_TRUE(sysio::AtomicFile::create(target, g).ok());
    EXPECT_FALSE(write_all_parts(g));
    const sysio::IoStatus st = g.commit();
    EXPECT_EQ(st.kind, IoKind::NoSpace);
    EXPECT_EQ(st.path, target.string());
    EXPECT_EQ(read(target), kOld);
    EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
  }
  sysio::test_hooks::reset_write_faults();
  sysio::AtomicFile h;
  ASSERT_TRUE(sysio::AtomicFile::create(target, h).ok());
  ASSERT_TRUE(h.write(std::string_view("in order")).ok());
  EXPECT_FALSE(h.write_at(0, "at an offset").ok());
  h.discard();
  ASSERT_TRUE(sysio::AtomicFile::create(target, h).ok());
  ASSERT_TRUE(h.write(std::string_view("in order")).ok());
  EXPECT_FALSE(h.sync_written().ok());
  h.discard();
  sysio::AtomicFile in_place;
  ASSERT_TRUE(sysio::AtomicFile::create(target, in_place, sysio::WriteMode::InPlace).ok());
  EXPECT_FALSE(in_place.write_at(0, "in place").ok());
  EXPECT_FALSE(in_place.sync_written().ok());
  in_place.discard();
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
}

// A large file replaced is let go after the rename: the new bytes are there at once, the old file's
// name is gone, and a copy of it under another name still reads whole.
TEST_F(AtomicFileTest, LargeOldFileIsReplacedWhole) {
  const std::string first(std::size_t{17} << 20, 'o'), second(std::size_t{17} << 20, 'n');
  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view(first)).ok());
  fs::create_hard_link(target, dir / "kept.i3d");
  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view(second)).ok());
  EXPECT_TRUE(read(target) == second);
  EXPECT_TRUE(read(dir / "kept.i3d") == first);
  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view(kOld)).ok());
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(names(), (std::vector<std::string>{"case.i3d", "kept.i3d"}));
}

TEST_F(AtomicFileTest, FileSizeLimitLeavesOldFile) {
  // A small RLIMIT_FSIZE makes the kernel refuse the write (EFBIG) as a full disk would.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sysio::ignore_file_size_signal();  // as the program does at start-up; else SIGXFSZ ends the child
    rlimit lim{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    std::string data(100000, 'z');
    sysio::IoStatus st = sysio::write_file_atomically(target, std::string_view(data));
    ::_exit(st.kind == IoKind::NoSpace && st.sys_errno == EFBIG ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
}

TEST_F(AtomicFileTest, ReadersOpenOnlyRegularFiles) {
  // A pipe without a writer would block an ordinary open for ever: the alarm ends a hung test.
  const fs::path fifo = dir / "libpath.lps";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::alarm(20);
  std::string s = "left over";
  for (const fs::path& p : {fifo, fs::path("/dev/zero")}) {
    EXPECT_EQ(sysio::read_file(p, s, 1 << 20).kind, IoKind::NotAFile) << p;
    EXPECT_TRUE(s.empty());
    sysio::ListReader list;
    EXPECT_EQ(sysio::ListReader::open(p, list, 1 << 20).kind, IoKind::NotAFile) << p;
    sysio::UnfReader unf;
    EXPECT_EQ(sysio::UnfReader::open(p, unf, 1 << 20).kind, IoKind::NotAFile) << p;
    sysio::DirectReader direct;
    EXPECT_EQ(sysio::DirectReader::open(p, direct).kind, IoKind::NotAFile) << p;
  }
  ::alarm(0);
  EXPECT_EQ(sysio::read_file(dir, s, 1 << 20).kind, IoKind::IsAFolder);
  EXPECT_EQ(sysio::read_file(dir / "missing", s, 1 << 20).kind, IoKind::NotFound);
}

TEST_F(AtomicFileTest, WholeFileReadsStopAtTheCallersCap) {
  const std::int64_t size = std::int64_t(std::string_view(kOld).size());
  std::string s;
  EXPECT_TRUE(sysio::read_file(target, s, size).ok());
  EXPECT_EQ(s, kOld);
  EXPECT_EQ(sysio::read_file(target, s, size - 1).kind, IoKind::TooLarge);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(sysio::read_file(target, s, -1).kind, IoKind::TooLarge);
  sysio::ListReader list;
  EXPECT_EQ(sysio::ListReader::open(target, list, size - 1).kind, IoKind::TooLarge);
  EXPECT_TRUE(list.at_end());
  sysio::UnfReader unf;
  EXPECT_EQ(sysio::UnfReader::open(target, unf, size - 1).kind, IoKind::TooLarge);
  EXPECT_EQ(unf.bytes_left(), 0u);
}

// A look at the head: the first bytes of a longer file, all of a shorter one, and the refusals of the
// whole-file read (a pipe, a device, a missing file) without blocking or growing.
TEST_F(AtomicFileTest, HeadReadsTakeTheFirstBytesOfRegularFilesOnly) {
  const std::string_view old(kOld);
  std::string s;
  EXPECT_TRUE(sysio::read_file_head(target, s, 5).ok());
  EXPECT_EQ(s, old.substr(0, 5));
  EXPECT_TRUE(sysio::read_file_head(target, s, 1 << 20).ok());
  EXPECT_EQ(s, old);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(sysio::read_file_head(dir / "pipe", s, 100).kind, IoKind::NotAFile);
  fs::create_symlink("/dev/zero", dir / "zero");
  EXPECT_EQ(sysio::read_file_head(dir / "zero", s, 100).kind, IoKind::NotAFile);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(sysio::read_file_head(dir / "missing", s, 100).kind, IoKind::NotFound);
}

TEST_F(AtomicFileTest, RefusalsBeforeAnythingIsWritten) {
  ::chmod(target.c_str(), 0444);
  EXPECT_EQ(sysio::write_file_atomically(target, std::string_view("x")).kind, IoKind::PermissionDenied);
  EXPECT_EQ(sysio::write_file_atomically(target, std::string_view("x"), sysio::WriteMode::InPlace).kind,
            IoKind::PermissionDenied);
  ::chmod(target.c_str(), 0644);
  EXPECT_EQ(read(target), kOld);
  EXPECT_EQ(sysio::write_file_atomically(dir, std::string_view("x")).kind, IoKind::IsAFolder);
  EXPECT_EQ(sysio::write_file_atomically(dir / "missing" / "a.dat", std::string_view("x")).kind, IoKind::NotFound);
  EXPECT_EQ(sysio::write_file_atomically(target / "a.dat", std::string_view("x")).kind, IoKind::NotAFolder);
  fs::create_symlink("/dev/null", dir / "null");
  EXPECT_EQ(sysio::write_file_atomically(dir / "null", std::string_view("x")).kind, IoKind::Refused);
  EXPECT_EQ(names(), (std::vector<std::string>{"case.i3d", "null"}));
}

TEST_F(AtomicFileTest, SymbolicLinkTargetIsReplacedAndLinkStays) {
  fs::create_directories(dir / "real");
  fs::path real = dir / "real" / "model.dat";
  ASSERT_TRUE(sysio::write_file_atomically(real, std::string_view("a")).ok());
  fs::create_symlink("real/model.dat", dir / "link.dat");
  ASSERT_TRUE(sysio::write_file_atomically(dir / "link.dat", std::string_view("b")).ok());
  EXPECT_TRUE(fs::is_symlink(dir / "link.dat"));
  EXPECT_EQ(read(real), "b");
  // A dangling link names the file to create.
  fs::create_symlink("real/new.dat", dir / "dangling.dat");
  ASSERT_TRUE(sysio::write_file_atomically(dir / "dangling.dat", std::string_view("c")).ok());
  EXPECT_EQ(read(dir / "real" / "new.dat"), "c");
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.dat"));
}

TEST_F(AtomicFileTest, InPlaceWritesAreChecked) {
  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view("in place"), sysio::WriteMode::InPlace).ok());
  EXPECT_EQ(read(target), "in place");
  EXPECT_EQ(names(), std::vector<std::string>{"case.i3d"});
  // A full disk: the failure is reported, not lost at close.
  sysio::test_hooks::set_write_faults({3, false, ENOSPC});
  sysio::IoStatus st = sysio::write_file_atomically(dir / "full.dat", std::string_view("xxxxx"), sysio::WriteMode::InPlace);
  sysio::test_hooks::reset_write_faults();
  EXPECT_EQ(st.kind, IoKind::NoSpace);
  // A refused field leaves the in-place target untouched too: nothing is opened before commit.
  sysio::TextFileWriter w;
  ASSERT_TRUE(sysio::TextFileWriter::create(target, w, sysio::FieldPolicy::Refuse, sysio::WriteMode::InPlace).ok());
  w.write(sysio::Format("(I2)"), 100);
  EXPECT_EQ(w.commit().kind, IoKind::FieldOverflow);
  EXPECT_EQ(read(target), "in place");
}

// Runs `write` on a thread of its own and waits for it to end. A write still waiting after a generous
// deadline fails the test; a reader then opened on `pipe` lets it end, so a regression fails instead
// of hanging.
sysio::IoStatus without_waiting(const fs::path& pipe, const std::function<sysio::IoStatus()>& write) {
  std::promise<sysio::IoStatus> done;
  std::future<sysio::IoStatus> result = done.get_future();
  std::thread writer([&] { done.set_value(write()); });
  int reader = -1;
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the write waited on " << pipe;
    reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  writer.join();  // the reader stays open until the writer is done with the pipe
  if (reader >= 0) ::close(reader);
  return result.get();
}

// A pipe or a device is refused at once in both modes, whether or not a pipe has a reader: a pipe
// without one would hold an ordinary open for ever, and with one it would take the bytes.
TEST_F(AtomicFileTest, PipesAndDevicesAreRefusedWithoutWaiting) {
  const fs::path pipe = dir / "dorvax3.dat";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir / "null.dat");
  for (bool reader_open : {false, true}) {
    const int reader = reader_open ? ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_EQ(reader >= 0, reader_open);
    for (const fs::path& p : {pipe, dir / "null.dat", fs::path("/dev/null")}) {
      for (sysio::WriteMode mode : {sysio::WriteMode::InPlace, sysio::WriteMode::Replace}) {
        SCOPED_TRACE(p.string() + (mode == sysio::WriteMode::InPlace ? " in place" : " replaced") +
                     (reader_open ? ", a reader open" : ""));
        const sysio::IoStatus st =
            without_waiting(pipe, [&] { return sysio::write_file_atomically(p, std::string_view("x"), mode); });
        EXPECT_EQ(st.kind, IoKind::Refused);
        EXPECT_EQ(st.detail, "not a regular file");
      }
    }
    if (reader >= 0) {
      char c;
      EXPECT_LE(::read(reader, &c, 1), 0);  // nothing reached the pipe
      ::close(reader);
    }
  }
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(names(), (std::vector<std::string>{"case.i3d", "dorvax3.dat", "null.dat"}));
}

// The target turns into a pipe between the writer's creation and its commit: the in-place open does
// not wait, and nothing is written into the pipe.
TEST_F(AtomicFileTest, InPlaceTargetBecomingAPipeIsRefusedAtCommit) {
  for (bool reader_open : {false, true}) {
    SCOPED_TRACE(reader_open ? "a reader open" : "no reader");
    const fs::path p = dir / (reader_open ? "mesh3.txt" : "simulation.run");
    ASSERT_TRUE(sysio::write_file_atomically(p, std::string_view(kOld)).ok());
    sysio::AtomicFile f;
    ASSERT_TRUE(sysio::AtomicFile::create(p, f, sysio::WriteMode::InPlace).ok());
    ASSERT_TRUE(f.write(std::string_view("new bytes")).ok());
    fs::remove(p);
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    const int reader = reader_open ? ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    ASSERT_EQ(reader >= 0, reader_open);
    const sysio::IoStatus st = without_waiting(p, [&] { return f.commit(); });
    EXPECT_EQ(st.kind, IoKind::Refused);
    EXPECT_EQ(st.detail, "not a regular file");
    if (reader >= 0) {
      char c;
      EXPECT_LE(::read(reader, &c, 1), 0);
      ::close(reader);
    }
    EXPECT_TRUE(fs::is_fifo(p));
  }
}

}  // namespace
