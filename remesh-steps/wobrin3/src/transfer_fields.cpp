// Steps of the transfer on inputs already read: centroids, nodal records of the old mesh, location of
// the new centroids, the values taken there, and the new nodal scalars.
#include <array>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "remesh_steps/box_grid.hpp"
#include "remesh_steps/field_averaging.hpp"
#include "remesh_steps/kernels.hpp"
#include "remesh_steps/parallel_ranges.hpp"
#include "wobrin3/transfer_field_variables.hpp"

namespace wobrin3 {

namespace rs = remesh_steps;
namespace rf = formats::restart_file;

void compute_centroids(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                       core::OneBased<double, 2>& centroids, int threads) {
  const int E = elements.exists() ? elements.count() : 0;
  centroids.create(3, E, 0.0);
  std::array<double, 8> n;
  std::array<double, 24> dn;
  rs::eval_hex8_shape_functions(0.0, 0.0, 0.0, n, dn);
  rs::parallel_ranges(E, threads, [&](std::int64_t b, std::int64_t end) {
    for (std::int64_t e = b; e < end; ++e) {
      const int* q = elements.entry(int(e + 1));
      double* c = centroids.entry(int(e + 1));
      for (int a = 0; a < 3; ++a) {
        double s = 0.0;
        for (int k = 0; k < 8; ++k) s += n[std::size_t(k)] * nodes(a + 1, q[k]);
        c[a] = s;
      }
    }
  });
}

double reference_length(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements) {
  const int E = elements.exists() ? elements.count() : 0;
  double length = 0.0;
  for (int e = 1; e <= E; ++e) {
    const int* q = elements.entry(e);
    for (int k = 0; k < 8; ++k) {
      const double* a = nodes.entry(q[k]);
      const double* b = nodes.entry(q[(k + 1) % 8]);
      const double d =
          std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
      if (length == 0.0 || length > d) length = d;
    }
  }
  return length;
}

double centroid_distance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

namespace {

// The tests of one old element, in the order of the scan: coincidence, then tetrahedra 1 to 6.
bool place_in_element(const LocationInput& in, const rs::HexTetTable& tets, int e, const double* c, Placement& p) {
  if (centroid_distance(c, in.old_centroids.entry(e)) <= in.tolerance) {
    p = Placement{e, 0, {}};
    return true;
  }
  const int* q = in.old_elements.entry(e);
  for (int t = 0; t < 6; ++t) {
    const double* v[4];
    for (int k = 0; k < 4; ++k) v[k] = in.old_nodes.entry(q[tets[std::size_t(4 * t + k)] - 1]);
    double l[4];
    rs::compute_tet_barycentric_coords(v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2], v[2][0], v[2][1], v[2][2],
                                       v[3][0], v[3][1], v[3][2], c[0], c[1], c[2], l[0], l[1], l[2], l[3]);
    bool inside = true;
    for (double x : l) inside = inside && x >= lowest_volume_coordinate && x <= highest_volume_coordinate;
    if (inside) {
      p = Placement{e, t + 1, {l[0], l[1], l[2], l[3]}};
      return true;
    }
  }
  return false;
}

double six_volume(const double* a, const double* b, const double* c, const double* d) {
  const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
  const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
  const double wx = d[0] - a[0], wy = d[1] - a[1], wz = d[2] - a[2];
  return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
}

}  // namespace

