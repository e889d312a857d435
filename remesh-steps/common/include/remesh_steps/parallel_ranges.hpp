// Splits 0 .. count into at most `threads` contiguous ranges and runs `work(begin, end)` on each, the
// first on the calling thread. The callers write only their own range's results, so the outcome does
// not depend on the number of threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace remesh_steps {

// `grain`: about the fewest items worth a thread of their own.
template <class Work>
void parallel_ranges(std::int64_t count, int threads, Work&& work, std::int64_t grain = 256) {
  const std::int64_t parts = std::max<std::int64_t>(1, std::min<std::int64_t>({threads, count / grain + 1, count}));
  if (parts <= 1) {
    work(std::int64_t{0}, count);
    return;
  }
  std::vector<std::thread> pool;
  pool.reserve(std::size_t(parts - 1));
  for (std::int64_t t = 1; t < parts; ++t)
    pool.emplace_back([&, t] { work(count * t / parts, count * (t + 1) / parts); });
  work(std::int64_t{0}, count / parts);
  for (std::thread& th : pool) th.join();
}

}  // namespace remesh_steps
