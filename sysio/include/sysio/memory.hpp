#pragma once
// Memory hints for the large arrays of the file readers.
#include <cstddef>

namespace sysio {

// Asks the system to back the whole pages of [p, p + bytes) with huge pages when they are first
// touched: a reader that fills a fresh array of hundreds of MB then takes a fraction of the page
// faults. Only a hint; nothing happens where the system does not offer it.
void prefer_huge_pages(void* p, std::size_t bytes);

}  // namespace sysio
