#include "open_for_reading.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace sysio {

IoStatus open_for_reading(const std::filesystem::path& p, int& fd, std::int64_t& size) {
  fd = -1;
  size = 0;
  // O_NONBLOCK makes the open of a FIFO return at once; on a regular file it changes nothing.
  const int f = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (f < 0) return io_from_errno(errno, p.string());
  struct stat st;
  if (::fstat(f, &st) != 0) {
    const int e = errno;
    ::close(f);
    return io_from_errno(e, p.string());
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(f);
    return io_error(IoKind::IsAFolder, p.string(), EISDIR);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(f);
    return io_error(IoKind::NotAFile, p.string());
  }
  fd = f;
  size = st.st_size;
  return io_ok();
}

}  // namespace sysio
