/*
 * Asks the kernel to back large memory ranges with huge pages where the platform defines
 * MADV_HUGEPAGE, and does nothing elsewhere.
 */
#include "sysio/memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace sysio {

void prefer_huge_pages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t huge = std::size_t(2) << 20;
  // Ranges under two huge pages (4 MiB) are left alone.
  if (bytes < 2 * huge) return;
  const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  // Only whole pages inside the range are advised: begin rounds up and end rounds down. With
  // 4096-byte pages, p at 0x1001 gives a begin of 0x2000.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / page * page;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

}  // namespace sysio
