#include "sysio/file_blocks.hpp"

#include <unistd.h>

#include <cerrno>

#include "open_for_reading.hpp"

namespace sysio {

FileBlocks::~FileBlocks() {
  if (fd_ >= 0) ::close(fd_);
}

IoStatus FileBlocks::open(const std::filesystem::path& p, std::int64_t max_bytes) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_ = p;
  max_ = max_bytes;
  read_ = 0;
  at_end_ = false;
  if (IoStatus s = open_for_reading(p, fd_, size_); !s) return s;
  if (max_bytes < 0 || size_ > max_bytes) {
    ::close(fd_);
    fd_ = -1;
    return io_error(IoKind::TooLarge, p.string(), EFBIG, "more than " + std::to_string(max_bytes) + " bytes");
  }
  return io_ok();
}

IoStatus FileBlocks::append(std::string& out, std::size_t n) {
  if (fd_ < 0) return io_error(IoKind::SystemError, path_.string(), EBADF, "not open");
  const std::size_t start = out.size();
  out.resize(start + n);
  std::size_t got = 0;
  while (got < n && !at_end_) {
    const ssize_t r = ::read(fd_, out.data() + start + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      out.resize(start);
      return io_from_errno(e, path_.string());
    }
    if (r == 0) at_end_ = true;
    got += std::size_t(r);
    read_ += r;
  }
  out.resize(start + got);
  if (read_ > max_)
    return io_error(IoKind::TooLarge, path_.string(), EFBIG, "more than " + std::to_string(max_) + " bytes");
  return io_ok();
}

IoStatus FileBlocks::rewind() {
  if (fd_ < 0) return io_error(IoKind::SystemError, path_.string(), EBADF, "not open");
  if (::lseek(fd_, 0, SEEK_SET) != 0) return io_from_errno(errno, path_.string());
  read_ = 0;
  at_end_ = false;
  return io_ok();
}

}  // namespace sysio
