// The profile elimination and the two substitutions behind the least-squares projection.
//
// Every entry (r, c) of the upper triangle takes the updates of the pivot rows i < r in ascending
// order: acc = acc - u(i, c) * d(i, r), where u(i, c) is the finished, unscaled entry of row i and
// d(i, r) = u(i, r) / u(i, i) the factor stored once column r is done. Any order of work that keeps
// this sequence for each entry gives the same bits, so the elimination below works on panels of
// columns, eight columns side by side in a vector, several rows at once in registers, and splits the
// columns of a panel among threads; no sum is ever reassociated and no multiply is fused.
//
// Out of the profile the band holds zeros, and the tiled elimination lets those zeros take part in
// the updates where the plain one leaves them out: a product with a finite factor is then +-0, and
// subtracting +-0 changes no entry (no entry is -0: sums that start at +0 never give -0). A factor
// of 0 is skipped by the plain elimination; with finite entries its product is +-0 as well. So the
// tiled panels hold bit for bit whenever every value stays finite. The input is checked first and
// each panel before its columns are stored; a panel that is not finite, or whose pivot is not
// positive, is left as it was and the rest is eliminated column by column in the plain way.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include <sys/mman.h>

#include "remesh_steps/field_averaging.hpp"
#include "remesh_steps/parallel_ranges.hpp"
#include "vector_lanes.hpp"

