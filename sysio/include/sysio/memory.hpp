#pragma once
// Memory hints for the large arrays of the file readers.
#include <cstddef>
#include <vector>

namespace sysio {

// Asks the system to back the whole pages of [p, p + bytes) with huge pages when they are first
// touched: a reader that fills a fresh array of hundreds of MB then takes a fraction of the page
// faults. Only a hint; nothing happens where the system does not offer it.
void prefer_huge_pages(void* p, std::size_t bytes);

// v.resize(n), with any new storage given the hint before it is filled.
template <class T, class A>
void resize_preferring_huge_pages(std::vector<T, A>& v, std::size_t n) {
  if (n > v.capacity()) {
    v.reserve(n);
    prefer_huge_pages(v.data() + v.size(), (n - v.size()) * sizeof(T));
  }
  v.resize(n);
}

// v.reserve(n), with any new storage given the hint before it is filled.
template <class T, class A>
void reserve_preferring_huge_pages(std::vector<T, A>& v, std::size_t n) {
  if (n > v.capacity()) {
    v.reserve(n);
    prefer_huge_pages(v.data(), v.capacity() * sizeof(T));
  }
}

}  // namespace sysio
