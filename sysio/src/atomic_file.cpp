#include "sysio/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "open_for_reading.hpp"

namespace sysio {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

test_hooks::WriteFaults g_faults;
std::atomic<unsigned> g_counter{0};
// Guards the state write_at() shares between threads (the sticky error, the byte count).
std::mutex g_at_mutex;

// A replaced file at least this large is let go on a thread of its own.
constexpr std::int64_t kLetGoBytes = std::int64_t{16} << 20;

// Closes the last descriptor of a file that has lost its name: the kernel frees its pages and
// blocks then, some tens of milliseconds for hundreds of MB, which the caller need not wait for.
void let_go(int fd) {
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);
  }
}

// The file a chain of symbolic links names (the last link's target, even when it does not exist).
std::filesystem::path resolve_links(const std::filesystem::path& p) {
  std::filesystem::path r = p;
  for (int n = 0; n < 40; ++n) {
    struct stat st;
    if (::lstat(r.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    std::filesystem::path t = std::filesystem::read_symlink(r, ec);
    if (ec) break;
    r = t.is_absolute() ? t : r.parent_path() / t;
  }
  return r;
}

// Writes all bytes, honouring the test fault hook; returns errno or 0.
int write_all(int fd, const char* p, std::size_t n, std::int64_t& written) {
  while (n > 0) {
    std::size_t chunk = n;
    bool fail = false;
    if (g_faults.fail_after_bytes >= 0) {
      std::int64_t room = g_faults.fail_after_bytes - written;
      if (room <= 0) return g_faults.sys_errno;
      if (std::int64_t(chunk) > room) {
        chunk = std::size_t(room);
        fail = true;
      }
    }
    ssize_t w = ::write(fd, p, chunk);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= std::size_t(w);
    written += w;
    if (fail && std::size_t(w) == chunk) return g_faults.sys_errno;
  }
  return 0;
}

IoStatus not_a_regular_file(const std::string& shown) {
  return io_error(IoKind::Refused, shown, 0, "not a regular file");
}

void fsync_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

namespace test_hooks {
void set_write_faults(const WriteFaults& f) { g_faults = f; }
void reset_write_faults() { g_faults = WriteFaults{}; }
}  // namespace test_hooks

AtomicFile::AtomicFile(AtomicFile&& o) noexcept { *this = std::move(o); }

AtomicFile& AtomicFile::operator=(AtomicFile&& o) noexcept {
  if (this != &o) {
    if (open_) close_and_unlink();
    target_ = std::move(o.target_);
    temp_ = std::move(o.temp_);
    mode_ = o.mode_;
    open_ = o.open_;
    fd_ = o.fd_;
    mode_bits_ = o.mode_bits_;
    keep_mode_ = o.keep_mode_;
    new_mode_ = o.new_mode_;
    synced_ = o.synced_;
    in_order_ = o.in_order_;
    at_offsets_ = o.at_offsets_;
    buffer_ = std::move(o.buffer_);
    written_ = o.written_;
    error_ = std::move(o.error_);
    o.open_ = false;
    o.fd_ = -1;
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  if (open_) close_and_unlink();
}

void AtomicFile::close_and_unlink() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  open_ = false;
  buffer_.clear();
  buffer_.shrink_to_fit();
}

namespace {

// What create() finds at a target before it opens anything.
struct TargetFound {
  std::filesystem::path real;  // the links resolved
  bool exists = false;
  unsigned mode_bits = 0;  // of an existing file
};

// Refuses what no mode can write: a folder or anything but a regular file at the name, a read-only or
// refused file, a missing folder or one that is a file.
IoStatus find_target(const std::filesystem::path& target, TargetFound& out) {
  const std::string shown = target.string();
  if (target.empty() || !target.has_filename()) return io_error(IoKind::IsAFolder, shown);
  out.real = resolve_links(target);
  struct stat st;
  if (::stat(out.real.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return io_error(IoKind::IsAFolder, shown, EISDIR);
    // Renaming over a device or a pipe would replace the node itself; writing into one in place would
    // wait for a reader, or feed a device, instead of leaving a file.
    if (!S_ISREG(st.st_mode)) return not_a_regular_file(shown);
    if ((st.st_mode & 0222) == 0) return io_error(IoKind::PermissionDenied, shown, EACCES, "read-only file");
    if (::access(out.real.c_str(), W_OK) != 0) return io_from_errno(errno, shown, "refused file");
    out.exists = true;
    out.mode_bits = st.st_mode & 07777;
    return io_ok();
  }
  int e = errno;
  if (e != ENOENT) return io_from_errno(e, shown);
  std::filesystem::path parent = out.real.parent_path();
  struct stat ps;
  if (::stat(parent.empty() ? "." : parent.c_str(), &ps) != 0) return io_from_errno(errno, shown, "folder");
  if (!S_ISDIR(ps.st_mode)) return io_error(IoKind::NotAFolder, shown, ENOTDIR);
  return io_ok();
}

// What a write would be refused with before its first byte: the status the write itself would give.
IoStatus write_refusal(const std::filesystem::path& target, WriteMode mode) {
  TargetFound found;
  if (IoStatus st = find_target(target, found); !st.ok()) return st;
  // A replacement makes its temporary file in the folder, and so does a new file written in place:
  // the folder must take new files, with the details create() and the in-place open give.
  if (mode == WriteMode::Replace || !found.exists) {
    const std::filesystem::path folder = found.real.parent_path();
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
      return io_from_errno(errno, target.string(), mode == WriteMode::Replace ? "temporary file" : "new file");
  }
  return io_ok();
}

}  // namespace

std::string write_refusal_cause(const std::filesystem::path& target, WriteMode mode) {
  const IoStatus st = write_refusal(target, mode);
  return st.ok() ? std::string() : write_failure_cause(st, target.string());
}

IoStatus AtomicFile::create(const std::filesystem::path& target, AtomicFile& out, WriteMode mode) {
  out = AtomicFile{};
  const std::string shown = target.string();
  TargetFound found;
  if (IoStatus st = find_target(target, found); !st.ok()) return st;
  if (found.exists) {
    out.mode_bits_ = found.mode_bits;
    out.keep_mode_ = true;
  }
  const std::filesystem::path& real = found.real;
  out.target_ = real;
  out.mode_ = mode;
  if (mode == WriteMode::Replace) {
    std::filesystem::path folder = real.parent_path();
    // The temporary name must stay within the 255-byte limit of a name even for a long target name.
    std::string name = real.filename().string().substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string tmp =
          "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(g_counter.fetch_add(1)) + ".tmp";
      std::filesystem::path tp = folder.empty() ? std::filesystem::path(tmp) : folder / tmp;
      int fd = ::open(tp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        out.fd_ = fd;
        out.temp_ = tp;
        break;
      }
      if (errno != EEXIST) return io_from_errno(errno, shown, "temporary file");
    }
    if (out.fd_ < 0) return io_error(IoKind::AlreadyExists, shown, EEXIST, "temporary file");
  }
  out.open_ = true;
  out.buffer_.reserve(mode == WriteMode::Replace ? kBufferSize : 4096);
  return io_ok();
}

IoStatus AtomicFile::write(std::span<const std::byte> bytes) {
  return write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

IoStatus AtomicFile::write(std::string_view text) {
  if (!error_.ok()) return error_;
  if (!open_) return error_ = io_error(IoKind::SystemError, target_.string(), EBADF, "not open");
  if (synced_) return error_ = io_error(IoKind::SystemError, target_.string(), EBADF, "already synced");
  if (at_offsets_) return error_ = io_error(IoKind::SystemError, target_.string(), EINVAL, "written at offsets");
  in_order_ = true;
  if (mode_ == WriteMode::Replace && buffer_.size() + text.size() > kBufferSize) {
    IoStatus st = flush();
    if (!st.ok()) return st;
    if (text.size() >= kBufferSize) {
      int e = write_all(fd_, text.data(), text.size(), written_);
      if (e != 0) return error_ = io_from_errno(e, target_.string());
      return io_ok();
    }
  }
  buffer_.append(text);
  return io_ok();
}

IoStatus AtomicFile::flush() {
  if (!error_.ok()) return error_;
  if (fd_ >= 0 && !buffer_.empty()) {
    int e = write_all(fd_, buffer_.data(), buffer_.size(), written_);
    buffer_.clear();
    if (e != 0) return error_ = io_from_errno(e, target_.string());
  }
  return io_ok();
}

IoStatus AtomicFile::write_at(std::uint64_t offset, std::string_view bytes) {
  std::size_t n = bytes.size();
  bool cut = false;
  {
    std::lock_guard lock(g_at_mutex);
    if (!error_.ok()) return error_;
    if (!open_ || fd_ < 0 || mode_ != WriteMode::Replace)
      return error_ = io_error(IoKind::SystemError, target_.string(), EBADF, "not open for writing at offsets");
    if (synced_) return error_ = io_error(IoKind::SystemError, target_.string(), EBADF, "already synced");
    if (in_order_) return error_ = io_error(IoKind::SystemError, target_.string(), EINVAL, "written in order");
    at_offsets_ = true;
    if (g_faults.fail_after_bytes >= 0) {
      const std::int64_t room = g_faults.fail_after_bytes - written_;
      if (room <= 0)
        n = 0, cut = true;
      else if (std::int64_t(n) > room)
        n = std::size_t(room), cut = true;
    }
    written_ += std::int64_t(n);
  }
  const char* p = bytes.data();
  off_t at = off_t(offset);
  int e = 0;
  for (std::size_t left = n; left > 0;) {
    const ssize_t w = ::pwrite(fd_, p, left, at);
    if (w < 0) {
      if (errno == EINTR) continue;
      e = errno;
      break;
    }
    p += w, at += w, left -= std::size_t(w);
  }
  if (e == 0 && cut) e = g_faults.sys_errno;
  if (e != 0) {
    std::lock_guard lock(g_at_mutex);
    if (error_.ok()) error_ = io_from_errno(e, target_.string());
    return error_;
  }
  // Only a hint: a failure to start the write-out shows, if it matters, at the fsync.
  if (n > 0) ::sync_file_range(fd_, off_t(offset), off_t(n), SYNC_FILE_RANGE_WRITE);
  return io_ok();
}

IoStatus AtomicFile::sync_written() {
  {
    std::lock_guard lock(g_at_mutex);
    if (!error_.ok()) return error_;
    if (!open_ || fd_ < 0 || mode_ != WriteMode::Replace || synced_)
      return error_ = io_error(IoKind::SystemError, target_.string(), EBADF, "not open for writing");
    if (in_order_) return error_ = io_error(IoKind::SystemError, target_.string(), EINVAL, "written in order");
  }
  if (::fdatasync(fd_) != 0) {
    const int e = errno;
    std::lock_guard lock(g_at_mutex);
    if (error_.ok()) error_ = io_from_errno(e, target_.string());
    return error_;
  }
  return io_ok();
}

IoStatus AtomicFile::sync() {
  if (!open_) return io_error(IoKind::SystemError, target_.string(), EBADF, "not open");
  if (mode_ != WriteMode::Replace || synced_) return error_;
  const std::string shown = target_.string();
  IoStatus st = flush();
  if (st.ok() && (keep_mode_ || new_mode_) && ::fchmod(fd_, mode_bits_) != 0) st = io_from_errno(errno, shown);
  if (st.ok() && ::fsync(fd_) != 0) st = io_from_errno(errno, shown);
  if (st.ok()) {
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) st = io_from_errno(errno, shown);
  }
  if (!st.ok()) return error_ = st;
  synced_ = true;
  buffer_.clear();
  buffer_.shrink_to_fit();
  return st;
}

IoStatus AtomicFile::commit() {
  if (!open_) return io_error(IoKind::SystemError, target_.string(), EBADF, "not open");
  const std::string shown = target_.string();
  IoStatus st = error_;
  if (st.ok() && mode_ == WriteMode::Replace) {
    st = sync();
    if (st.ok() && g_faults.fail_commit) st = io_from_errno(g_faults.sys_errno, shown);
    // A large old file is held open over the rename and let go afterwards.
    int old_fd = -1;
    if (st.ok() && keep_mode_) {
      struct stat os;
      old_fd = ::open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
      if (old_fd >= 0 && (::fstat(old_fd, &os) != 0 || !S_ISREG(os.st_mode) || os.st_size < kLetGoBytes)) {
        ::close(old_fd);
        old_fd = -1;
      }
    }
    if (st.ok() && ::rename(temp_.c_str(), target_.c_str()) != 0) st = io_from_errno(errno, shown);
    if (old_fd >= 0) {
      if (st.ok())
        let_go(old_fd);
      else
        ::close(old_fd);
    }
    if (st.ok()) {
      temp_.clear();
      fsync_folder(target_.parent_path());
    }
  } else if (st.ok()) {
    st = write_in_place(nullptr);
  }
  close_and_unlink();
  return st;
}

// In place: the target truncated, the held bytes and then every chunk written, fsync and close
// checked. The target may have become a pipe or a device since create() looked at it: the open does
// not wait (O_NONBLOCK; a pipe without a reader fails with ENXIO) and nothing is truncated or written
// before the open file is seen to be a regular file.
IoStatus AtomicFile::write_in_place(const std::function<std::string_view()>* next) {
  const std::string shown = target_.string();
  int fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                  new_mode_ ? mode_bits_ : 0666);
  // A target that create() did not find is a new file of its folder: a refusal is the folder's.
  if (fd < 0)
    return errno == ENXIO ? not_a_regular_file(shown) : io_from_errno(errno, shown, keep_mode_ ? "" : "new file");
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return io_from_errno(e, shown);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return not_a_regular_file(shown);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    const int e = errno;
    ::close(fd);
    return io_from_errno(e, shown);
  }
  int e = g_faults.fail_commit ? g_faults.sys_errno : write_all(fd, buffer_.data(), buffer_.size(), written_);
  while (e == 0 && next) {
    const std::string_view chunk = (*next)();
    if (chunk.empty()) break;
    e = write_all(fd, chunk.data(), chunk.size(), written_);
  }
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  return e != 0 ? io_from_errno(e, shown) : io_ok();
}

