#include "remesh_steps/kernels.hpp"

#include <algorithm>
#include <limits>

namespace remesh_steps {

namespace {

// Node numbers to dense ids 0..n-1: the number minus the smallest when the range is compact,
// otherwise the rank among the distinct numbers (so any int, 0 and negatives included, works).
struct NodeIds {
  long long lowest = 0;
  std::vector<int> sorted;  // empty when the range is compact
  int count = 0;

  NodeIds(std::span<const int> table) {
    if (table.empty()) return;
    auto [lo, hi] = std::minmax_element(table.begin(), table.end());
    lowest = *lo;
    long long range = (long long)*hi - *lo + 1;
    if (range <= (long long)table.size() * 2 + 1024) {
      count = int(range);
    } else {
      sorted.assign(table.begin(), table.end());
      std::sort(sorted.begin(), sorted.end());
      sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
      count = int(sorted.size());
    }
  }
  int operator()(int node) const {
    if (sorted.empty()) return int((long long)node - lowest);
    return int(std::lower_bound(sorted.begin(), sorted.end(), node) - sorted.begin());
  }
};

struct FaceKey {
  int b, c, d;  // the three larger sorted node ids (the smallest is the bucket)
  int face;     // 6 (e - 1) + (k - 1), 0-based e
  bool operator<(const FaceKey& o) const {
    if (b != o.b) return b < o.b;
    if (c != o.c) return c < o.c;
    if (d != o.d) return d < o.d;
    return face < o.face;
  }
  bool same_nodes(const FaceKey& o) const { return b == o.b && c == o.c && d == o.d; }
};

void sort4(int* s) {
  if (s[0] > s[1]) std::swap(s[0], s[1]);
  if (s[2] > s[3]) std::swap(s[2], s[3]);
  if (s[0] > s[2]) std::swap(s[0], s[2]);
  if (s[1] > s[3]) std::swap(s[1], s[3]);
  if (s[1] > s[2]) std::swap(s[1], s[2]);
}

// Is every node of `face` (ids) among the nodes of face k of element l?
bool face_contains(const int* ids_of_l, int k, const int* face, int n) {
  const auto& f = detection_faces[std::size_t(k)];
  for (int j = 0; j < n; ++j) {
    int q = face[j];
    if (ids_of_l[f[0] - 1] != q && ids_of_l[f[1] - 1] != q && ids_of_l[f[2] - 1] != q && ids_of_l[f[3] - 1] != q)
      return false;
  }
  return true;
}

}  // namespace

void fill_hex_tet_table(HexTetTable& t) {
  t = {1, 4, 8, 7, 1, 5, 6, 8, 1, 6, 7, 8, 4, 3, 7, 6, 1, 3, 4, 6, 1, 2, 3, 6};
}

std::vector<std::uint8_t> find_boundary_faces(std::span<const int> elements, int element_count) {
  const std::size_t E = std::size_t(element_count < 0 ? 0 : element_count);
  std::span<const int> table = elements.first(E * 8);
  std::vector<std::uint8_t> boundary(E * 6, 1);
  if (E == 0) return boundary;
  const NodeIds id(table);
  // Dense node ids: the numbers less the smallest when the range is compact (no copy), else ranks.
  std::vector<int> ranked;
  const int* src = table.data();
  int offset = int(id.lowest);
  if (!id.sorted.empty()) {
    ranked.resize(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) ranked[i] = id(table[i]);
    src = ranked.data();
    offset = 0;
  }
  auto sorted_nodes = [&](std::size_t f, int* s) {
    const int* e = src + (f / 6) * 8;
    const auto& df = detection_faces[f % 6];
    s[0] = e[df[0] - 1] - offset;
    s[1] = e[df[1] - 1] - offset;
    s[2] = e[df[2] - 1] - offset;
    s[3] = e[df[3] - 1] - offset;
    sort4(s);
    return s[0] != s[1] && s[1] != s[2] && s[2] != s[3];
  };

  // Faces with four distinct nodes, bucketed by their smallest node (counting sort). Only the face
  // numbers are stored; a bucket's sorted nodes are worked out again when it is examined. The work
  // arrays stay with the thread, so repeated calls do not fault in fresh memory each time.
  thread_local std::vector<int> bucket_end, faces, smallest;
  thread_local std::vector<FaceKey> keys;
  bucket_end.assign(std::size_t(id.count) + 1, 0);
  smallest.resize(E * 6);  // each face's smallest node, or -1 for a face with a repeated node
  std::vector<int> degenerate;
  for (std::size_t f = 0; f < E * 6; ++f) {
    int s[4];
    if (sorted_nodes(f, s)) {
      ++bucket_end[std::size_t(s[0])];
      smallest[f] = s[0];
    } else {
      degenerate.push_back(int(f));
      smallest[f] = -1;
    }
  }
  for (std::size_t n = 1; n < bucket_end.size(); ++n) bucket_end[n] += bucket_end[n - 1];
  faces.resize(std::size_t(bucket_end.back()));
  for (std::size_t f = E * 6; f-- > 0;)  // backwards, so each bucket ends up in face order
    if (smallest[f] >= 0) faces[std::size_t(--bucket_end[std::size_t(smallest[f])])] = int(f);
  // Now bucket n runs from bucket_end[n] to bucket_end[n + 1].

  // Within a bucket, a face is shared when another face with the same nodes belongs to another
  // element. Small buckets are compared pairwise; large ones sorted first.
  for (std::size_t n = 0; n + 1 < bucket_end.size(); ++n) {
    const int size = bucket_end[n + 1] - bucket_end[n];
    if (size < 2) continue;
    keys.resize(std::size_t(size));
    FaceKey* b = keys.data();
    for (int i = 0; i < size; ++i) {
      const int f = faces[std::size_t(bucket_end[n] + i)];
      int s[4];
      sorted_nodes(std::size_t(f), s);
      b[i] = {s[1], s[2], s[3], f};
    }
    if (size <= 24) {
      for (int i = 0; i < size; ++i)
        for (int j = i + 1; j < size; ++j)
          if (b[i].same_nodes(b[j]) && b[i].face / 6 != b[j].face / 6) {
            boundary[std::size_t(b[i].face)] = 0;
            boundary[std::size_t(b[j].face)] = 0;
          }
    } else {
      std::sort(b, b + size);
      for (int i = 0; i < size;) {
        int j = i + 1;
        while (j < size && b[j].same_nodes(b[i])) ++j;
        // In a run of equal faces, a face is shared unless every face of the run is its own element's.
        if (j - i > 1 && b[i].face / 6 != b[j - 1].face / 6)
          for (int m = i; m < j; ++m) boundary[std::size_t(b[m].face)] = 0;
        i = j;
      }
    }
  }

  if (!degenerate.empty()) {
    // Node-to-element lists for the containment test of faces with a repeated node.
    std::vector<int> first(std::size_t(id.count) + 1, 0);
    for (std::size_t e = 0; e < E; ++e) {
      int q[8];
      for (int j = 0; j < 8; ++j) q[j] = src[e * 8 + std::size_t(j)] - offset;
      for (int j = 0; j < 8; ++j) {
        bool repeat = false;
        for (int m = 0; m < j; ++m) repeat = repeat || q[m] == q[j];
        if (!repeat) ++first[std::size_t(q[j]) + 1];
      }
    }
    for (std::size_t n = 1; n < first.size(); ++n) first[n] += first[n - 1];
    std::vector<int> owners(std::size_t(first.back()));
    {
      std::vector<int> fill(first.begin(), first.end() - 1);
      for (std::size_t e = 0; e < E; ++e) {
        int q[8];
        for (int j = 0; j < 8; ++j) q[j] = src[e * 8 + std::size_t(j)] - offset;
        for (int j = 0; j < 8; ++j) {
          bool repeat = false;
          for (int m = 0; m < j; ++m) repeat = repeat || q[m] == q[j];
          if (!repeat) owners[std::size_t(fill[std::size_t(q[j])]++)] = int(e);
        }
      }
    }
    for (int f : degenerate) {
      const std::size_t e = std::size_t(f) / 6;
      const auto& df = detection_faces[std::size_t(f) % 6];
      int q[8], l_ids[8];
      for (int j = 0; j < 8; ++j) q[j] = src[e * 8 + std::size_t(j)] - offset;
      int face[4] = {q[df[0] - 1], q[df[1] - 1], q[df[2] - 1], q[df[3] - 1]};
      for (int o = first[std::size_t(face[0])]; o < first[std::size_t(face[0]) + 1] && boundary[std::size_t(f)]; ++o) {
        const std::size_t l = std::size_t(owners[std::size_t(o)]);
        if (l == e) continue;
        for (int j = 0; j < 8; ++j) l_ids[j] = src[l * 8 + std::size_t(j)] - offset;
        for (int k = 0; k < 6; ++k)
          if (face_contains(l_ids, k, face, 4)) {
            boundary[std::size_t(f)] = 0;
            break;
          }
      }
    }
  }
  return boundary;
}

int collect_boundary_face_nodes(std::span<const int> elements, std::span<int> node_list, int element_count) {
  const std::size_t E = std::size_t(element_count < 0 ? 0 : element_count);
  const std::vector<std::uint8_t> boundary = find_boundary_faces(elements, element_count);
  std::span<const int> table = elements.first(E * 8);
  const NodeIds id(table);
  std::vector<std::uint8_t> listed(std::size_t(id.count), 0);
  int count = 0;
  for (std::size_t f = 0; f < E * 6; ++f) {
    if (!boundary[f]) continue;
    const int* e = &table[(f / 6) * 8];
    for (int pos : detection_faces[f % 6]) {
      const int node = e[pos - 1];
      std::uint8_t& seen = listed[std::size_t(id(node))];
      if (!seen) {
        seen = 1;
        node_list[std::size_t(count++)] = node;
      }
    }
  }
  return count;
}

void compute_tet_barycentric_coords(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                                    double y3, double z3, double x4, double y4, double z4, double x, double y, double z,
                                    double& l1, double& l2, double& l3, double& l4) {
  // Six times the signed volume of the tetrahedron a, b, c, d: (b - a) . ((c - a) x (d - a)).
  auto six_v = [](double ax, double ay, double az, double bx, double by, double bz, double cx, double cy, double cz,
                  double dx, double dy, double dz) {
    const double ux = bx - ax, uy = by - ay, uz = bz - az;
    const double vx = cx - ax, vy = cy - ay, vz = cz - az;
    const double wx = dx - ax, wy = dy - ay, wz = dz - az;
    return ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
  };
  double k = -six_v(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4);
  if (k == 0.0) k = 1e-10;
  l1 = -six_v(x, y, z, x2, y2, z2, x3, y3, z3, x4, y4, z4) / k;
  l2 = -six_v(x1, y1, z1, x, y, z, x3, y3, z3, x4, y4, z4) / k;
  l3 = -six_v(x1, y1, z1, x2, y2, z2, x, y, z, x4, y4, z4) / k;
  l4 = -six_v(x1, y1, z1, x2, y2, z2, x3, y3, z3, x, y, z) / k;
}

void compute_plane_from_three_points(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                                     double y3, double z3, double& a, double& b, double& c, double& d) {
  a = (y2 - y1) * (z3 - z1) - (z2 - z1) * (y3 - y1);
  b = (z2 - z1) * (x3 - x1) - (x2 - x1) * (z3 - z1);
  c = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
  d = -(a * x2 + b * y2 + c * z2);
}

void project_point_on_plane(double a, double b, double c, double d, double x, double y, double z, double& xp,
                            double& yp, double& zp, int& status) {
  if (a == 0.0 && b == 0.0 && c == 0.0) {
    status = 5;
    return;
  }
  const double t = -(a * x + b * y + c * z + d) / (a * a + b * b + c * c);
  xp = x + a * t;
  yp = y + b * t;
  zp = z + c * t;
}

}  // namespace remesh_steps