namespace remesh_steps {

namespace {

using lanes::load4;
using lanes::load8;
using lanes::store4;
using lanes::store8;
using lanes::Vec4;
using lanes::Vec8;

constexpr int lane = 8;        // columns in a vector
constexpr int block_rows = 6;  // rows updated together

// Six rows of a panel, `chunks` runs of eight columns `stride` apart (row k at x + 8k), take the
// updates of `count` earlier rows (row i at u + 8i) with factors d[6i + k]; then, when t is given,
// the updates of the block's own earlier rows: row k from rows m < k with factors t[6k + m].
REMESH_VECTOR_CLONES
void update_six_rows(double* x, const double* u, const double* d, int count, const double* t, int chunks,
                     std::int64_t stride) {
  for (int ch = 0; ch < chunks; ++ch, x += stride, u += stride) {
    Vec8 a0 = load8(x), a1 = load8(x + 8), a2 = load8(x + 16), a3 = load8(x + 24), a4 = load8(x + 32),
         a5 = load8(x + 40);
    const double* ui = u;
    const double* di = d;
    for (int i = 0; i < count; ++i, ui += lane, di += block_rows) {
      const Vec8 v = load8(ui);
      a0 -= v * di[0];
      a1 -= v * di[1];
      a2 -= v * di[2];
      a3 -= v * di[3];
      a4 -= v * di[4];
      a5 -= v * di[5];
    }
    if (t) {
      a1 -= a0 * t[6];
      a2 -= a0 * t[12];
      a2 -= a1 * t[13];
      a3 -= a0 * t[18];
      a3 -= a1 * t[19];
      a3 -= a2 * t[20];
      a4 -= a0 * t[24];
      a4 -= a1 * t[25];
      a4 -= a2 * t[26];
      a4 -= a3 * t[27];
      a5 -= a0 * t[30];
      a5 -= a1 * t[31];
      a5 -= a2 * t[32];
      a5 -= a3 * t[33];
      a5 -= a4 * t[34];
    }
    store8(x, a0);
    store8(x + 8, a1);
    store8(x + 16, a2);
    store8(x + 24, a3);
    store8(x + 32, a4);
    store8(x + 40, a5);
  }
}

// One row (at x) takes the updates of `count` earlier rows (row i at u + 8i) with factors d[i].
REMESH_VECTOR_CLONES
void update_one_row(double* x, const double* u, const double* d, int count, int chunks, std::int64_t stride) {
  for (int ch = 0; ch < chunks; ++ch, x += stride, u += stride) {
    Vec8 a = load8(x);
    const double* ui = u;
    for (int i = 0; i < count; ++i, ui += lane) a -= load8(ui) * d[i];
    store8(x, a);
  }
}

// The sweeps over V runs of four right-hand sides, rows `width` values apart from x0 on; the factor's
// entry (i, c) lies at value[base[c] + i].
//
// Forward: row r takes d(i, r) e(i) from the rows i = first(r) .. r - 1 in order, a product left out
// where e(i) is 0 (subtracting +0 changes nothing, not even -0).
template <int V>
__attribute__((always_inline)) inline void forward_rows(double* x0, std::size_t width, const double* value,
                                                        const std::int64_t* base, const int* first, int n) {
  const Vec4 zero = {};
  for (int r = 1; r <= n; ++r) {
    double* x = x0 + std::size_t(r - 1) * width;
    Vec4 acc[V];
    for (int v = 0; v < V; ++v) acc[v] = load4(x + 4 * v);
    const int lo = first[r];
    const double* d = value + base[r];
    const double* e = x0 + std::size_t(lo - 1) * width;
    for (int i = lo; i < r; ++i, e += width) {
      const double di = d[i];
      for (int v = 0; v < V; ++v) {
        const Vec4 ev = load4(e + 4 * v);
        const Vec4 p = ev * di;
        acc[v] -= ev != zero ? p : zero;
      }
    }
    for (int v = 0; v < V; ++v) store4(x + 4 * v, acc[v]);
  }
}

// Backward: row i takes d(i, c) x(c) for the columns c > i that hold row i, ascending. The factor is
// read across its columns; the lines the rows eight further up will need are asked for ahead.
template <int V>
__attribute__((always_inline)) inline void backward_rows(double* x0, std::size_t width, const double* value,
                                                         const std::int64_t* base, const int* first, const int* last,
                                                         int n) {
  for (int i = n - 1; i >= 1; --i) {
    double* x = x0 + std::size_t(i - 1) * width;
    Vec4 acc[V];
    for (int v = 0; v < V; ++v) acc[v] = load4(x + 4 * v);
    for (int c = i + 1; c <= last[i]; ++c) {
      if (first[c] > i) continue;
      const std::int64_t k = base[c] + i;
      __builtin_prefetch(value + std::max<std::int64_t>(k - 8, 0));
      const double d = value[k];
      const double* y = x0 + std::size_t(c - 1) * width;
      for (int v = 0; v < V; ++v) acc[v] -= load4(y + 4 * v) * d;
    }
    for (int v = 0; v < V; ++v) store4(x + 4 * v, acc[v]);
  }
}

REMESH_VECTOR_CLONES
void forward_sweep(int runs, double* x0, std::size_t width, const double* value, const std::int64_t* base,
                   const int* first, int n) {
  if (runs == 5) forward_rows<5>(x0, width, value, base, first, n);
  if (runs == 3) forward_rows<3>(x0, width, value, base, first, n);
  if (runs == 2) forward_rows<2>(x0, width, value, base, first, n);
  if (runs == 1) forward_rows<1>(x0, width, value, base, first, n);
}

REMESH_VECTOR_CLONES
void backward_sweep(int runs, double* x0, std::size_t width, const double* value, const std::int64_t* base,
                    const int* first, const int* last, int n) {
  if (runs == 5) backward_rows<5>(x0, width, value, base, first, last, n);
  if (runs == 3) backward_rows<3>(x0, width, value, base, first, last, n);
  if (runs == 2) backward_rows<2>(x0, width, value, base, first, last, n);
  if (runs == 1) backward_rows<1>(x0, width, value, base, first, last, n);
}

double* column(ProfileMatrix& a, int c) { return a.value.data() + a.start[std::size_t(c)] - a.first[std::size_t(c)]; }

// The plain elimination, column by column from `from` on: entry (r, c) takes the updates of rows
// max(first(c), first(r)) .. r - 1 in order, a zero factor skipped. False on a pivot <= 0 or NaN.
bool factor_columns_plain(ProfileMatrix& a, int from) {
  for (int c = from; c <= a.n; ++c) {
    double* uc = column(a, c);
    const int fc = a.first[std::size_t(c)];
    for (int r = fc; r <= c; ++r) {
      const double* dr = column(a, r);
      const int lo = std::max(fc, a.first[std::size_t(r)]);
      double acc = uc[r];
      if (r == c) {
        for (int i = lo; i < r; ++i) {
          const double d = uc[i] / column(a, i)[i];
          if (d != 0.0) acc -= uc[i] * d;
        }
      } else {
        for (int i = lo; i < r; ++i) {
          const double d = dr[i];
          if (d != 0.0) acc -= uc[i] * d;
        }
      }
      uc[r] = acc;
    }
    if (!(uc[c] > 0.0)) return false;
    for (int i = fc; i < c; ++i) uc[i] = uc[i] / column(a, i)[i];
  }
  return true;
}

struct AlignedBuffer {
  struct Free {
    void operator()(double* p) const { ::operator delete[](p, std::align_val_t(64)); }
  };
  std::unique_ptr<double[], Free> p;
  std::size_t size = 0;
  double* get(std::size_t n) {
    if (n > size) {
      p.reset(static_cast<double*>(::operator new[](n * sizeof(double), std::align_val_t(64))));
      size = n;
    }
    return p.get();
  }
};

// The tiled elimination. A panel holds columns c0 .. c0 + width - 1 for the rows top .. from the
// first row any of its columns reaches (rounded to whole blocks of rows, rows below 1 held as 0) to
// the last row of its own block of columns, as runs of eight columns, row after row. The panel is
// done in three steps, each giving every entry its updates in pivot order:
//  1. rows above the panel's columns, from the finished columns' factors (columns split among threads);
//  2. rows of the panel's own columns, from the rows of step 1 (the factors are finished by then);
//  3. the same rows from each other, one row after the other.
// Returns the first column left to the plain elimination (n + 1 when all is done).
int factor_panels(ProfileMatrix& a, int width, int threads) {
  const int n = a.n;
  const int* first = a.first.data();
  const int chunks = width / lane;
  threads = std::max(1, std::min(threads, chunks));
  const int panel_rows_below = (width + block_rows - 1) / block_rows * block_rows;  // rows c0 .. c0 + this - 1

  // The largest reach above a panel, for the buffers.
  int reach = 0;
  for (int c0 = 1; c0 <= n; c0 += width) {
    int fmin = c0;
    for (int c = c0; c < std::min(c0 + width, n + 1); ++c) fmin = std::min(fmin, first[c]);
    reach = std::max(reach, c0 - fmin);
  }
  const int max_above = (reach + block_rows - 1) / block_rows * block_rows;
  const std::int64_t max_rows = max_above + panel_rows_below;
  AlignedBuffer panel_buffer, lower_buffer;
  double* P = panel_buffer.get(std::size_t(max_rows) * std::size_t(width));
  // Factors for step 2: one block of rows after another, row by row six factors.
  double* L = lower_buffer.get(std::size_t(panel_rows_below) * std::size_t(max_above + 1));
  std::vector<std::int64_t> lower_offset(std::size_t(panel_rows_below / block_rows) + 1);
  std::vector<int> lower_from(std::size_t(panel_rows_below / block_rows));

  // Factors of step 1, one buffer per thread, and of step 3: all taken before any thread starts.
  std::vector<std::vector<double>> factors(std::size_t(threads) + 1,
                                           std::vector<double>(std::size_t(max_above) * block_rows));
  factors.back().resize(std::size_t(width));
  std::atomic<bool> failed{false};
  int done_until = n + 1;
  std::barrier<> sync(threads);

  auto work = [&](int t) {
    const int ch_begin = chunks * t / threads, ch_end = chunks * (t + 1) / threads;
    std::vector<double>& dbuf = factors[std::size_t(t)];
    std::vector<double>& cbuf = factors[std::size_t(threads)];
    double tri[block_rows * block_rows];
    for (int c0 = 1; c0 <= n; c0 += width) {
      const int c_end = std::min(c0 + width, n + 1);  // panel columns c0 .. c_end - 1
      int fmin = c0;
      for (int c = c0; c < c_end; ++c) fmin = std::min(fmin, first[c]);
      const int top = c0 - (c0 - fmin + block_rows - 1) / block_rows * block_rows;
      const std::int64_t rows = std::int64_t(c0) + panel_rows_below - top;
      const std::int64_t stride = rows * lane;
      auto at = [&](int r, int c) -> double& {
        const int j = c - c0;
        return P[std::size_t(j / lane) * std::size_t(stride) + std::size_t(r - top) * lane + std::size_t(j % lane)];
      };
      auto pivot = [&](int i) { return i < c0 ? column(a, i)[i] : at(i, i); };

      // Fill this thread's columns and do step 1 on them.
      std::fill(P + std::size_t(ch_begin) * std::size_t(stride), P + std::size_t(ch_end) * std::size_t(stride), 0.0);
      for (int c = c0 + ch_begin * lane; c < std::min(c0 + ch_end * lane, c_end); ++c) {
        const double* col = column(a, c);
        for (int r = first[c]; r <= c; ++r) at(r, c) = col[r];
      }
      for (int r = top; r < c0; r += block_rows) {
        int ilo = r, lo[block_rows];
        for (int k = 0; k < block_rows; ++k) {
          lo[k] = r + k >= 1 ? std::max(first[r + k], top) : r + k;
          ilo = std::min(ilo, lo[k]);
        }
        const int count = r - ilo;
        std::fill(dbuf.begin(), dbuf.begin() + std::ptrdiff_t(count) * block_rows, 0.0);
        std::fill(std::begin(tri), std::end(tri), 0.0);
        for (int k = 0; k < block_rows; ++k) {
          if (r + k < 1) continue;
          const double* col = column(a, r + k);
          for (int i = lo[k]; i < r; ++i) dbuf[std::size_t(i - ilo) * block_rows + std::size_t(k)] = col[i];
          for (int m = 0; m < k; ++m)
            if (r + m >= lo[k]) tri[k * block_rows + m] = col[r + m];
        }
        if (ch_end > ch_begin)
          update_six_rows(&P[std::size_t(ch_begin) * std::size_t(stride) + std::size_t(r - top) * lane],
                          &P[std::size_t(ch_begin) * std::size_t(stride) + std::size_t(ilo - top) * lane], dbuf.data(),
                          count, tri, ch_end - ch_begin, stride);
      }
      // Where the factors of step 2 go (their values follow once step 1 is done everywhere).
      const int blocks = panel_rows_below / block_rows;
      if (t == 0) {
        lower_offset[0] = 0;
        for (int b = 0; b < blocks; ++b) {
          int ilo = c0;
          for (int k = 0; k < block_rows; ++k) {
            const int rr = c0 + b * block_rows + k;
            if (rr < c_end) ilo = std::min(ilo, std::max(first[rr], top));
          }
          lower_from[std::size_t(b)] = ilo;
          lower_offset[std::size_t(b) + 1] = lower_offset[std::size_t(b)] + std::int64_t(c0 - ilo) * block_rows;
        }
      }
      sync.arrive_and_wait();

      // The factors of step 2, blocks of rows shared out among the threads.
      for (int b = t; b < blocks; b += threads) {
        const int ilo = lower_from[std::size_t(b)];
        double* d = L + lower_offset[std::size_t(b)];
        for (int i = ilo; i < c0; ++i) {
          const double p = pivot(i);
          for (int k = 0; k < block_rows; ++k) {
            const int rr = c0 + b * block_rows + k;
            d[std::size_t(i - ilo) * block_rows + std::size_t(k)] = rr < c_end && i >= first[rr] ? at(i, rr) / p : 0.0;
          }
        }
      }
      sync.arrive_and_wait();
      // Every entry of step 2 has all it needs: the blocks of rows are shared out, whole rows each.
      for (int b = t; b < blocks; b += threads) {
        const int r = c0 + b * block_rows;
        const int from_chunk = (r - c0) / lane;
        if (from_chunk >= chunks) continue;
        const int ilo = lower_from[std::size_t(b)];
        update_six_rows(&P[std::size_t(from_chunk) * std::size_t(stride) + std::size_t(r - top) * lane],
                        &P[std::size_t(from_chunk) * std::size_t(stride) + std::size_t(ilo - top) * lane],
                        L + lower_offset[std::size_t(b)], c0 - ilo, nullptr, chunks - from_chunk, stride);
      }
      sync.arrive_and_wait();

      // Step 3 on one thread: the panel's rows one after the other.
      if (t == 0) {
        for (int r = c0; r < c_end; ++r) {
          const int lo = std::max(c0, first[r]);
          for (int i = lo; i < r; ++i) cbuf[std::size_t(i - lo)] = at(i, r) / at(i, i);
          const int ch = (r - c0) / lane;
          update_one_row(&P[std::size_t(ch) * std::size_t(stride) + std::size_t(r - top) * lane],
                         &P[std::size_t(ch) * std::size_t(stride) + std::size_t(lo - top) * lane], cbuf.data(), r - lo,
                         chunks - ch, stride);
        }
      }
      sync.arrive_and_wait();

      // Check this thread's columns, turn their entries into factors in place, and store them once
      // every column of the panel has passed.
      const int my_first = c0 + ch_begin * lane, my_end = std::min(c0 + ch_end * lane, c_end);
      bool ok = true;
      for (int c = my_first; c < my_end && ok; ++c) {
        const double p = at(c, c);
        ok = p > 0.0 && std::isfinite(p);
        for (int i = first[c]; i < c && ok; ++i) {
          const double q = at(i, c) / pivot(i);
          ok = std::isfinite(q);
          at(i, c) = q;
        }
      }
      if (!ok) failed.store(true, std::memory_order_relaxed);
      sync.arrive_and_wait();
      if (failed.load(std::memory_order_relaxed)) {
        if (t == 0) done_until = c0;
        return;
      }
      for (int c = my_first; c < my_end; ++c) {
        double* col = column(a, c);
        for (int r = first[c]; r <= c; ++r) col[r] = at(r, c);
      }
      sync.arrive_and_wait();
    }
  };
  if (threads == 1) {
    work(0);
  } else {
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads - 1));
    for (int t = 1; t < threads; ++t) pool.emplace_back(work, t);
    work(0);
    for (std::thread& th : pool) th.join();
  }
  return done_until;
}

