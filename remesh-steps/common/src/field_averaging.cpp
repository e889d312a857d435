/*
 * Maps values stored per element of an 8-node hexahedral mesh onto its nodes, either by
 * volume-weighted averaging or by a least-squares projection solved in a profile matrix. Shape
 * functions at the 2x2x2 Gauss points give Jacobian determinants, and an element's volume is their
 * sum. The threaded routines split the nodes into ranges. Each thread scans all elements in order
 * and writes only its own nodes' data, so every sum gets its terms in the same order for any
 * thread count. A negative determinant sets status_element_condition but does not stop the work.
 */
#include "remesh_steps/field_averaging.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "core/hexahedron.hpp"
#include "remesh_steps/parallel_ranges.hpp"
#include "vector_lanes.hpp"

namespace remesh_steps {

// N_k = (1 + xi a)(1 + eta b)(1 + zeta c) / 8, with (a, b, c) the local coordinates of corner k.
// dn[3k + l] is its derivative along local direction l, in the order xi, eta, zeta.
void eval_hex8_shape_functions(double xi, double eta, double zeta, std::array<double, 8>& n,
                               std::array<double, 24>& dn) {
  for (std::size_t k = 0; k < 8; ++k) {
    const double a = core::hex_node_local[k][0], b = core::hex_node_local[k][1], c = core::hex_node_local[k][2];
    const double fa = 1.0 + xi * a, fb = 1.0 + eta * b, fc = 1.0 + zeta * c;
    n[k] = fa * fb * fc / 8.0;
    dn[3 * k] = a * fb * fc / 8.0;
    dn[3 * k + 1] = fa * b * fc / 8.0;
    dn[3 * k + 2] = fa * fb * c / 8.0;
  }
}

// The eight points are built once, on first call, at plus or minus gauss_coordinate on each axis,
// with xi varying slowest and zeta fastest.
const std::array<Hex8Point, 8>& gauss_points() {
  static const std::array<Hex8Point, 8> points = [] {
    std::array<Hex8Point, 8> p{};
    const double g[2] = {-gauss_coordinate, gauss_coordinate};
    int k = 0;
    for (double xi : g)
      for (double eta : g)
        for (double zeta : g) {
          eval_hex8_shape_functions(xi, eta, zeta, p[std::size_t(k)].n, p[std::size_t(k)].dn);
          ++k;
        }
    return p;
  }();
  return points;
}

// J[l][i] is the sum over corners of dN_k along local direction l times coordinate i of corner k.
// negative is only ever set, never cleared, so the caller starts it false and it collects results
// across calls.
double eval_hex8_jacobian(const double* corners, const std::array<double, 24>& dn, bool& negative) {
  double j[3][3];
  for (int l = 0; l < 3; ++l)
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int k = 0; k < 8; ++k) s += dn[std::size_t(3 * k + l)] * corners[3 * k + i];
      j[l][i] = s;
    }
  const double det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                     j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                     j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
  if (det < 0.0) negative = true;
  return det;
}

void element_corners(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements, int e,
                     double* corners) {
  // The element's 1-based node numbers index nodes directly. Corner k's x, y, z land at 3k, 3k +
  // 1, 3k + 2.
  const int* q = elements.entry(e);
  for (int k = 0; k < 8; ++k) {
    const double* x = nodes.entry(q[k]);
    corners[3 * k] = x[0];
    corners[3 * k + 1] = x[1];
    corners[3 * k + 2] = x[2];
  }
}

namespace {

// The local derivatives of the eight Gauss points side by side: corner k, direction l.
struct GaussLanes {
  lanes::Vec8 dn[8][3];
};

const GaussLanes& gauss_lanes() {
  static const GaussLanes g = [] {
    GaussLanes x{};
    for (int p = 0; p < 8; ++p)
      for (int k = 0; k < 8; ++k)
        for (int l = 0; l < 3; ++l) x.dn[k][l][p] = gauss_points()[std::size_t(p)].dn[std::size_t(3 * k + l)];
    return x;
  }();
  return g;
}

// The eight determinants at once, each lane doing what eval_hex8_jacobian does for its point.
REMESH_VECTOR_CLONES
double hex8_volume_lanes(const double* corners, const GaussLanes& g, bool& negative) {
  lanes::Vec8 j[3][3];
  for (int l = 0; l < 3; ++l)
    for (int i = 0; i < 3; ++i) {
      lanes::Vec8 s = {};
      for (int k = 0; k < 8; ++k) s += g.dn[k][l] * corners[3 * k + i];
      j[l][i] = s;
    }
  const lanes::Vec8 det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                          j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                          j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
  // The determinants are summed with a Gauss weight of one per point, which gives the element
  // volume. Any single negative determinant sets the flag, even when the total is positive.
  double v = 0.0;
  for (int p = 0; p < 8; ++p) {
    if (det[p] < 0.0) negative = true;
    v += det[p] * 1.0 * 1.0 * 1.0;
  }
  return v;
}

bool holds_node_in(const int* q, int first_node, int last_node) {
  for (int k = 0; k < 8; ++k)
    if (q[k] >= first_node && q[k] <= last_node) return true;
  return false;
}

}  // namespace

