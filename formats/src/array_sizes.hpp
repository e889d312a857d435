// Sizing the arrays of the large readers: an array that must grow is made anew with huge pages
// preferred (a fresh array of a large step is otherwise filled page fault by page fault); one with
// room enough keeps it, so a reader that reads into the arrays of an earlier content makes no memory.
#pragma once

#include <cstddef>
#include <vector>

#include "sysio/memory.hpp"

namespace formats::detail {

template <class T>
void size_to(std::vector<T>& v, std::size_t n) {
  if (n > v.capacity()) {
    std::vector<T> fresh;
    fresh.reserve(n);
    sysio::prefer_huge_pages(fresh.data(), n * sizeof(T));
    v.swap(fresh);
  }
  v.resize(n);
}

}  // namespace formats::detail