void locate_new_elements(const LocationInput& in, std::vector<Placement>& placements, int threads) {
  const int E_old = in.old_elements.exists() ? in.old_elements.count() : 0;
  const int E_new = in.new_centroids.exists() ? in.new_centroids.count() : 0;
  placements.assign(std::size_t(E_new), Placement{});
  rs::HexTetTable tets;
  rs::fill_hex_tet_table(tets);
  // Where an element can place a centroid: within the tolerance of its own centroid, or where no
  // volume coordinate of a tetrahedron falls below -0.11, which stays within a third of the
  // tetrahedron's extent beyond it. A margin covers rounding; an element with a flat or nearly flat
  // tetrahedron, whose volume coordinates rounding can throw anywhere, is tested for every centroid.
  std::vector<rs::Box> boxes(static_cast<std::size_t>(E_old));
  std::vector<char> always(std::size_t(E_old), 0);
  rs::parallel_ranges(E_old, threads, [&](std::int64_t b, std::int64_t end) {
    for (std::int64_t i = b; i < end; ++i) {
      const int e = int(i + 1);
      const int* q = in.old_elements.entry(e);
      rs::Box box{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
      double scale = 0.0;
      for (int k = 0; k < 8; ++k) {
        const double* x = in.old_nodes.entry(q[k]);
        for (std::size_t a = 0; a < 3; ++a) {
          box.lo[a] = std::min(box.lo[a], x[a]);
          box.hi[a] = std::max(box.hi[a], x[a]);
          scale = std::max(scale, std::fabs(x[a]));
        }
      }
      double extent = 0.0;
      for (std::size_t a = 0; a < 3; ++a) extent = std::max(extent, box.hi[a] - box.lo[a]);
      bool flat = !(extent > 0.0) || !std::isfinite(extent);
      for (int t = 0; t < 6 && !flat; ++t) {
        const double* v[4];
        for (int k = 0; k < 4; ++k) v[k] = in.old_nodes.entry(q[tets[std::size_t(4 * t + k)] - 1]);
        const double k6 = six_volume(v[0], v[1], v[2], v[3]);
        flat = !(std::fabs(k6) > 1e-3 * extent * extent * extent);
      }
      always[std::size_t(i)] = flat;
      const double margin = 0.01 * extent + 1e-9 * scale + in.tolerance;
      for (std::size_t a = 0; a < 3; ++a) {
        const double grow = (box.hi[a] - box.lo[a]) / 3.0 + margin;
        box.lo[a] -= grow;
        box.hi[a] += grow;
      }
      boxes[std::size_t(i)] = box;
    }
  });
  const rs::BoxGrid grid = rs::build_box_grid(boxes, always);
  rs::parallel_ranges(E_new, threads, [&](std::int64_t b, std::int64_t end) {
    std::vector<int> candidates;
    for (std::int64_t i = b; i < end; ++i) {
      const double* c = in.new_centroids.entry(int(i + 1));
      rs::query_box_grid(grid, c[0], c[1], c[2], candidates);
      for (int e : candidates) {
        // A cell lists every box reaching into it; an element whose own box leaves the centroid out
        // cannot place it (the always-tested ones are tried whatever their box).
        const rs::Box& box = boxes[std::size_t(e - 1)];
        if (!always[std::size_t(e - 1)] && !(c[0] >= box.lo[0] && c[0] <= box.hi[0] && c[1] >= box.lo[1] &&
                                             c[1] <= box.hi[1] && c[2] >= box.lo[2] && c[2] <= box.hi[2]))
          continue;
        if (place_in_element(in, tets, e, c, placements[std::size_t(i)])) break;
      }
    }
  });
}

namespace {

// A k-d tree over the old centroids that are finite (the others are never nearer than 1e20). The
// points are stored in leaf order beside their element numbers, so a leaf is read in one sweep.
struct KdTree {
  struct Node {
    double split = 0;
    int axis = -1;  // -1: a leaf over points begin .. end - 1
    int begin = 0, end = 0, left = -1, right = -1;
  };
  struct Point {
    double x[3];
    int element;
  };
  std::vector<Node> nodes;
  std::vector<Point> points;
};

constexpr int kd_leaf_size = 8;

// Splits points begin .. end - 1 at the median of the widest side of `box` (the parent's box cut at
// its split: a little loose, which only weighs on the choice of axis). Each split halves the points,
// so the depth stays below 32.
int build_kd(KdTree& t, int begin, int end, std::array<double, 6> box) {
  const int self = int(t.nodes.size());
  t.nodes.emplace_back();
  t.nodes.back().begin = begin;
  t.nodes.back().end = end;
  if (end - begin <= kd_leaf_size) return self;
  int axis = 0;
  for (int a = 1; a < 3; ++a)
    if (box[std::size_t(3 + a)] - box[std::size_t(a)] > box[std::size_t(3 + axis)] - box[std::size_t(axis)]) axis = a;
  if (!(box[std::size_t(3 + axis)] > box[std::size_t(axis)])) return self;  // the points coincide
  const int mid = (begin + end) / 2;
  auto first = t.points.begin();
  std::nth_element(first + begin, first + mid, first + end,
                   [axis](const KdTree::Point& p, const KdTree::Point& q) { return p.x[axis] < q.x[axis]; });
  const double split = t.points[std::size_t(mid)].x[axis];
  std::array<double, 6> lower = box, upper = box;
  lower[std::size_t(3 + axis)] = split;
  upper[std::size_t(axis)] = split;
  const int left = build_kd(t, begin, mid, lower);
  const int right = build_kd(t, mid, end, upper);
  KdTree::Node& n = t.nodes[std::size_t(self)];
  n.axis = axis;
  n.split = split;
  n.left = left;
  n.right = right;
  return self;
}

}  // namespace

// The nearest centroid as the scan over the old elements finds it: the smallest distance
// sqrt(dx dx + dy dy + dz dz), the lowest element number among equal distances. Squared distances
// order the candidates; where two lie so close that their roots may round to the same value, the
// roots decide, so a tie is settled exactly as the scan settles it.
void find_nearest_elements(const LocationInput& in, std::vector<Placement>& placements, int threads) {
  const int E_old = in.old_centroids.exists() ? in.old_centroids.count() : 0;
  KdTree tree;
  tree.points.reserve(std::size_t(E_old));
  std::array<double, 6> box{HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int e = 1; e <= E_old; ++e) {
    const double* c = in.old_centroids.entry(e);
    if (!(std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]))) continue;
    tree.points.push_back(KdTree::Point{{c[0], c[1], c[2]}, e});
    for (std::size_t a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], c[a]);
      box[3 + a] = std::max(box[3 + a], c[a]);
    }
  }
  if (tree.points.empty()) return;
  tree.nodes.reserve(2 * tree.points.size() / kd_leaf_size + 2);
  build_kd(tree, 0, int(tree.points.size()), box);
  std::vector<int> open;
  open.reserve(placements.size());
  for (std::size_t i = 0; i < placements.size(); ++i)
    if (placements[i].element == 0) open.push_back(int(i));
  const KdTree::Node* nodes = tree.nodes.data();
  const KdTree::Point* points = tree.points.data();
  rs::parallel_ranges(std::int64_t(open.size()), threads, [&](std::int64_t b, std::int64_t end) {
    // Nodes still to visit, each with the least square distance its side can have.
    std::array<std::pair<int, double>, 64> stack;
    // New elements in number order tend to lie close together: the point found for the last one
    // is the first candidate of the next, so that most sides are dropped at once.
    const KdTree::Point* last = nullptr;
    for (std::int64_t k = b; k < end; ++k) {
      const int i = open[std::size_t(k)];
      const double* q = in.new_centroids.entry(i + 1);
      if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || !std::isfinite(q[2])) continue;
      double best = HUGE_VAL;  // squared
      int best_e = 0;
      const KdTree::Point* best_p = nullptr;
      if (last != nullptr) {
        const double dx = q[0] - last->x[0], dy = q[1] - last->x[1], dz = q[2] - last->x[2];
        best = dx * dx + dy * dy + dz * dz;
        best_e = last->element;
        best_p = last;
      }
      int top = 0;
      stack[std::size_t(top++)] = {0, 0.0};
      while (top > 0) {
        const auto [index, reach] = stack[std::size_t(--top)];
        // The side lies at least sqrt(reach) away; the computed squares cannot fall below that by
        // more than a few rounding steps, so only a side clearly farther than the best is dropped.
        if (reach * (1.0 - 1e-12) > best) continue;
        // Down to the leaf on the query's side, the far sides kept for later.
        const KdTree::Node* n = nodes + index;
        while (n->axis >= 0) {
          const double diff = q[n->axis] - n->split;
          const double far_reach = std::max(reach, diff * diff);
          if (!(far_reach * (1.0 - 1e-12) > best))
            stack[std::size_t(top++)] = {diff < 0 ? n->right : n->left, far_reach};
          n = nodes + (diff < 0 ? n->left : n->right);
        }
        for (int j = n->begin; j < n->end; ++j) {
          const KdTree::Point& p = points[j];
          const double dx = q[0] - p.x[0], dy = q[1] - p.x[1], dz = q[2] - p.x[2];
          const double d = dx * dx + dy * dy + dz * dz;
          if (d > best * (1.0 + 1e-14)) continue;
          if (best_e == 0) {
            best = d;
            best_e = p.element;
            best_p = &p;
          } else if (d >= best * (1.0 - 1e-14) && std::sqrt(d) == std::sqrt(best)) {
            best = std::min(best, d);
            if (p.element < best_e) {
              best_e = p.element;
              best_p = &p;
            }
          } else if (d < best) {
            best = d;
            best_e = p.element;
            best_p = &p;
          }
        }
      }
      last = best_p;
      if (best_e != 0 && std::sqrt(best) < no_distance) placements[std::size_t(i)] = Placement{best_e, 0, {}};
    }
  });
}