double hex8_volume(const double* corners, bool& negative) {
  return hex8_volume_lanes(corners, gauss_lanes(), negative);
}

void element_volumes(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                     std::vector<double>& volume, bool& negative, int threads) {
  const int E = elements.exists() ? elements.count() : 0;
  volume.assign(std::size_t(E), 0.0);
  // Each element writes its own neg slot, so threads share no flag. The slots are folded in
  // afterwards, and negative can only turn true.
  std::vector<char> neg(std::size_t(E), 0);
  parallel_ranges(E, threads, [&](std::int64_t b, std::int64_t end) {
    double c[24];
    for (std::int64_t e = b; e < end; ++e) {
      bool n = false;
      element_corners(nodes, elements, int(e + 1), c);
      volume[std::size_t(e)] = hex8_volume(c, n);
      neg[std::size_t(e)] = n;
    }
  });
  for (char n : neg) negative = negative || n;
}

// The means run with threads, each taking a range of nodes and running through the elements in order,
// adding each element's share to its own nodes: every node receives its terms in element order (and
// corner order within an element), as from a single pass over the elements.
void average_gauss_values_by_volume(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                    const core::OneBased<double, 2>& element_record,
                                    const core::OneBased<double, 1>& node_scalars, core::OneBased<double, 2>& record,
                                    std::vector<double>& node_volume, int& status, int threads) {
  const int N = nodes.exists() ? nodes.count() : 0;
  const int E = elements.exists() ? elements.count() : 0;
  // record is recreated, with width record_width and at least N rows, only when its shape does not
  // fit. Every node row used is zeroed below in any case.
  if (!record.exists() || record.extent(1) != record_width || record.count() < N)
    record.create(record_width, std::max(N, record.exists() ? record.count() : 0), 0.0);
  node_volume.assign(std::size_t(N), 0.0);
  std::atomic<bool> any_negative{false};
  const GaussLanes& g = gauss_lanes();
  parallel_ranges(
      N, threads,
      [&](std::int64_t lo, std::int64_t hi) {
        // parallel_ranges gives a 0-based half-open range, and first_node..last_node is the same
        // range in 1-based node numbers.
        const int first_node = int(lo + 1), last_node = int(hi);
        for (int n = first_node; n <= last_node; ++n) std::fill(record.entry(n), record.entry(n) + record_width, 0.0);
        bool negative = false;
        double c[24];
        // Elements with no corner in this range are skipped. Writes go only to this thread's rows
        // and node_volume slots, so no two threads touch the same entry.
        for (int e = 1; e <= E; ++e) {
          const int* q = elements.entry(e);
          if (!holds_node_in(q, first_node, last_node)) continue;
          element_corners(nodes, elements, e, c);
          const double v = hex8_volume_lanes(c, g, negative);
          const double* f = element_record.entry(e);
          for (int k = 0; k < 8; ++k) {
            const int n = q[k];
            if (n < first_node || n > last_node) continue;
            node_volume[std::size_t(n - 1)] += v;
            // Position 3 takes its sum too, and is replaced by the node's own scalar below.
            double* r = record.entry(n);
            for (int p = 0; p < record_width; ++p) r[p] += f[p] * v;
          }
        }
        if (negative) any_negative = true;
        for (int n = first_node; n <= last_node; ++n) {
          double* r = record.entry(n);
          const double vol = node_volume[std::size_t(n - 1)];
          // A node's value is sum(f v) / sum(v) over its elements. For elements of volume 2 and 6
          // with values 1 and 5, that is (2 + 30) / 8 = 4. A node in no element gets 0.
          for (int p = 0; p < record_width; ++p) r[p] = vol == 0.0 ? 0.0 : r[p] / vol;
          r[record_node_scalar - 1] = node_scalars(n);
        }
      },
      1024);
  if (any_negative) status = status_element_condition;
}

