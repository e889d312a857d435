#pragma once
// Test helpers for the keeping resizes: stamp every value of an array with a value derived from
// its position, then check after a resize that the kept box still holds the stamps and that every
// other value is the new-entry value.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>

#include "core/one_based.hpp"

namespace table_check {

template <int R>
using Index = std::array<int, R>;

template <int R>
Index<R> index_of(std::size_t linear, const Index<R>& ext) {
  Index<R> i{};
  for (int d = 0; d < R; ++d) {
    const std::size_t e = static_cast<std::size_t>(ext[static_cast<std::size_t>(d)]);
    i[static_cast<std::size_t>(d)] = static_cast<int>(linear % e) + 1;
    linear /= e;
  }
  return i;
}

template <int R>
std::size_t linear_of(const Index<R>& i, const Index<R>& ext) {
  std::size_t l = 0;
  for (int d = R - 1; d >= 0; --d)
    l = l * static_cast<std::size_t>(ext[static_cast<std::size_t>(d)]) +
        static_cast<std::size_t>(i[static_cast<std::size_t>(d)] - 1);
  return l;
}

template <int R>
std::string show(const Index<R>& i) {
  std::ostringstream s;
  s << "(";
  for (int d = 0; d < R; ++d) s << (d ? "," : "") << i[static_cast<std::size_t>(d)];
  s << ")";
  return s.str();
}

// A value no default takes: base + position + 1 in the array's layout at stamping time.
template <typename T, int R>
T stamp_at(const Index<R>& i, const Index<R>& ext, int base) {
  return static_cast<T>(base + static_cast<int>(linear_of<R>(i, ext)) + 1);
}

template <typename T, int R>
void stamp(core::OneBased<T, R>& a, int base) {
  for (std::size_t k = 0; k < a.size(); ++k) a.data()[k] = static_cast<T>(base + static_cast<int>(k) + 1);
}

// Checks extents, the stamps inside `keep` (indexes within the stamped extents `old_ext`) and
// `fresh(index)` everywhere else.
template <typename T, int R>
void expect_kept(const core::OneBased<T, R>& a, const Index<R>& new_ext, const Index<R>& old_ext, const Index<R>& keep,
                 int base, const std::function<T(const Index<R>&)>& fresh, const std::string& what) {
  ASSERT_TRUE(a.exists()) << what;
  ASSERT_EQ(a.extents(), new_ext) << what;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const Index<R> i = index_of<R>(k, new_ext);
    bool kept = true;
    for (int d = 0; d < R; ++d) kept = kept && i[static_cast<std::size_t>(d)] <= keep[static_cast<std::size_t>(d)];
    const T want = kept ? stamp_at<T, R>(i, old_ext, base) : fresh(i);
    ASSERT_EQ(a.data()[k], want) << what << " at " << show<R>(i) << (kept ? " (kept)" : " (new)");
  }
}

template <typename T, int R>
std::function<T(const Index<R>&)> all(T v) {
  return [v](const Index<R>&) { return v; };
}

}  // namespace table_check
