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
// tiled panels hold bit for bit whenever every value stays finite. Each share of columns is checked
// as it is read and again before it is stored: from a share whose input is not finite or holds a -0,
// whose results are not finite or whose pivot is not positive, the columns are left as they were and
// eliminated one by one in the plain way (a column's results depend only on the columns before it).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include <sys/mman.h>

#include "remesh_steps/field_averaging.hpp"
#include "remesh_steps/parallel_ranges.hpp"
#include "vector_lanes.hpp"

namespace remesh_steps {

namespace {

using lanes::at4;
using lanes::at8;
using lanes::store4;
using lanes::store8;
using lanes::Vec4;
using lanes::Vec8;

constexpr int lane = 8;        // columns in a vector
constexpr int block_rows = 6;  // rows updated together
constexpr int unit_chunks = 4;  // runs of columns a thread takes at a time: 32 columns of all rows fit its cache

// The factors six rows take from `count` earlier rows: row k's factor from earlier row i at
// f[k][i * Step]. Step 1 reads them down a finished column of the matrix, step 8 down a column of a
// panel's runs; a row without updates there reads zeros.
using SixFactors = const double* const*;

// The updates of the block's own earlier rows: row k from rows m < k with factors t[6k + m].
#define REMESH_OWN_ROWS(a0, a1, a2, a3, a4, a5) \
  a1 -= a0 * t[6];                              \
  a2 -= a0 * t[12];                             \
  a2 -= a1 * t[13];                             \
  a3 -= a0 * t[18];                             \
  a3 -= a1 * t[19];                             \
  a3 -= a2 * t[20];                             \
  a4 -= a0 * t[24];                             \
  a4 -= a1 * t[25];                             \
  a4 -= a2 * t[26];                             \
  a4 -= a3 * t[27];                             \
  a5 -= a0 * t[30];                             \
  a5 -= a1 * t[31];                             \
  a5 -= a2 * t[32];                             \
  a5 -= a3 * t[33];                             \
  a5 -= a4 * t[34];

// Six rows of one run (row k at x + 8k) into registers and back.
__attribute__((always_inline)) inline void load_six(const double* x, Vec8& a0, Vec8& a1, Vec8& a2, Vec8& a3, Vec8& a4,
                                                    Vec8& a5) {
  a0 = *at8(x);
  a1 = *at8(x + 8);
  a2 = *at8(x + 16);
  a3 = *at8(x + 24);
  a4 = *at8(x + 32);
  a5 = *at8(x + 40);
}
__attribute__((always_inline)) inline void store_six(double* x, Vec8 a0, Vec8 a1, Vec8 a2, Vec8 a3, Vec8 a4, Vec8 a5) {
  store8(x, a0);
  store8(x + 8, a1);
  store8(x + 16, a2);
  store8(x + 24, a3);
  store8(x + 32, a4);
  store8(x + 40, a5);
}

// Six rows of one run of eight columns (row k at x + 8k) take the updates of `count` earlier rows
// (row i at u + 8i), then, when t is given, those of their own earlier rows.
template <int Step>
__attribute__((always_inline)) inline void six_rows_one_run(double* x, const double* u, SixFactors f, int count,
                                                            const double* t) {
  Vec8 a0, a1, a2, a3, a4, a5;
  load_six(x, a0, a1, a2, a3, a4, a5);
  const double *f0 = f[0], *f1 = f[1], *f2 = f[2], *f3 = f[3], *f4 = f[4], *f5 = f[5];
  for (int i = 0; i < count; ++i, u += lane) {
    const Vec8 v = *at8(u);
    const std::ptrdiff_t k = std::ptrdiff_t(i) * Step;
    a0 -= v * f0[k];
    a1 -= v * f1[k];
    a2 -= v * f2[k];
    a3 -= v * f3[k];
    a4 -= v * f4[k];
    a5 -= v * f5[k];
  }
  if (t) {
    REMESH_OWN_ROWS(a0, a1, a2, a3, a4, a5)
  }
  store_six(x, a0, a1, a2, a3, a4, a5);
}

// The same for two runs side by side (the second `stride` further on): each factor read serves
// sixteen columns.
template <int Step>
__attribute__((always_inline)) inline void six_rows_two_runs(double* x, const double* u, SixFactors f, int count,
                                                             const double* t, std::int64_t stride) {
  double* y = x + stride;
  const double* w = u + stride;
  Vec8 a0, a1, a2, a3, a4, a5;
  load_six(x, a0, a1, a2, a3, a4, a5);
  Vec8 b0, b1, b2, b3, b4, b5;
  load_six(y, b0, b1, b2, b3, b4, b5);
  const double *f0 = f[0], *f1 = f[1], *f2 = f[2], *f3 = f[3], *f4 = f[4], *f5 = f[5];
  for (int i = 0; i < count; ++i, u += lane, w += lane) {
    const Vec8 v = *at8(u), q = *at8(w);
    const std::ptrdiff_t k = std::ptrdiff_t(i) * Step;
    const double d0 = f0[k], d1 = f1[k], d2 = f2[k], d3 = f3[k], d4 = f4[k], d5 = f5[k];
    a0 -= v * d0;
    b0 -= q * d0;
    a1 -= v * d1;
    b1 -= q * d1;
    a2 -= v * d2;
    b2 -= q * d2;
    a3 -= v * d3;
    b3 -= q * d3;
    a4 -= v * d4;
    b4 -= q * d4;
    a5 -= v * d5;
    b5 -= q * d5;
  }
  if (t) {
    REMESH_OWN_ROWS(a0, a1, a2, a3, a4, a5)
    REMESH_OWN_ROWS(b0, b1, b2, b3, b4, b5)
  }
  store_six(x, a0, a1, a2, a3, a4, a5);
  store_six(y, b0, b1, b2, b3, b4, b5);
}

// The same for four runs side by side: each factor read serves thirty-two columns.
template <int Step>
__attribute__((always_inline)) inline void six_rows_four_runs(double* x, const double* u, SixFactors f, int count,
                                                              const double* t, std::int64_t stride) {
  double* x1 = x + stride;
  double* x2 = x + 2 * stride;
  double* x3 = x + 3 * stride;
  Vec8 a0, a1, a2, a3, a4, a5;
  load_six(x, a0, a1, a2, a3, a4, a5);
  Vec8 b0, b1, b2, b3, b4, b5;
  load_six(x1, b0, b1, b2, b3, b4, b5);
  Vec8 c0, c1, c2, c3, c4, c5;
  load_six(x2, c0, c1, c2, c3, c4, c5);
  Vec8 e0, e1, e2, e3, e4, e5;
  load_six(x3, e0, e1, e2, e3, e4, e5);
  const double *f0 = f[0], *f1 = f[1], *f2 = f[2], *f3 = f[3], *f4 = f[4], *f5 = f[5];
  for (int i = 0; i < count; ++i, u += lane) {
    const Vec8 v = *at8(u), w = *at8(u + stride), y = *at8(u + 2 * stride), z = *at8(u + 3 * stride);
    const std::ptrdiff_t k = std::ptrdiff_t(i) * Step;
    const double d0 = f0[k], d1 = f1[k], d2 = f2[k], d3 = f3[k], d4 = f4[k], d5 = f5[k];
    a0 -= v * d0;
    b0 -= w * d0;
    c0 -= y * d0;
    e0 -= z * d0;
    a1 -= v * d1;
    b1 -= w * d1;
    c1 -= y * d1;
    e1 -= z * d1;
    a2 -= v * d2;
    b2 -= w * d2;
    c2 -= y * d2;
    e2 -= z * d2;
    a3 -= v * d3;
    b3 -= w * d3;
    c3 -= y * d3;
    e3 -= z * d3;
    a4 -= v * d4;
    b4 -= w * d4;
    c4 -= y * d4;
    e4 -= z * d4;
    a5 -= v * d5;
    b5 -= w * d5;
    c5 -= y * d5;
    e5 -= z * d5;
  }
  if (t) {
    REMESH_OWN_ROWS(a0, a1, a2, a3, a4, a5)
    REMESH_OWN_ROWS(b0, b1, b2, b3, b4, b5)
    REMESH_OWN_ROWS(c0, c1, c2, c3, c4, c5)
    REMESH_OWN_ROWS(e0, e1, e2, e3, e4, e5)
  }
  store_six(x, a0, a1, a2, a3, a4, a5);
  store_six(x1, b0, b1, b2, b3, b4, b5);
  store_six(x2, c0, c1, c2, c3, c4, c5);
  store_six(x3, e0, e1, e2, e3, e4, e5);
}
#undef REMESH_OWN_ROWS

// Six rows over `chunks` runs `stride` apart, two at a time.
template <int Step>
__attribute__((always_inline)) inline void six_rows_runs(double* x, const double* u, SixFactors f, int count,
                                                         const double* t, int chunks, std::int64_t stride) {
  for (; chunks >= 4; chunks -= 4, x += 4 * stride, u += 4 * stride) six_rows_four_runs<Step>(x, u, f, count, t, stride);
  for (; chunks >= 2; chunks -= 2, x += 2 * stride, u += 2 * stride) six_rows_two_runs<Step>(x, u, f, count, t, stride);
  if (chunks == 1) six_rows_one_run<Step>(x, u, f, count, t);
}

// Factors read down finished columns of the matrix.
REMESH_VECTOR_CLONES
void update_six_rows_by_columns(double* x, const double* u, SixFactors f, int count, const double* t, int chunks,
                                std::int64_t stride) {
  six_rows_runs<1>(x, u, f, count, t, chunks, stride);
}

// Factors read down columns of a panel's runs.
REMESH_VECTOR_CLONES
void update_six_rows_by_runs(double* x, const double* u, SixFactors f, int count, int chunks, std::int64_t stride) {
  six_rows_runs<lane>(x, u, f, count, nullptr, chunks, stride);
}

// One row (at x) takes the updates of `count` earlier rows (row i at u + 8i) with factors d[8i];
// up to four runs go side by side, so that their sums do not wait on each other.
REMESH_VECTOR_CLONES
void update_one_row(double* x, const double* u, const double* d, int count, int chunks, std::int64_t stride) {
  for (; chunks >= 4; chunks -= 4, x += 4 * stride, u += 4 * stride) {
    Vec8 a0 = *at8(x), a1 = *at8(x + stride), a2 = *at8(x + 2 * stride), a3 = *at8(x + 3 * stride);
    const double* ui = u;
    for (int i = 0; i < count; ++i, ui += lane) {
      const double di = d[std::ptrdiff_t(i) * lane];
      a0 -= *at8(ui) * di;
      a1 -= *at8(ui + stride) * di;
      a2 -= *at8(ui + 2 * stride) * di;
      a3 -= *at8(ui + 3 * stride) * di;
    }
    store8(x, a0);
    store8(x + stride, a1);
    store8(x + 2 * stride, a2);
    store8(x + 3 * stride, a3);
  }
  for (; chunks > 0; --chunks, x += stride, u += stride) {
    Vec8 a = *at8(x);
    const double* ui = u;
    for (int i = 0; i < count; ++i, ui += lane) a -= *at8(ui) * d[std::ptrdiff_t(i) * lane];
    store8(x, a);
  }
}

// False when a lane of v is not a number. The quotients below times 0 add up to a zero in each
// lane unless some quotient is not finite.
__attribute__((always_inline)) inline bool no_nan(const Vec8& v) {
  bool ok = true;
  for (int k = 0; k < lane; ++k) ok = ok && v[k] == v[k];
  return ok;
}

// One row of `chunks` runs divided by its pivot: y = x / p, run k at x + k xstride, y + k ystride.
// True when every quotient is finite.
REMESH_VECTOR_CLONES
bool divide_row(double* y, std::int64_t ystride, const double* x, std::int64_t xstride, double p, int chunks) {
  Vec8 seen = {};
  for (int k = 0; k < chunks; ++k, x += xstride, y += ystride) {
    const Vec8 q = *at8(x) / p;
    store8(y, q);
    seen += q * 0.0;
  }
  return no_nan(seen);
}

// Rows of a run of eight columns divided by their pivots: y(i) = x(i) / p[i] for `count` rows. True
// when every quotient is finite.
REMESH_VECTOR_CLONES
bool divide_rows(double* y, const double* x, const double* p, int count) {
  Vec8 seen = {};
  for (int i = 0; i < count; ++i, x += lane, y += lane) {
    const Vec8 q = *at8(x) / p[i];
    store8(y, q);
    seen += q * 0.0;
  }
  return no_nan(seen);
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
    for (int v = 0; v < V; ++v) acc[v] = *at4(x + 4 * v);
    const int lo = first[r];
    const double* d = value + base[r];
    const double* e = x0 + std::size_t(lo - 1) * width;
    for (int i = lo; i < r; ++i, e += width) {
      const double di = d[i];
      for (int v = 0; v < V; ++v) {
        const Vec4 ev = *at4(e + 4 * v);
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
    for (int v = 0; v < V; ++v) acc[v] = *at4(x + 4 * v);
    for (int c = i + 1; c <= last[i]; ++c) {
      if (first[c] > i) continue;
      const std::int64_t k = base[c] + i;
      __builtin_prefetch(value + std::max<std::int64_t>(k - 8, 0));
      const double d = value[k];
      const double* y = x0 + std::size_t(c - 1) * width;
      for (int v = 0; v < V; ++v) acc[v] -= *at4(y + 4 * v) * d;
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

// True when each of the `count` values at x is finite and none is -0.
REMESH_VECTOR_CLONES
bool finite_without_minus_zero(const double* x, int count) {
  constexpr std::int64_t magnitude = std::numeric_limits<std::int64_t>::max(), infinity = 0x7ff0000000000000;
  constexpr std::int64_t minus_zero = std::numeric_limits<std::int64_t>::min();
  std::int64_t bad = 0;
  for (int k = 0; k < count; ++k) {
    std::int64_t b;
    std::memcpy(&b, x + k, sizeof b);
    bad |= std::int64_t((b & magnitude) >= infinity) | std::int64_t(b == minus_zero);
  }
  return bad == 0;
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

// Waits between the threads of the elimination. A waiting thread first spins for a while, as its
// partner is usually a few microseconds away and a thread put to sleep takes far longer to wake (on
// a virtual machine most of all); then it gives its processor to others for a while, so that on a
// machine with more threads than processors the one it waits for can run; only when a thread does
// sleep does the one that moves the value on make the system call that wakes it.
struct Signal {
  std::atomic<int> value{0};
  std::atomic<int> sleepers{0};
};

constexpr std::chrono::microseconds spin_time{20}, yield_time{200};

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until ready(value) holds; meanwhile takes the work help() finds (true when it did some),
// counted in `idle` while it is awake.
template <class Ready, class Help>
void wait_for(Signal& s, Ready ready, Help help, std::atomic<int>* idle = nullptr) {
  if (ready(s.value.load(std::memory_order_acquire))) return;
  auto t0 = std::chrono::steady_clock::now();
  if (idle) idle->fetch_add(1, std::memory_order_relaxed);
  for (int k = 1;; ++k) {
    if (ready(s.value.load(std::memory_order_acquire))) {
      if (idle) idle->fetch_sub(1, std::memory_order_relaxed);
      return;
    }
    if (k % 16 == 0 && help()) {
      t0 = std::chrono::steady_clock::now();
      continue;
    }
    if (k % 128 == 0) {
      const auto waited = std::chrono::steady_clock::now() - t0;
      if (waited > yield_time) break;
      if (waited > spin_time) {
        std::this_thread::yield();
        continue;
      }
    }
    cpu_relax();
  }
  if (idle) idle->fetch_sub(1, std::memory_order_relaxed);
  s.sleepers.fetch_add(1, std::memory_order_seq_cst);
  for (int v; !ready(v = s.value.load(std::memory_order_seq_cst));) s.value.wait(v, std::memory_order_seq_cst);
  s.sleepers.fetch_sub(1, std::memory_order_seq_cst);
}

template <class Ready>
void wait_for(Signal& s, Ready ready) {
  wait_for(s, ready, [] { return false; });
}

void publish(Signal& s, int v) {
  s.value.store(v, std::memory_order_seq_cst);
  if (s.sleepers.load(std::memory_order_seq_cst) > 0) s.value.notify_all();
}

// Moves the value on by one.
void count_up(Signal& s) {
  s.value.fetch_add(1, std::memory_order_seq_cst);
  if (s.sleepers.load(std::memory_order_seq_cst) > 0) s.value.notify_all();
}

constexpr int max_in_flight = 3;

// Step 2 of a share for the rows i_lo .. i_hi - 1 above its panel (see below), split into tiles of
// one block of the panel's own rows: the blocks take their updates independently of each other.
struct PanelRows {
  double* P;
  const double* S;
  const double* Z;
  const int* first;
  std::int64_t stride, above;
  int c0, top, ch, ch_end, unit_end, r_end, share_top, i_lo, i_hi;
};

// Block b of the panel's own rows takes the updates from the rows i_lo .. i_hi - 1, with the factors
// of the columns up to the share's end. Rows past the share's columns meet only entries below the
// diagonal here, which are never stored, and read zeros.
void panel_rows_block(const PanelRows& j, int b) {
  const int r = j.c0 + b * block_rows;
  const int from_chunk = std::max(j.ch, (r - j.c0) / lane);
  int ilo = j.c0;
  for (int k = 0; k < block_rows; ++k)
    if (r + k < j.r_end) ilo = std::min(ilo, std::max(j.first[r + k], j.share_top));
  ilo = std::max(ilo, j.i_lo);
  if (ilo >= j.i_hi) return;
  const double* f[block_rows];
  for (int k = 0; k < block_rows; ++k) {
    const int c = r + k - j.c0;
    f[k] = r + k < j.unit_end ? j.S + std::size_t(c / lane) * std::size_t(j.above) + std::size_t(ilo - j.top) * lane +
                                    std::size_t(c % lane)
                              : j.Z;
  }
  double* x = j.P + std::size_t(from_chunk) * std::size_t(j.stride);
  update_six_rows_by_runs(x + std::size_t(r - j.top) * lane, x + std::size_t(ilo - j.top) * lane, f, j.i_hi - ilo,
                          j.ch_end - from_chunk, j.stride);
}

// Step 1 of a share (see below) for blocks of the rows above its panel.
struct RowsAbove {
  ProfileMatrix* a;
  double* base;  // the share's first run in the panel
  const double* Z;
  std::int64_t stride;
  int top, share_top;
};

// Block b of the rows above the panel (rows top + 6b ..) in `runs` runs of the share from run k0 on.
// Row r + k takes updates from rows lo[k] .. r - 1 with the factors of its column: from the first
// row any of them reaches, in stretches where the same rows take updates, the others reading zeros;
// the block's own rows last.
void rows_above_block(const RowsAbove& j, int b, int k0, int runs) {
  const int* first = j.a->first.data();
  const int r = j.top + b * block_rows;
  int lo[block_rows];
  const double* col[block_rows];
  double tri[block_rows * block_rows] = {};
  int from = r;
  for (int k = 0; k < block_rows; ++k) {
    lo[k] = r + k >= 1 ? std::max(first[r + k], j.share_top) : r + block_rows;
    col[k] = r + k >= 1 ? column(*j.a, r + k) : nullptr;
    from = std::min(from, lo[k]);
  }
  for (int k = 1; k < block_rows; ++k)
    for (int m = 0; m < k; ++m)
      if (r + m >= lo[k]) tri[k * block_rows + m] = col[k][r + m];
  double* base = j.base + std::size_t(k0) * std::size_t(j.stride);
  for (;;) {
    int to = r;
    for (int k = 0; k < block_rows; ++k)
      if (lo[k] > from) to = std::min(to, lo[k]);
    const double* f[block_rows];
    for (int k = 0; k < block_rows; ++k) f[k] = lo[k] <= from ? col[k] + from : j.Z;
    update_six_rows_by_columns(base + std::size_t(r - j.top) * lane, base + std::size_t(from - j.top) * lane, f,
                               to - from, to == r ? tri : nullptr, runs, j.stride);
    if (to == r) break;
    from = to;
  }
}

// Runs of a share that go through step 1 together when its blocks are split among threads.
constexpr int runs_per_tile = 2;

// The blocks of rows a share's step 2 has in its columns.
int panel_rows_tiles(const PanelRows& j, int lower_blocks) {
  return std::min(lower_blocks, (j.ch_end * lane + block_rows - 1) / block_rows);
}

// A share's finished columns unit_first .. r_end - 1 stored into the matrix, a run of eight at a
// time: the entries above the panel from S, those of the panel's rows from G, the pivot from P.
struct StoreColumns {
  ProfileMatrix* a;
  const double *P, *S, *G;
  std::int64_t stride, above, own_stride;
  int c0, top, unit_first, r_end;
};

void store_run(const StoreColumns& j, int t) {
  const int* first = j.a->first.data();
  const int c_begin = j.unit_first + t * lane, c_end = std::min(c_begin + lane, j.r_end);
  for (int c = c_begin; c < c_end; ++c) {
    double* col = column(*j.a, c);
    const int k = c - j.c0;
    const std::size_t run = std::size_t(k / lane), at = std::size_t(k % lane);
    // Indexed from S itself: when no column reaches above its panel, S is empty (a null pointer)
    // and no column reads from it.
    const std::size_t s = run * std::size_t(j.above) + at;
    for (int r = first[c]; r < std::min(c, j.c0); ++r) col[r] = j.S[s + std::size_t(r - j.top) * lane];
    const double* g = j.G + run * std::size_t(j.own_stride) + at;
    for (int r = std::max(first[c], j.c0); r < c; ++r) col[r] = g[std::size_t(r - j.c0) * lane];
    col[c] = j.P[run * std::size_t(j.stride) + std::size_t(c - j.top) * lane + at];
  }
}

struct TileJob {
  // Step 2, a tile a block of the panel's rows; step 1 for the blocks b_begin .. b_end - 1, a tile
  // `runs_per_tile` of the share's `runs` runs; or the share's columns stored, a tile a run.
  enum Kind { panel_rows, rows_above, store } kind = panel_rows;
  PanelRows rows{};
  RowsAbove above{};
  StoreColumns columns{};
  int b_begin = 0, b_end = 0, runs = 0;
};

void do_tile(const TileJob& j, int t) {
  if (j.kind == TileJob::panel_rows) {
    panel_rows_block(j.rows, t);
  } else if (j.kind == TileJob::store) {
    store_run(j.columns, t);
  } else {
    const int k0 = t * runs_per_tile, runs = std::min(runs_per_tile, j.runs - k0);
    for (int b = j.b_begin; b < j.b_end; ++b) rows_above_block(j.above, b, k0, runs);
  }
}

// A share's open tiles, which threads that would wait take besides the share's own. `state` holds
// the job's number (bits 32 up, 0 for none), its tiles (bits 16 to 31) and the tiles taken so
// far (bits 0 to 15); a job's number is never used twice, so a thread that takes a tile takes it of
// the job it read.
struct TileBoard {
  std::atomic<std::uint64_t> state{0};
  Signal done;    // tiles done
  TileJob job{};  // written before the job is opened, read by those who take one of its tiles
};

constexpr std::uint64_t tile_mask = 0xffff;

// Takes one open tile of the board's job, if any: true when it did one.
bool help_with(TileBoard& board) {
  std::uint64_t s = board.state.load(std::memory_order_acquire);
  while ((s >> 32) != 0 && (s & tile_mask) < ((s >> 16) & tile_mask)) {
    if (board.state.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      do_tile(board.job, int(s & tile_mask));
      count_up(board.done);
      return true;
    }
  }
  return false;
}

// The job opened as number `id`, its tiles taken by this thread as long as any is left, and
// waited for until every tile is done.
void run_tiles(TileBoard& board, const TileJob& j, std::uint32_t id, int tiles) {
  board.job = j;
  board.done.value.store(0, std::memory_order_relaxed);
  board.state.store(std::uint64_t(id) << 32 | std::uint64_t(tiles) << 16, std::memory_order_release);
  for (;;) {
    const std::uint64_t s = board.state.fetch_add(1, std::memory_order_acq_rel);
    if (int(s & tile_mask) >= tiles) break;
    do_tile(j, int(s & tile_mask));
    count_up(board.done);
  }
  wait_for(board.done, [tiles](int v) { return v >= tiles; });
}

// The tiled elimination. A panel holds columns c0 .. c0 + width - 1 for the rows top .. from the
// first row any of its columns reaches (rounded to whole blocks of rows, rows below 1 held as 0) to
// the last row of its own block of columns, as runs of eight columns, row after row. The panel's
// columns go in shares of four runs, each share through all its rows while its columns stay in the
// processor's own cache, from the first row any of the share's columns reaches (above it the
// share's entries are zeros that stay zeros), in three steps that give every entry its updates in
// pivot order:
//  1. rows above the panel's columns, six at a time, from the finished columns' factors, read
//     straight from the matrix;
//  2. rows of the panel's own columns, from the rows of step 1 divided by their pivots (the factors
//     of those columns), once every share up to this one has done step 1;
// steps 1 and 2 first for the rows above the panel before this one, then for that panel's rows;
//  3. the same rows from each other, one row after the other. Row r takes the factors of column r,
//     which the share holding that column works out row by row, dividing each row by its pivot as
//     soon as it is done; the shares further on wait for each pivot.
// A share then checks its columns and stores them into the matrix once every share before it has
// passed its check, side by side with those shares; the columns count as stored in order. The
// threads take the shares of all panels in order as they come free, and a share waits only on
// earlier ones: for the columns its next block of rows in step 1 needs to be stored, for the shares
// before it in the panel in steps 2 and 3 and before storing. So the next panel's shares go through
// most of steps 1 and 2 while the last shares of a panel are still at work, their rows of that
// panel following as its columns are stored; two panels are under way at most, three with more
// threads than a panel has shares. A thread that would wait meanwhile takes tiles of other shares'
// work, the oldest first: a block of a share's own rows in step 2, two runs of a share's rows in
// step 1, which a share offers while some thread waits and the columns of all its rows left are
// stored, and a run of a share's columns to store; the share takes its tiles as well and goes on
// once all are done. Besides the matrix the
// elimination holds, once for each panel under way, for the widest reach above a panel: the panel,
// its rows above and its own rows divided by their pivots (a few percent of the profile of a mesh),
// and one pivot per row. A share whose columns are not finite or hold a pivot that is not positive
// stores nothing and stops the elimination there. Returns the first column left to the plain
// elimination (n + 1 when all is done).
int factor_panels(ProfileMatrix& a, int width, int threads) {
  const int n = a.n;
  const int* first = a.first.data();
  const int chunks = width / lane;
  const int units = (chunks + unit_chunks - 1) / unit_chunks;
  const int panels = (n + width - 1) / width;
  // Panels under way at once: with more threads than shares in a panel, a third lets the threads
  // that are done with one panel start on the rows above the next but one.
  const int in_flight = threads > units ? max_in_flight : 2;
  threads = std::max(1, std::min(threads, in_flight * units));
  const int panel_rows_below = (width + block_rows - 1) / block_rows * block_rows;  // rows c0 .. c0 + this - 1
  const int lower_blocks = panel_rows_below / block_rows;

  // The largest reach above a panel, for the buffers.
  int reach = 0;
  for (int c0 = 1; c0 <= n; c0 += width) {
    int fmin = c0;
    for (int c = c0; c < std::min(c0 + width, n + 1); ++c) fmin = std::min(fmin, first[c]);
    reach = std::max(reach, c0 - fmin);
  }
  const int max_above = (reach + block_rows - 1) / block_rows * block_rows;
  const std::int64_t max_rows = max_above + panel_rows_below;
  // One of each buffer for each panel under way, panel p in buffers p % in_flight.
  AlignedBuffer panel_buffer[max_in_flight], scaled_buffer[max_in_flight], own_buffer[max_in_flight], zero_buffer;
  double* panel_of[max_in_flight];
  // The rows above the panel divided by their pivots, in the panel's layout: the factors of step 2
  // and the finished entries of those rows.
  double* scaled_of[max_in_flight];
  // The panel's own rows divided by their pivots, runs of eight columns as in the panel: the
  // factors of step 3.
  double* own_of[max_in_flight];
  for (int k = 0; k < in_flight; ++k) {
    panel_of[k] = panel_buffer[k].get(std::size_t(max_rows) * std::size_t(width));
    scaled_of[k] = scaled_buffer[k].get(std::size_t(max_above) * std::size_t(width));
    own_of[k] = own_buffer[k].get(std::size_t(width) * std::size_t(width));
  }
  // Zeros: the factors of rows that take no update from some earlier rows.
  const std::size_t zero_count = std::size_t(max_above + block_rows) * lane;
  double* Z = zero_buffer.get(zero_count);
  std::fill(Z, Z + zero_count, 0.0);
  const std::int64_t own_stride = std::int64_t(width) * lane;
  std::vector<double> pivots(std::size_t(n) + 1, 1.0);  // set as step 3 finds them

  std::atomic<std::int64_t> next_unit{0};
  // The first column not yet stored; the number (from 1) of the last panel whose step 1 each share
  // has done; the last row whose pivot step 3 has found. A share that fails sets them all past any
  // wait, so that the others see `failed` and stop. Each only ever moves forward.
  Signal stored;
  stored.value.store(1, std::memory_order_relaxed);
  // The first column of the first share that has not passed its check.
  Signal checked;
  checked.value.store(1, std::memory_order_relaxed);
  std::unique_ptr<Signal[]> upper_done(new Signal[std::size_t(units)]);
  // The same for the rows above the panel before, one for each panel under way: a share may pass
  // them before the share of the panel before has.
  std::unique_ptr<Signal[]> early_done[max_in_flight];
  for (int k = 0; k < in_flight; ++k) early_done[k].reset(new Signal[std::size_t(units)]);
  Signal rows_done;
  // One board of tiles for each share of each panel under way.
  std::unique_ptr<TileBoard[]> boards(new TileBoard[std::size_t(in_flight) * std::size_t(units)]);
  const int board_count = in_flight * units;
  // Threads waiting in a wait that takes tiles meanwhile.
  std::atomic<int> idle{0};
  // Takes a tile of any open job, the oldest first: true when it did one.
  auto help = [&] {
    for (;;) {
      int best = -1;
      std::uint64_t best_id = 0;
      for (int k = 0; k < board_count; ++k) {
        const std::uint64_t s = boards[std::size_t(k)].state.load(std::memory_order_relaxed);
        const std::uint64_t id = s >> 32;
        if (id != 0 && (s & tile_mask) < ((s >> 16) & tile_mask) && (best < 0 || id < best_id)) {
          best = k;
          best_id = id;
        }
      }
      if (best < 0) return false;
      if (help_with(boards[std::size_t(best)])) return true;
    }
  };
  std::atomic<bool> failed{false};
  int done_until = n + 1;
  constexpr int past_all = std::numeric_limits<int>::max();
  auto stop_all = [&](int column) {
    done_until = column;
    failed.store(true, std::memory_order_seq_cst);
    publish(stored, past_all);
    publish(checked, past_all);
    publish(rows_done, past_all);
    for (int v = 0; v < units; ++v) {
      publish(upper_done[std::size_t(v)], past_all);
      for (int k = 0; k < in_flight; ++k) publish(early_done[k][std::size_t(v)], past_all);
    }
  };
  auto stopped = [&] { return failed.load(std::memory_order_seq_cst); };

  auto work = [&] {
    for (std::int64_t unit;
         (unit = next_unit.fetch_add(1, std::memory_order_relaxed)) < std::int64_t(panels) * units;) {
      const int panel = int(unit / units), u = int(unit % units);
      const int c0 = 1 + panel * width;
      // The buffers are free once the panel that held them before is stored.
      const int slot = panel % in_flight;
      if (panel >= in_flight) {
        const int needed = c0 - (in_flight - 1) * width;
        wait_for(
            stored, [needed](int v) { return v >= needed; }, help, &idle);
        if (stopped()) return;
      }
      double* P = panel_of[slot];
      double* S = scaled_of[slot];
      double* G = own_of[slot];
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
      auto factor = [&](int i, int c) -> double& {
        const int j = c - c0;
        return G[std::size_t(j / lane) * std::size_t(own_stride) + std::size_t(i - c0) * lane + std::size_t(j % lane)];
      };

      const int ch = unit_chunks * u, ch_end = std::min(ch + unit_chunks, chunks), nc = ch_end - ch;
      const int unit_first = c0 + ch * lane;    // the share's first column
      const int unit_end = c0 + ch_end * lane;  // the first column past the share
      if (unit_first >= c_end) continue;        // past the last column: so are the shares after it
      const int r_end = std::min(unit_end, c_end);
      double* base = P + std::size_t(ch) * std::size_t(stride);

      // The share's own top: the rows above the first its columns reach hold zeros, stay zeros and
      // give no update, so the share leaves them out.
      int share_first = c0;
      for (int c = unit_first; c < r_end; ++c) share_first = std::min(share_first, first[c]);
      const int share_top = top + (share_first - top) / block_rows * block_rows;
      const std::int64_t skipped = std::int64_t(share_top - top) * lane;

      // Step 1: the share's columns copied in, then their rows above the panel, block by block,
      // each once the columns of its rows are stored.
      for (int k = ch; k < ch_end; ++k) {
        double* run = P + std::size_t(k) * std::size_t(stride);
        std::fill(run + skipped, run + stride, 0.0);
      }
      // Entries that are not finite or are -0 leave the share to the plain elimination (see the top).
      bool ok = true;
      for (int c = unit_first; c < r_end; ++c) {
        const double* col = column(a, c);
        ok = ok && finite_without_minus_zero(col + first[c], c - first[c] + 1);
        double* x = &at(first[c], c);
        for (int r = first[c]; r <= c; ++r, x += lane) *x = col[r];
      }
      int known_stored = 0;
      // Waits until the columns before `needed` are stored; false when the elimination stopped.
      auto stored_before = [&](int needed) {
        if (known_stored >= needed) return true;
        wait_for(
            stored, [needed](int v) { return v >= needed; }, help, &idle);
        known_stored = stored.value.load(std::memory_order_acquire);
        return known_stored != past_all;
      };
      TileBoard& board = boards[std::size_t(slot) * std::size_t(units) + std::size_t(u)];
      // Each job of the share's tiles has a number of its own.
      auto job_id = [unit](int phase) { return std::uint32_t(unit * 5 + phase + 1); };
      const RowsAbove above_job{&a, base, Z, stride, top, share_top};
      // Step 1 for the blocks of rows b_begin .. b_end - 1, each once the columns of its rows are
      // stored; with `split`, as soon as all are and a thread waits elsewhere, the blocks left go in
      // tiles of runs that the waiting threads share (job `phase`). False when the elimination
      // stopped.
      auto rows_above = [&](int b_begin, int b_end, int phase, bool split) {
        const int needed = top + b_end * block_rows;
        for (int b = b_begin; b < b_end; ++b) {
          if (split && b + 1 < b_end && nc > runs_per_tile && idle.load(std::memory_order_relaxed) > 0 &&
              (known_stored >= needed || stored.value.load(std::memory_order_acquire) >= needed)) {
            if (!stored_before(needed)) return false;
            TileJob j;
            j.kind = TileJob::rows_above;
            j.above = above_job;
            j.b_begin = b;
            j.b_end = b_end;
            j.runs = nc;
            run_tiles(board, j, job_id(phase), (nc + runs_per_tile - 1) / runs_per_tile);
            return true;
          }
          if (!stored_before(top + (b + 1) * block_rows)) return false;
          rows_above_block(above_job, b, 0, nc);
        }
        return true;
      };
      // The rows lo_row .. hi_row - 1 above the panel divided by their pivots; above the share's
      // top zeros, which other shares' blocks of rows may read. The quotients checked as they are
      // worked out.
      const int from = std::max(share_top, 1);
      auto divide_above = [&](int lo_row, int hi_row) {
        const int zero_end = std::min(std::max(from, lo_row), hi_row), divide_from = std::max(from, lo_row);
        for (int k = ch; k < ch_end; ++k) {
          double* scaled_run = S + std::size_t(k) * std::size_t(above);
          std::fill(scaled_run + std::size_t(lo_row - top) * lane, scaled_run + std::size_t(zero_end - top) * lane,
                    0.0);
          if (hi_row > divide_from) {
            const bool finite =
                divide_rows(scaled_run + std::size_t(divide_from - top) * lane,
                            P + std::size_t(k) * std::size_t(stride) + std::size_t(divide_from - top) * lane,
                            pivots.data() + divide_from, hi_row - divide_from);
            ok = ok && finite;
          }
        }
      };
      // Step 2 for the updates from the rows above the panel from i_lo to i_hi - 1, in tiles that
      // threads waiting elsewhere share; `phase` 0 or 1 keeps the job numbers apart.
      auto rows_of_panel = [&](int i_lo, int i_hi, int phase) {
        TileJob j;
        j.rows = {P, S, Z, first, stride, above, c0, top, ch, ch_end, unit_end, r_end, share_top, i_lo, i_hi};
        run_tiles(board, j, job_id(phase), panel_rows_tiles(j.rows, lower_blocks));
      };

      // First the rows above the panel before this one: their columns were stored before the
      // share began. Steps 1 and 2 for those rows, step 2 once the shares before this one have
      // divided theirs.
      const int early_end = top + std::max(0, c0 - width - top) / block_rows * block_rows;
      const int first_block = (share_top - top) / block_rows, early_blocks = (early_end - top) / block_rows;
      if (!rows_above(first_block, early_blocks, 2, threads > 1)) return;
      divide_above(top, early_end);
      publish(early_done[slot][std::size_t(u)], panel + 1);
      for (int v = 0; v < u; ++v) {
        wait_for(
            early_done[slot][std::size_t(v)], [panel](int p) { return p > panel; }, help, &idle);
        if (stopped()) return;
      }
      rows_of_panel(top, early_end, 0);
      // Then the rows of the panel before, as its columns are stored. The panel before is stored
      // before the share goes on, even when it needed none of it: so the signals only ever move
      // forward.
      if (!rows_above(std::max(first_block, early_blocks), upper_blocks, 3, threads > 1) || !stored_before(c0)) return;
      divide_above(early_end, c0);
      publish(upper_done[std::size_t(u)], panel + 1);
      for (int v = 0; v < u; ++v) {
        wait_for(
            upper_done[std::size_t(v)], [panel](int p) { return p > panel; }, help, &idle);
        if (stopped()) return;
      }
      rows_of_panel(early_end, c0, 1);

      // Step 3: `rows_done` is the last row whose pivot is known, all in order. A row done in the
      // share's runs is divided by its pivot there at once: the factors of the share's columns,
      // which the rows of those columns take.
      for (int r = c0; r < r_end; ++r) {
        const int lo = std::max(c0, first[r]);
        const int ch_r = (r - c0) / lane;
        const bool own = ch_r >= ch;
        if (!own) {
          wait_for(rows_done, [r](int done) { return done >= r; });
          if (stopped()) return;
        }
        const int chunk = std::max(ch, ch_r);
        update_one_row(&P[std::size_t(chunk) * std::size_t(stride) + std::size_t(r - top) * lane],
                       &P[std::size_t(chunk) * std::size_t(stride) + std::size_t(lo - top) * lane], &factor(lo, r),
                       r - lo, ch_end - chunk, stride);
        if (own) {
          pivots[std::size_t(r)] = at(r, r);
          publish(rows_done, r);
        }
        // Besides the factors, the run holding row r divides entries below the diagonal, which are
        // never stored; checked with the others, they only ever send a share to the plain
        // elimination.
        const bool finite =
            divide_row(G + std::size_t(chunk) * std::size_t(own_stride) + std::size_t(r - c0) * lane, own_stride,
                       P + std::size_t(chunk) * std::size_t(stride) + std::size_t(r - top) * lane, stride,
                       pivots[std::size_t(r)], ch_end - chunk);
        ok = ok && finite;
      }

      // The share's columns checked: positive pivots (the factors were checked as they were
      // divided).
      for (int c = unit_first; c < r_end; ++c) {
        const double p = at(c, c);
        ok = ok && p > 0.0 && std::isfinite(p);
      }

      // A share stores its columns once every share before it has passed its check, side by side
      // with them: a share that fails stops the elimination at its first column, with the columns
      // before it stored and its own and those after it as they were.
      wait_for(
          checked, [unit_first](int v) { return v >= unit_first; }, help, &idle);
      if (stopped()) return;
      if (!ok) {
        stop_all(unit_first);
        return;
      }
      publish(checked, r_end);
      {
        TileJob j;
        j.kind = TileJob::store;
        j.columns = {&a, P, S, G, stride, above, own_stride, c0, top, unit_first, r_end};
        run_tiles(board, j, job_id(4), (r_end - unit_first + lane - 1) / lane);
      }
      // The columns count as stored in order.
      wait_for(
          stored, [unit_first](int v) { return v >= unit_first; }, help, &idle);
      if (stopped()) return;
      publish(stored, r_end);
    }
  };
  if (threads == 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads - 1));
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& th : pool) th.join();
  }
  return done_until;
}

// Columns per panel, whatever the threads: four shares of four runs. With the next panel started
// while one is finished, narrow panels keep the chain through a panel's shares short; 128 columns
// measured faster than 256 on one, four and eight threads. The finished factors are read once per
// share whatever the width.
constexpr int band_panel_width = 128;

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
  // Panels wider than 4096 columns would gain nothing (and a share's tiles are counted in 16 bits).
  const int width = panel_width > 0 ? (std::min(panel_width, 4096) + lane - 1) / lane * lane : band_panel_width;
  int from = 1;
  try {
    from = factor_panels(a, width, threads);
  } catch (const std::bad_alloc&) {
    from = 1;  // no room for the panels: the plain elimination needs none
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