bool finite_and_no_negative_zero(const std::vector<double, LargeBlockAllocator<double>>& v) {
  for (double x : v)
    if (!std::isfinite(x) || (x == 0.0 && std::signbit(x))) return false;
  return true;
}

// Columns per panel: enough that each finished factor serves many columns, few enough that a
// thread's share of the panel stays in its own cache.
int band_panel_width(int threads) { return std::clamp(32 * threads, 32, 256); }

}  // namespace

namespace {
constexpr std::size_t large_block = std::size_t{4} << 20, large_page = std::size_t{2} << 20;
}

void* allocate_large_block(std::size_t bytes) {
  if (bytes < large_block) return ::operator new(bytes);
  const std::size_t size = (bytes + large_page - 1) / large_page * large_page;
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  ::madvise(p, size, MADV_HUGEPAGE);  // only a hint: without large pages the block works the same
#endif
  return p;
}

void free_large_block(void* p, std::size_t bytes) {
  if (bytes < large_block) {
    ::operator delete(p);
    return;
  }
  ::munmap(p, (bytes + large_page - 1) / large_page * large_page);
}

void solve_band_system(int columns, ProfileMatrix& a, std::vector<double>& rhs, int& status, int threads,
                       int panel_width) {
  const int n = a.n;
  const std::size_t w = std::size_t(columns);
  if (n <= 0) return;
  threads = std::max(1, threads);
  const int width = panel_width > 0 ? (panel_width + lane - 1) / lane * lane : band_panel_width(threads);
  int from = 1;
  if (finite_and_no_negative_zero(a.value)) {
    try {
      from = factor_panels(a, width, threads);
    } catch (const std::bad_alloc&) {
      from = 1;  // no room for the panels: the plain elimination needs none
    }
  }
  if (from <= n && !factor_columns_plain(a, from)) {
    status = status_band_solve_failed;
    return;
  }
  const int* first = a.first.data();
  std::vector<std::int64_t> base(std::size_t(n) + 1);
  for (int c = 1; c <= n; ++c) base[std::size_t(c)] = a.start[std::size_t(c)] - first[c];
  std::vector<int> last(std::size_t(n) + 1);  // the last column that holds row i
  for (int i = 1; i <= n; ++i) last[std::size_t(i)] = i;
  for (int c = 1; c <= n; ++c) last[std::size_t(first[c])] = std::max(last[std::size_t(first[c])], c);
  for (int i = 2; i <= n; ++i) last[std::size_t(i)] = std::max(last[std::size_t(i)], last[std::size_t(i) - 1]);
  if (columns == record_width) {
    // The right-hand sides are independent of each other: with threads, runs of them go through the
    // sweeps side by side, each thread reading the whole factor.
    struct Part {
      int offset, runs;
    };
    std::vector<Part> parts;
    if (threads == 1)
      parts = {{0, 5}};
    else if (threads == 2)
      parts = {{0, 3}, {12, 2}};
    else if (threads < 5)
      parts = {{0, 2}, {8, 2}, {16, 1}};
    else
      parts = {{0, 1}, {4, 1}, {8, 1}, {12, 1}, {16, 1}};
    parallel_ranges(
        std::int64_t(parts.size()), std::min<int>(threads, int(parts.size())),
        [&](std::int64_t b, std::int64_t e) {
          for (std::int64_t k = b; k < e; ++k) {
            const Part& p = parts[std::size_t(k)];
            double* x0 = rhs.data() + p.offset;
            forward_sweep(p.runs, x0, w, a.value.data(), base.data(), first, n);
            for (int r = 1; r <= n; ++r) {
              const double pivot = column(a, r)[r];
              double* x = x0 + std::size_t(r - 1) * w;
              for (int q = 0; q < 4 * p.runs; ++q) x[q] = x[q] / pivot;
            }
            backward_sweep(p.runs, x0, w, a.value.data(), base.data(), first, last.data(), n);
          }
        },
        1);
    return;
  }
  // Any other number of right-hand sides, one value at a time in the same order.
  for (int r = 1; r <= n; ++r) {
    const double* dr = column(a, r);
    double* x = rhs.data() + std::size_t(r - 1) * w;
    for (int i = first[r]; i < r; ++i) {
      const double d = dr[i];
      const double* e = rhs.data() + std::size_t(i - 1) * w;
      for (std::size_t p = 0; p < w; ++p)
        if (e[p] != 0.0) x[p] -= d * e[p];
    }
  }
  for (int r = 1; r <= n; ++r) {
    const double pivot = column(a, r)[r];
    double* x = rhs.data() + std::size_t(r - 1) * w;
    for (std::size_t p = 0; p < w; ++p) x[p] = x[p] / pivot;
  }
  for (int i = n - 1; i >= 1; --i) {
    double* x = rhs.data() + std::size_t(i - 1) * w;
    for (int c = i + 1; c <= last[std::size_t(i)]; ++c) {
      if (first[c] > i) continue;
      const double d = a.value[std::size_t(base[std::size_t(c)] + i)];
      const double* y = rhs.data() + std::size_t(c - 1) * w;
      for (std::size_t p = 0; p < w; ++p) x[p] -= d * y[p];
    }
  }
}

}  // namespace remesh_steps
