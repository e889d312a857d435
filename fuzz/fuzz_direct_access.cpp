// Direct-access files of 8-byte records, read from a file as the program reads them: record numbers
// and block lengths come from the leading bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "sysio/direct_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  std::int64_t picks[4];
  for (auto& p : picks) p = static_cast<std::int32_t>(in.u32());
  const auto file = in.rest();
  // A memory file: a regular file for the reader, no disk traffic.
  const int fd = ::memfd_create("fuzz_direct", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (!file.empty() && ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
    ::close(fd);
    return 0;
  }
  sysio::DirectReader r;
  if (sysio::DirectReader::open("/proc/self/fd/" + std::to_string(fd), r)) {
    for (std::int64_t k = 1; k <= r.records() && k <= 64; ++k) {
      std::int32_t i = 0;
      double d = 0;
      float f = 0;
      r.integer(k, i);
      r.real(k, d);
      r.real(k, f);
    }
    for (std::int64_t p : picks) {
      std::int32_t i = 0;
      double d = 0;
      r.integer(p, i);
      r.real(p, d);
      std::vector<float> fs(static_cast<std::size_t>(p & 63));
      std::vector<double> ds(fs.size());
      std::vector<std::int32_t> is(fs.size());
      r.reals(p >> 6, fs);
      r.reals(p >> 6, ds);
      r.integers(p >> 6, is);
    }
  }
  ::close(fd);
  return 0;
}
