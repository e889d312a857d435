// Large work arrays. On some systems (virtual machines above all) the first touch of every fresh
// 4 KB page costs more than the work done in it; blocks of several megabytes are therefore advised
// to use 2 MB pages before they are first written. Contents and results are unchanged.
#pragma once

#include <cstddef>
#include <vector>

namespace sysio {

// Advises the whole 2 MB pages inside [p, p + bytes) to be huge pages, where the system allows it;
// does nothing for blocks under 4 MB. Call it before the block is first written.
void advise_large_block(void* p, std::size_t bytes);

// v.resize(n), with any new storage advised before it is filled.
template <class T, class A>
void resize_large(std::vector<T, A>& v, std::size_t n) {
  if (n > v.capacity()) {
    v.reserve(n);
    advise_large_block(v.data() + v.size(), (n - v.size()) * sizeof(T));
  }
  v.resize(n);
}

}  // namespace sysio
