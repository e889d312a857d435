#pragma once
// Working arrays that are kept between calls and only ever grow, so repeated calls on meshes of one
// size allocate nothing.
#include <cstddef>
#include <vector>

namespace core {

// The data of v, made to hold at least n entries (what it held is not cleared).
template <typename T>
T* room(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

}  // namespace core