IoStatus AtomicFile::commit_chunks(const std::function<std::string_view()>& next) {
  if (!open_) return io_error(IoKind::SystemError, target_.string(), EBADF, "not open");
  if (mode_ == WriteMode::Replace) {
    while (error_.ok()) {
      const std::string_view chunk = next();
      if (chunk.empty()) break;
      write(chunk);
    }
    return commit();
  }
  IoStatus st = error_.ok() ? write_in_place(&next) : error_;
  close_and_unlink();
  return st;
}

void AtomicFile::set_new_file_mode(unsigned bits) {
  if (!keep_mode_) {
    mode_bits_ = bits & 07777;
    new_mode_ = true;
  }
}

void AtomicFile::discard() {
  if (open_) close_and_unlink();
  error_ = io_ok();
}

IoStatus write_file_atomically(const std::filesystem::path& target, std::string_view text, WriteMode mode) {
  AtomicFile f;
  IoStatus st = AtomicFile::create(target, f, mode);
  if (!st.ok()) return st;
  // In place the bytes go straight from the caller's text, not through the held buffer.
  if (mode == WriteMode::InPlace) {
    return f.commit_chunks([&text] { return std::exchange(text, std::string_view()); });
  }
  st = f.write(text);
  if (!st.ok()) return st;  // the destructor removes the temporary file
  return f.commit();
}

IoStatus write_file_atomically(const std::filesystem::path& target, std::span<const std::byte> bytes, WriteMode mode) {
  return write_file_atomically(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               mode);
}

IoStatus read_file(const std::filesystem::path& p, std::string& out, std::int64_t max_bytes) {
  out.clear();
  int fd = -1;
  std::int64_t size = 0;
  if (IoStatus s = open_for_reading(p, fd, size); !s) return s;
  auto too_large = [&] {
    ::close(fd);
    out.clear();
    out.shrink_to_fit();
    return io_error(IoKind::TooLarge, p.string(), EFBIG, "more than " + std::to_string(max_bytes) + " bytes");
  };
  if (max_bytes < 0 || size > max_bytes) return too_large();
  if (size > 0) out.reserve(std::size_t(size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      out.clear();
      return io_from_errno(e, p.string());
    }
    if (n == 0) break;
    // The file may grow while it is read: the cap holds for what is read, not only for the size seen.
    if (std::int64_t(out.size()) + n > max_bytes) return too_large();
    out.append(buf, std::size_t(n));
  }
  ::close(fd);
  return io_ok();
}

}  // namespace sysio
