// The profile elimination and the two substitutions behind the least-squares projection.
//
// Every entry (r, c) of the upper triangle takes the updates of the pivot rows i < r in ascending
// order: acc = acc - u(i, c) * d(i, r), where u(i, c) is the finished, unscaled entry of row i and
// d(i, r) = u(i, r) / u(i, i) the factor stored once column r is done. Any order of work that keeps
// this sequence for each entry gives the same bits, so the elimination below works on panels of
// columns, eight columns side by side in a vector, several rows at once in registers, and splits the
// columns of a panel among threads; no sum is ever reassociated and no multiply is fused (the build
// keeps the compiler from contracting them). A division is always u(i, r) / u(i, i), in vectors or
// not: the same correctly rounded quotient.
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
constexpr int unit_chunks = 4;  // runs of columns a thread takes at a time: 32 columns of all rows fit its cache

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

// The same for two runs of eight columns side by side (the second `stride` further on): each factor
// read serves sixteen columns.
REMESH_VECTOR_CLONES
void update_six_rows_wide(double* x, const double* u, const double* d, int count, const double* t,
                          std::int64_t stride) {
  double* y = x + stride;
  const double* w = u + stride;
  Vec8 a0 = load8(x), a1 = load8(x + 8), a2 = load8(x + 16), a3 = load8(x + 24), a4 = load8(x + 32),
       a5 = load8(x + 40);
  Vec8 b0 = load8(y), b1 = load8(y + 8), b2 = load8(y + 16), b3 = load8(y + 24), b4 = load8(y + 32),
       b5 = load8(y + 40);
  const double* di = d;
  for (int i = 0; i < count; ++i, u += lane, w += lane, di += block_rows) {
    const Vec8 v = load8(u), q = load8(w);
    a0 -= v * di[0];
    b0 -= q * di[0];
    a1 -= v * di[1];
    b1 -= q * di[1];
    a2 -= v * di[2];
    b2 -= q * di[2];
    a3 -= v * di[3];
    b3 -= q * di[3];
    a4 -= v * di[4];
    b4 -= q * di[4];
    a5 -= v * di[5];
    b5 -= q * di[5];
  }
  if (t) {
    a1 -= a0 * t[6];
    b1 -= b0 * t[6];
    a2 -= a0 * t[12];
    b2 -= b0 * t[12];
    a2 -= a1 * t[13];
    b2 -= b1 * t[13];
    a3 -= a0 * t[18];
    b3 -= b0 * t[18];
    a3 -= a1 * t[19];
    b3 -= b1 * t[19];
    a3 -= a2 * t[20];
    b3 -= b2 * t[20];
    a4 -= a0 * t[24];
    b4 -= b0 * t[24];
    a4 -= a1 * t[25];
    b4 -= b1 * t[25];
    a4 -= a2 * t[26];
    b4 -= b2 * t[26];
    a4 -= a3 * t[27];
    b4 -= b3 * t[27];
    a5 -= a0 * t[30];
    b5 -= b0 * t[30];
    a5 -= a1 * t[31];
    b5 -= b1 * t[31];
    a5 -= a2 * t[32];
    b5 -= b2 * t[32];
    a5 -= a3 * t[33];
    b5 -= b3 * t[33];
    a5 -= a4 * t[34];
    b5 -= b4 * t[34];
  }
  store8(x, a0);
  store8(x + 8, a1);
  store8(x + 16, a2);
  store8(x + 24, a3);
  store8(x + 32, a4);
  store8(x + 40, a5);
  store8(y, b0);
  store8(y + 8, b1);
  store8(y + 16, b2);
  store8(y + 24, b3);
  store8(y + 32, b4);
  store8(y + 40, b5);
}

// Six rows over `chunks` runs, two at a time.
void update_six_rows_runs(double* x, const double* u, const double* d, int count, const double* t, int chunks,
                          std::int64_t stride) {
  for (; chunks >= 2; chunks -= 2, x += 2 * stride, u += 2 * stride) update_six_rows_wide(x, u, d, count, t, stride);
  if (chunks == 1) update_six_rows(x, u, d, count, t, 1, stride);
}

