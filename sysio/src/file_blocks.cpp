/*
 * Reads a file in caller-sized blocks under a byte limit. open resets the counters and rejects a
 * file whose size already exceeds the limit. read_into loops on read until n bytes or end of file,
 * adding to the running total read_. It reports TooLarge once that total passes max_, which also
 * catches files that grow after open. append adapts read_into to a string, and rewind seeks back
 * and clears the counters.
 */
#include "sysio/file_blocks.hpp"

#include <unistd.h>

#include <cerrno>

#include "open_for_reading.hpp"

namespace sysio {

FileBlocks::~FileBlocks() {
  if (fd_ >= 0) ::close(fd_);
}

IoStatus FileBlocks::open(const std::filesystem::path& p, std::int64_t max_bytes) {
  // Reopening closes the previous descriptor first.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_ = p;
  max_ = max_bytes;
  read_ = 0;
  at_end_ = false;
  if (IoStatus s = open_for_reading(p, fd_, size_); !s) return s;
  // A negative limit rejects every file.
  if (max_bytes < 0 || size_ > max_bytes) {
    ::close(fd_);
    fd_ = -1;
    return io_error(IoKind::TooLarge, p.string(), EFBIG, "more than " + std::to_string(max_bytes) + " bytes");
  }
  return io_ok();
}

IoStatus FileBlocks::read_into(char* dst, std::size_t n, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return io_error(IoKind::SystemError, path_.string(), EBADF, "not open");
  std::size_t done = 0;
  while (done < n && !at_end_) {
    const ssize_t r = ::read(fd_, dst + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return io_from_errno(errno, path_.string());
    }
    if (r == 0) at_end_ = true;
    done += std::size_t(r);
    read_ += r;
  }
  got = done;
  // Checked after reading, so the bytes past the limit are already in dst and counted in got.
  if (read_ > max_)
    return io_error(IoKind::TooLarge, path_.string(), EFBIG, "more than " + std::to_string(max_) + " bytes");
  return io_ok();
}

IoStatus FileBlocks::append(std::string& out, std::size_t n) {
  const std::size_t start = out.size();
  out.resize(start + n);
  std::size_t got = 0;
  const IoStatus st = read_into(out.data() + start, n, got);
  // TooLarge keeps the bytes read; any other failure leaves out as it was before the call.
  if (!st && st.kind != IoKind::TooLarge) got = 0;
  out.resize(start + got);
  return st;
}

IoStatus FileBlocks::rewind() {
  if (fd_ < 0) return io_error(IoKind::SystemError, path_.string(), EBADF, "not open");
  // lseek returns the new offset, so anything but 0 is a failure.
  if (::lseek(fd_, 0, SEEK_SET) != 0) return io_from_errno(errno, path_.string());
  read_ = 0;
  at_end_ = false;
  return io_ok();
}

}  // namespace sysio