void average_element_field_by_volume(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                     const std::vector<double>& value, std::vector<double>& node_value, int& status,
                                     int threads) {
  const int N = nodes.exists() ? nodes.count() : 0;
  const int E = elements.exists() ? elements.count() : 0;
  node_value.assign(std::size_t(N), 0.0);
  std::vector<double> volume(std::size_t(N), 0.0);
  std::atomic<bool> any_negative{false};
  const GaussLanes& g = gauss_lanes();
  parallel_ranges(
      N, threads,
      [&](std::int64_t lo, std::int64_t hi) {
        const int first_node = int(lo + 1), last_node = int(hi);
        bool negative = false;
        double c[24];
        for (int e = 1; e <= E; ++e) {
          const int* q = elements.entry(e);
          if (!holds_node_in(q, first_node, last_node)) continue;
          element_corners(nodes, elements, e, c);
          const double v = hex8_volume_lanes(c, g, negative);
          for (int k = 0; k < 8; ++k) {
            const int n = q[k];
            if (n < first_node || n > last_node) continue;
            volume[std::size_t(n - 1)] += v;
            // Same scheme as above, with one value per element, taken at element number minus one.
            node_value[std::size_t(n - 1)] += value[std::size_t(e - 1)] * v;
          }
        }
        if (negative) any_negative = true;
        for (int n = first_node; n <= last_node; ++n) {
          const double vol = volume[std::size_t(n - 1)];
          node_value[std::size_t(n - 1)] = vol == 0.0 ? 0.0 : node_value[std::size_t(n - 1)] / vol;
        }
      },
      1024);
  if (any_negative) status = status_element_condition;
}

int half_band_width(const core::OneBased<int, 2>& elements) {
  const int E = elements.exists() ? elements.count() : 0;
  int b = 0;
  for (int e = 1; e <= E; ++e) {
    const int* q = elements.entry(e);
    const auto [lo, hi] = std::minmax_element(q, q + 8);
    // The width is the largest spread of node numbers within one element, plus one. An element
    // with nodes 3 to 12 gives 10.
    b = std::max(b, *hi - *lo + 1);
  }
  return b;
}

namespace {

// first[c] is the lowest node number sharing an element with node c, or c itself if none is lower.
// Slot 0 is unused, and node numbers must lie in 1..node_count.
std::vector<int> profile_first(const core::OneBased<int, 2>& elements, int node_count) {
  std::vector<int> first(std::size_t(node_count) + 1);
  for (int c = 0; c <= node_count; ++c) first[std::size_t(c)] = c;
  const int E = elements.exists() ? elements.count() : 0;
  for (int e = 1; e <= E; ++e) {
    const int* q = elements.entry(e);
    const int lo = *std::min_element(q, q + 8);
    for (int k = 0; k < 8; ++k) first[std::size_t(q[k])] = std::min(first[std::size_t(q[k])], lo);
  }
  return first;
}

}  // namespace

std::int64_t profile_entry_count(const core::OneBased<int, 2>& elements, int node_count) {
  const std::vector<int> first = profile_first(elements, node_count);
  std::int64_t s = 0;
  // Column c of the upper triangle is stored from row first[c] down to c. For example, first[5] =
  // 2 gives 4 entries.
  for (int c = 1; c <= node_count; ++c) s += c - first[std::size_t(c)] + 1;
  return s;
}

std::int64_t band_memory_budget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGESIZE);
  // Half the physical memory, or 2^31 bytes when sysconf reports nothing usable.
  if (pages <= 0 || size <= 0) return std::int64_t{1} << 31;
  return std::int64_t(pages) * size / 2;
}