// One row (at x) takes the updates of `count` earlier rows (row i at u + 8i) with factors d[i];
// up to four runs go side by side, so that their sums do not wait on each other.
REMESH_VECTOR_CLONES
void update_one_row(double* x, const double* u, const double* d, int count, int chunks, std::int64_t stride) {
  for (; chunks >= 4; chunks -= 4, x += 4 * stride, u += 4 * stride) {
    Vec8 a0 = load8(x), a1 = load8(x + stride), a2 = load8(x + 2 * stride), a3 = load8(x + 3 * stride);
    const double* ui = u;
    for (int i = 0; i < count; ++i, ui += lane) {
      a0 -= load8(ui) * d[i];
      a1 -= load8(ui + stride) * d[i];
      a2 -= load8(ui + 2 * stride) * d[i];
      a3 -= load8(ui + 3 * stride) * d[i];
    }
    store8(x, a0);
    store8(x + stride, a1);
    store8(x + 2 * stride, a2);
    store8(x + 3 * stride, a3);
  }
  for (; chunks > 0; --chunks, x += stride, u += stride) {
    Vec8 a = load8(x);
    const double* ui = u;
    for (int i = 0; i < count; ++i, ui += lane) a -= load8(ui) * d[i];
    store8(x, a);
  }
}

// Rows of a run of eight columns divided by their pivots: y(i) = x(i) / p[i] for `count` rows.
REMESH_VECTOR_CLONES
void divide_rows(double* y, const double* x, const double* p, int count) {
  for (int i = 0; i < count; ++i, x += lane, y += lane) store8(y, load8(x) / p[i]);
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
//  1. rows above the panel's columns, from the finished columns' factors;
//  2. rows of the panel's own columns, from the rows of step 1 (the factors are finished by then);
//  3. the same rows from each other, one row after the other.
// The factors of steps 1 and 2 are gathered once per panel, six rows side by side. The steps go by
// shares of four runs of columns, each share through all its rows while its columns stay in the
// processor's own cache; the threads take the next share as they come free. Besides the matrix the
// elimination holds, for the widest reach above a panel: the panel, its rows above divided by their
// pivots, and the gathered factors (a few percent of the profile of a mesh), and one pivot per row.
// Returns the first column left to the plain elimination (n + 1 when all is done).
int factor_panels(ProfileMatrix& a, int width, int threads) {
  const int n = a.n;
  const int* first = a.first.data();
  const int chunks = width / lane;
  const int units = (chunks + unit_chunks - 1) / unit_chunks;
  threads = std::max(1, std::min(threads, units));
  const int panel_rows_below = (width + block_rows - 1) / block_rows * block_rows;  // rows c0 .. c0 + this - 1
  const int lower_blocks = panel_rows_below / block_rows;

  // Where a block of rows above a panel takes its updates from: the rows ilo .. r - 1.
  auto block_from = [first](int r, int top) {
    int ilo = r;
    for (int k = 0; k < block_rows; ++k)
      if (r + k >= 1) ilo = std::min(ilo, std::max(first[r + k], top));
    return ilo;
  };
  // The largest reach above a panel and the most factors gathered for one, for the buffers.
  int reach = 0;
  std::int64_t most_factors = 0;
  for (int c0 = 1; c0 <= n; c0 += width) {
    int fmin = c0;
    for (int c = c0; c < std::min(c0 + width, n + 1); ++c) fmin = std::min(fmin, first[c]);
    reach = std::max(reach, c0 - fmin);
    const int top = c0 - (c0 - fmin + block_rows - 1) / block_rows * block_rows;
    std::int64_t count = 0;
    for (int r = top; r < c0; r += block_rows) count += std::int64_t(r - block_from(r, top)) * block_rows + 36;
    most_factors = std::max(most_factors, count);
  }
  const int max_above = (reach + block_rows - 1) / block_rows * block_rows;
  const std::int64_t max_rows = max_above + panel_rows_below;
  AlignedBuffer panel_buffer, scaled_buffer, lower_buffer, upper_buffer;
  double* P = panel_buffer.get(std::size_t(max_rows) * std::size_t(width));
  // The rows above the panel divided by their pivots, in the panel's layout: the factors of step 2
  // and the finished entries of those rows.
  double* S = scaled_buffer.get(std::size_t(max_above) * std::size_t(width));
  // Factors for step 1 and step 2: one block of rows after another, row by row six factors (for
  // step 1 followed by the 6 x 6 factors of the block's own rows).
  double* U = upper_buffer.get(std::size_t(most_factors) + 1);
  double* L = lower_buffer.get(std::size_t(panel_rows_below) * std::size_t(max_above + 1));
  std::vector<std::int64_t> lower_offset(std::size_t(lower_blocks) + 1);
  std::vector<int> lower_from(static_cast<std::size_t>(lower_blocks));
  std::vector<std::int64_t> upper_offset(std::size_t(max_above / block_rows) + 1);
  std::vector<int> upper_from(std::size_t(max_above / block_rows) + 1);
  // The factors of the panel's own rows, column after column.
  std::vector<double> own_factors(std::size_t(width) * std::size_t(width));
  double* F = own_factors.data();
  std::vector<double> pivots(std::size_t(n) + 1, 1.0);  // of the finished columns

  std::atomic<int> next_gather{0}, next_upper{0}, next_lower{0}, next_own{0}, rows_done{0};
  std::atomic<bool> failed{false};
  int done_until = n + 1;
  std::barrier<> sync(threads);

  auto work = [&](int t) {
    for (int c0 = 1; c0 <= n; c0 += width) {
      const int c_end = std::min(c0 + width, n + 1);  // panel columns c0 .. c_end - 1
      int fmin = c0;
      for (int c = c0; c < c_end; ++c) fmin = std::min(fmin, first[c]);
      const int top = c0 - (c0 - fmin + block_rows - 1) / block_rows * block_rows;
      const int upper_blocks = (c0 - top) / block_rows;
      const std::int64_t rows = std::int64_t(c0) + panel_rows_below - top;
      const std::int64_t stride = rows * lane;
      auto at = [&](int r, int c) -> double& {
        const int j = c - c0;
        return P[std::size_t(j / lane) * std::size_t(stride) + std::size_t(r - top) * lane + std::size_t(j % lane)];
      };
      const std::int64_t above = std::int64_t(c0 - top) * lane;  // the runs of S
      auto scaled = [&](int r, int c) -> double& {
        const int j = c - c0;
        return S[std::size_t(j / lane) * std::size_t(above) + std::size_t(r - top) * lane + std::size_t(j % lane)];
      };

      // Where the gathered factors go.
      if (t == 0) {
        upper_offset[0] = 0;
        for (int b = 0; b < upper_blocks; ++b) {
          const int r = top + b * block_rows;
          upper_from[std::size_t(b)] = block_from(r, top);
          upper_offset[std::size_t(b) + 1] =
              upper_offset[std::size_t(b)] + std::int64_t(r - upper_from[std::size_t(b)]) * block_rows + 36;
        }
        lower_offset[0] = 0;
        for (int b = 0; b < lower_blocks; ++b) {
          int ilo = c0;
          for (int k = 0; k < block_rows; ++k) {
            const int rr = c0 + b * block_rows + k;
            if (rr < c_end) ilo = std::min(ilo, std::max(first[rr], top));
          }
          lower_from[std::size_t(b)] = ilo;
          lower_offset[std::size_t(b) + 1] = lower_offset[std::size_t(b)] + std::int64_t(c0 - ilo) * block_rows;
        }
        next_upper.store(0, std::memory_order_relaxed);
      }
      sync.arrive_and_wait();

      // The factors of step 1, gathered from the finished columns: blocks of rows as threads come free.
      for (int b; (b = next_gather.fetch_add(1, std::memory_order_relaxed)) < upper_blocks;) {
        const int r = top + b * block_rows, ilo = upper_from[std::size_t(b)], count = r - ilo;
        double* d = U + upper_offset[std::size_t(b)];
        double* tri = d + std::ptrdiff_t(count) * block_rows;
        const double* col[block_rows];
        int lo[block_rows];
        for (int k = 0; k < block_rows; ++k) {
          lo[k] = r + k >= 1 ? std::max(first[r + k], top) : r;
          col[k] = r + k >= 1 ? column(a, r + k) : nullptr;
        }
        // Row by row, six factors side by side; zeros above a column's first row.
        for (int i = ilo; i < r; ++i, d += block_rows)
          for (int k = 0; k < block_rows; ++k) d[k] = i >= lo[k] ? col[k][i] : 0.0;
        std::fill(tri, tri + 36, 0.0);
        for (int k = 1; k < block_rows; ++k)
          for (int m = 0; m < k; ++m)
            if (r + k >= 1 && r + m >= lo[k]) tri[k * block_rows + m] = col[k][r + m];
      }
      sync.arrive_and_wait();

      // Step 1, four runs at a time: their columns copied in, then their rows above the panel.
      if (t == 0) next_gather.store(0, std::memory_order_relaxed);
      for (int u; (u = next_upper.fetch_add(1, std::memory_order_relaxed)) < units;) {
        const int ch = unit_chunks * u, nc = std::min(unit_chunks, chunks - ch);
        double* base = P + std::size_t(ch) * std::size_t(stride);
        std::fill(base, base + std::size_t(nc) * std::size_t(stride), 0.0);
        for (int c = c0 + ch * lane; c < std::min(c0 + (ch + nc) * lane, c_end); ++c) {
          const double* col = column(a, c);
          for (int r = first[c]; r <= c; ++r) at(r, c) = col[r];
        }
        for (int b = 0; b < upper_blocks; ++b) {
          const int r = top + b * block_rows, ilo = upper_from[std::size_t(b)], count = r - ilo;
          const double* d = U + upper_offset[std::size_t(b)];
          update_six_rows_runs(base + std::size_t(r - top) * lane, base + std::size_t(ilo - top) * lane, d, count,
                               d + std::ptrdiff_t(count) * block_rows, nc, stride);
        }
        const int from = std::max(top, 1);
        for (int k = ch; k < ch + nc; ++k)
          divide_rows(S + std::size_t(k) * std::size_t(above) + std::size_t(from - top) * lane,
                      P + std::size_t(k) * std::size_t(stride) + std::size_t(from - top) * lane, pivots.data() + from,
                      c0 - from);
      }
      sync.arrive_and_wait();

      // The factors of step 2, blocks of rows shared out among the threads.
      if (t == 0) next_lower.store(0, std::memory_order_relaxed);
      for (int b = t; b < lower_blocks; b += threads) {
        const int ilo = lower_from[std::size_t(b)];
        double* d = L + lower_offset[std::size_t(b)];
        // Column rr of S holds 0 above its first row and beyond the last column.
        const double* src[block_rows];
        for (int k = 0; k < block_rows; ++k) {
          const int rr = c0 + b * block_rows + k;
          src[k] = rr < c0 + width ? &scaled(ilo, rr) : nullptr;
        }
        for (int i = ilo; i < c0; ++i, d += block_rows)
          for (int k = 0; k < block_rows; ++k) d[k] = src[k] ? src[k][std::size_t(i - ilo) * lane] : 0.0;
      }
      sync.arrive_and_wait();
      // Step 2, four runs at a time, through the blocks of rows that reach their columns.
      if (t == 0) {
        next_own.store(0, std::memory_order_relaxed);
        rows_done.store(0, std::memory_order_relaxed);
      }
      for (int u; (u = next_lower.fetch_add(1, std::memory_order_relaxed)) < units;) {
        const int ch = unit_chunks * u, ch_end = std::min(ch + unit_chunks, chunks);
        for (int b = 0; b < lower_blocks; ++b) {
          const int r = c0 + b * block_rows;
          const int from_chunk = std::max(ch, (r - c0) / lane);
          if (from_chunk >= ch_end) break;
          const int ilo = lower_from[std::size_t(b)];
          double* base = P + std::size_t(from_chunk) * std::size_t(stride);
          update_six_rows_runs(base + std::size_t(r - top) * lane, base + std::size_t(ilo - top) * lane,
                               L + lower_offset[std::size_t(b)], c0 - ilo, nullptr, ch_end - from_chunk, stride);
        }
      }
      sync.arrive_and_wait();

      // Step 3: the panel's rows one after the other, four runs at a time. Row r takes the factors
      // of column r, which the share holding that column works out once its rows above r are done
      // and every pivot above r is known; the other shares wait for them. Row r's pivot is known
      // once its own share has done row r: `rows_done` counts the rows done so far in that sense.
      for (int u; (u = next_own.fetch_add(1, std::memory_order_relaxed)) < units;) {
        const int ch = unit_chunks * u, ch_end = std::min(ch + unit_chunks, chunks);
        const int r_end = std::min(c0 + ch_end * lane, c_end);
        for (int r = c0; r < r_end; ++r) {
          const int lo = std::max(c0, first[r]);
          const int ch_r = (r - c0) / lane;
          double* f = F + std::size_t(r - c0) * std::size_t(width);
          const bool own = ch_r >= ch;
          if (own) {
            for (int done; (done = rows_done.load(std::memory_order_acquire)) < r - c0;)
              rows_done.wait(done, std::memory_order_acquire);
            for (int i = lo; i < r; ++i) f[i - c0] = at(i, r) / pivots[std::size_t(i)];
          } else {
            for (int done; (done = rows_done.load(std::memory_order_acquire)) <= r - c0;)
              rows_done.wait(done, std::memory_order_acquire);
          }
          const int from = std::max(ch, ch_r);
          update_one_row(&P[std::size_t(from) * std::size_t(stride) + std::size_t(r - top) * lane],
                         &P[std::size_t(from) * std::size_t(stride) + std::size_t(lo - top) * lane], f + (lo - c0),
                         r - lo, ch_end - from, stride);
          if (own) {
            pivots[std::size_t(r)] = at(r, r);
            rows_done.store(r - c0 + 1, std::memory_order_release);
            rows_done.notify_all();
          }
        }
      }
      sync.arrive_and_wait();

      // Check this thread's columns, turn their entries into factors in place, and store them once
      // every column of the panel has passed.
      const int my_first = c0 + chunks * t / threads * lane;
      const int my_end = std::min(c0 + chunks * (t + 1) / threads * lane, c_end);
      bool ok = true;
      for (int c = my_first; c < my_end && ok; ++c) {
        const double p = at(c, c);
        ok = p > 0.0 && std::isfinite(p);
        for (int i = first[c]; i < std::min(c, c0); ++i) {
          const double q = scaled(i, c);
          ok = ok && std::isfinite(q);
          at(i, c) = q;
        }
        const double* f = F + std::size_t(c - c0) * std::size_t(width);
        for (int i = std::max(first[c], c0); i < c && ok; ++i) {
          const double q = f[i - c0];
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
        pivots[std::size_t(c)] = col[c];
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

// Columns per panel: enough that each finished factor gathered serves many columns and every thread
// has two shares of four runs to take, few enough that the rows the panel's own columns take from
// each other (one thread's work) stay a small part.
int band_panel_width(int threads) { return std::clamp(64 * threads, 256, 512); }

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

bool factor_profile_matrix(ProfileMatrix& a, int threads, int panel_width) {
  if (a.n <= 0) return true;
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
  return from > a.n || factor_columns_plain(a, from);
}

void solve_band_system(int columns, ProfileMatrix& a, std::vector<double>& rhs, int& status, int threads,
                       int panel_width) {
  const int n = a.n;
  const std::size_t w = std::size_t(columns);
  if (n <= 0) return;
  threads = std::max(1, threads);
  if (!factor_profile_matrix(a, threads, panel_width)) {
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
