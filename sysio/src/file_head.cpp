/*
 * Reads at most max_bytes from the start of a file into out, fewer if the file is shorter or ends
 * early; on a read error out is left empty.
 */
#include "sysio/file_head.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "open_for_reading.hpp"

namespace sysio {

IoStatus read_file_head(const std::filesystem::path& p, std::string& out, std::int64_t max_bytes) {
  out.clear();
  int fd = -1;
  std::int64_t size = 0;
  if (IoStatus s = open_for_reading(p, fd, size); !s) return s;
  // For example, size 100 with max 40 gives 40; a negative max gives 0.
  const std::int64_t want = std::max<std::int64_t>(0, std::min(size, max_bytes));
  out.resize(std::size_t(want));
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      out.clear();
      return io_from_errno(e, p.string());
    }
    // End of file before want, because the file shrank; the bytes already read are kept.
    if (n == 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  out.resize(got);
  return io_ok();
}

}  // namespace sysio