// Solves M x = b for all record columns at once. M is the consistent mass matrix, the sum of N_k
// N_l det J over the Gauss points, and b is the integral of N_k times the element's constant row.
// A negative memory_budget means band_memory_budget is used instead.
void project_fields_least_squares(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                  const core::OneBased<double, 2>& element_record,
                                  const core::OneBased<double, 1>& node_scalars, core::OneBased<double, 2>& record,
                                  int& status, std::int64_t memory_budget, int threads) {
  const int N = nodes.exists() ? nodes.count() : 0;
  const int E = elements.exists() ? elements.count() : 0;
  if (memory_budget < 0) memory_budget = band_memory_budget();
  ProfileMatrix a;
  std::vector<double> rhs;
  try {
    a.n = N;
    a.first = profile_first(elements, N);
    a.start.assign(std::size_t(N) + 2, 0);
    // start[c] is the offset of column c in value. start[1] is 0 and start[N + 1] is the total
    // entry count.
    for (int c = 1; c <= N; ++c)
      a.start[std::size_t(c) + 1] = a.start[std::size_t(c)] + (c - a.first[std::size_t(c)] + 1);
    const std::int64_t entries = a.start[std::size_t(N) + 1];
    // The matrix, and a margin of 12 bytes per entry for the work space of the elimination.
    const std::int64_t bytes = entries * 20 + std::int64_t(N) * record_width * 8;
    // When the budget is exceeded, or an allocation below fails, the call returns with
    // status_not_enough_memory and leaves record untouched.
    if (bytes > memory_budget) {
      status = status_not_enough_memory;
      return;
    }
    a.value.assign(std::size_t(entries), 0.0);
    rhs.assign(std::size_t(N) * record_width, 0.0);
  } catch (const std::bad_alloc&) {
    status = status_not_enough_memory;
    return;
  }
  // Assembly with threads: each takes a range of node numbers, the right-hand sides of its nodes and
  // the matrix columns of its nodes, and runs through the elements in order, so that every entry
  // receives its terms in the same order as from a single pass.
  std::atomic<bool> any_negative{false};
  parallel_ranges(
      N, threads,
      [&](std::int64_t lo, std::int64_t hi) {
        const int first_node = int(lo + 1), last_node = int(hi);
        bool negative = false;
        const auto& gp = gauss_points();
        double corners[24];
        double m[8][8];
        double r[8][record_width];
        for (int e = 1; e <= E; ++e) {
          const int* q = elements.entry(e);
          bool mine = false;
          for (int k = 0; k < 8; ++k) mine = mine || (q[k] >= first_node && q[k] <= last_node);
          if (!mine) continue;
          element_corners(nodes, elements, e, corners);
          const double* f = element_record.entry(e);
          for (auto& row : m) std::fill(std::begin(row), std::end(row), 0.0);
          for (auto& row : r) std::fill(std::begin(row), std::end(row), 0.0);
          for (const Hex8Point& g : gp) {
            const double w = eval_hex8_jacobian(corners, g.dn, negative) * 1.0 * 1.0 * 1.0;
            for (int k = 0; k < 8; ++k) {
              for (int p = 0; p < record_width; ++p)
                if (p != record_node_scalar - 1) r[k][p] += g.n[std::size_t(k)] * w * f[p];
              for (int l = 0; l < 8; ++l) m[k][l] += g.n[std::size_t(k)] * g.n[std::size_t(l)] * w;
            }
          }
          for (int k = 0; k < 8; ++k) {
            const int L = q[k];
            if (L >= first_node && L <= last_node) {
              double* x = rhs.data() + std::size_t(L - 1) * record_width;
              for (int p = 0; p < record_width; ++p)
                if (p != record_node_scalar - 1) x[p] += r[k][p];
            }
            for (int l = 0; l < 8; ++l) {
              const int G = q[l];
              // Only the upper triangle is kept (G >= L). A thread adds only to the columns G it
              // owns and only to the rhs rows L it owns, so no entry is shared between threads.
              if (G >= L && G >= first_node && G <= last_node) a.at(L, G) += m[k][l];
            }
          }
        }
        if (negative) any_negative = true;
      },
      1024);
  const bool negative = any_negative;
  if (negative) status = status_element_condition;
  // Scaling by the mean diagonal.
  double diag = 0.0;
  for (int i = 1; i <= N; ++i) diag += a.at(i, i);
  // Matrix and right-hand sides are both divided by s, so the solution is unchanged.
  const double s = std::fabs(diag) / double(N);
  parallel_ranges(std::int64_t(a.value.size()), threads, [&](std::int64_t b, std::int64_t e) {
    for (std::int64_t k = b; k < e; ++k) a.value[std::size_t(k)] = a.value[std::size_t(k)] / s;
  });
  for (double& v : rhs) v = v / s;
  int solve = 0;
  solve_band_system(record_width, a, rhs, solve, threads);
  // On failure record keeps its previous contents. Otherwise it is filled from rhs below.
  if (solve == status_band_solve_failed) {
    status = status_band_solve_failed;
    return;
  }
  if (!record.exists() || record.extent(1) != record_width || record.count() < N)
    record.create(record_width, std::max(N, record.exists() ? record.count() : 0), 0.0);
  for (int i = 1; i <= N; ++i) {
    double* y = record.entry(i);
    const double* x = rhs.data() + std::size_t(i - 1) * record_width;
    for (int p = 0; p < record_width; ++p) y[p] = x[p];
    y[record_node_scalar - 1] = node_scalars(i);
  }
}

}  // namespace remesh_steps