int round_flag(double v) {
  const double r = std::round(v);
  if (!(r >= double(std::numeric_limits<int>::min()) && r <= double(std::numeric_limits<int>::max()))) return 0;
  return int(r);
}

int transfer_fields(const rf::Workpiece& old, const NewMesh& mesh, int method, int threads,
                    const TransferKernels& kernels, TransferResult& out) {
  if (method != 1 && method != 2) return status_unknown_method;
  const int N_old = old.header.node_count, E_old = old.header.element_count;
  const int N_new = mesh.nodes.exists() ? mesh.nodes.count() : 0;
  const int E_new = mesh.elements.exists() ? mesh.elements.count() : 0;
  int status = rs::status_done;

  core::OneBased<double, 2> new_centroids, old_centroids;
  compute_centroids(mesh.nodes, mesh.elements, new_centroids, threads);
  compute_centroids(old.nodes, old.elements, old_centroids, threads);

  // The element fields of the old mesh as records of 20, position 3 unused.
  core::OneBased<double, 2> element_record(rs::record_width, E_old);
  for (int e = 1; e <= E_old; ++e) {
    double* r = element_record.entry(e);
    r[rs::record_fraction - 1] = old.element_values(1, e);
    r[rs::record_scalar - 1] = old.element_values(2, e);
    for (int k = 0; k < 7; ++k) r[rs::record_components - 1 + k] = old.element_values(3 + k, e);
    if (old.element_flags.exists() && old.element_flags.count() >= e)
      r[rs::record_flags - 1] = double(old.element_flags(e));
    if (old.element_extra.exists() && old.element_extra.count() >= e) r[rs::record_extra - 1] = old.element_extra(e);
    if (old.gauss_values.exists() && old.gauss_values.count() >= e)
      for (int k = 0; k < 8; ++k) r[rs::record_gauss - 1 + k] = old.gauss_values(k + 1, e);
  }
  core::OneBased<double, 1> old_scalars(N_old);
  if (old.node_scalars.exists())
    for (int n = 1; n <= N_old && n <= old.node_scalars.count(); ++n) old_scalars(n) = old.node_scalars(n);

  core::OneBased<double, 2> record;
  if (method == 1) {
    std::vector<double> volume;
    rs::average_gauss_values_by_volume(old.nodes, old.elements, element_record, old_scalars, record, volume, status,
                                       threads);
  } else {
    int st = status;
    if (kernels.project)
      kernels.project(old.nodes, old.elements, element_record, old_scalars, record, st, kernels.memory_budget, threads);
    else
      rs::project_fields_least_squares(old.nodes, old.elements, element_record, old_scalars, record, st,
                                       kernels.memory_budget, threads);
    if (st == rs::status_band_solve_failed) return status_solve_failed;
    if (st == rs::status_not_enough_memory) return status_not_enough_memory;
    status = st;
  }

  const double tolerance = coincidence_factor * reference_length(old.nodes, old.elements);
  const LocationInput in{old.nodes, old.elements, old_centroids, new_centroids, tolerance};
  std::vector<Placement> placements;
  kernels.locate(in, placements, threads);
  kernels.nearest(in, placements, threads);

  out.element_record.create(rs::record_width, E_new, 0.0);
  out.element_flags.create(E_new, 0);
  rs::HexTetTable tets;
  rs::fill_hex_tet_table(tets);
  rs::parallel_ranges(E_new, threads, [&](std::int64_t b, std::int64_t end) {
    for (std::int64_t i = b; i < end; ++i) {
      const Placement& p = placements[std::size_t(i)];
      double* v = out.element_record.entry(int(i + 1));
      if (p.element == 0) continue;
      const int* q = old.elements.entry(p.element);
      if (p.tet == 0) {
        const double* r = element_record.entry(p.element);
        std::copy(r, r + rs::record_width, v);
        double s = 0.0;
        for (int k = 0; k < 8; ++k) s += old_scalars(q[k]);
        v[rs::record_node_scalar - 1] = s / 8.0;
        out.element_flags(int(i + 1)) =
            old.element_flags.exists() && old.element_flags.count() >= p.element ? old.element_flags(p.element) : 0;
      } else {
        const double* r[4];
        for (int k = 0; k < 4; ++k) r[k] = record.entry(q[tets[std::size_t(4 * (p.tet - 1) + k)] - 1]);
        for (int j = 0; j < rs::record_width; ++j)
          v[j] = p.l[0] * r[0][j] + p.l[1] * r[1][j] + p.l[2] * r[2][j] + p.l[3] * r[3][j];
        out.element_flags(int(i + 1)) = round_flag(v[rs::record_flags - 1]);
      }
    }
  });

  std::vector<double> centroid_scalar(static_cast<std::size_t>(E_new)), node_value;
  for (int e = 1; e <= E_new; ++e) centroid_scalar[std::size_t(e - 1)] = out.element_record(rs::record_node_scalar, e);
  rs::average_element_field_by_volume(mesh.nodes, mesh.elements, centroid_scalar, node_value, status, threads);
  out.node_scalars.create(N_new, 0.0);
  for (int n = 1; n <= N_new; ++n) out.node_scalars(n) = node_value[std::size_t(n - 1)];
  return status;
}

}  // namespace wobrin3
