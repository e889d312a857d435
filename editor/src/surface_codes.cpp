// Symmetry surface codes. The plain definitions compare every face with every other element's faces
// and search the list for every node; here a hash on the sorted four nodes answers "shared", a
// containment test on the node's elements handles faces with repeated nodes, and per-node flags stand
// in for the list searches. Discovery order, codes and counts stay those of the plain definitions.

#include "editor/surface_codes.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/dialog.hpp"

namespace editor {

namespace {

using core::OneBased;

constexpr int progress_dialog = 1657;
constexpr int progress_bar = 6028;

struct Adjacency {
  std::vector<std::int32_t> first;     // node -> offset into elements (node_count + 2 entries)
  std::vector<std::int32_t> elements;  // ascending, each element once per node
};

std::int32_t largest_node(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count) {
  std::int32_t m = 0;
  for (std::int32_t e = 1; e <= element_count; ++e)
    for (int k = 1; k <= 8; ++k) m = std::max(m, conn(k, e));
  return m;
}

// Elements of every node 1..node_limit, ascending and without repeats.
Adjacency build_adjacency(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count, std::int32_t node_limit) {
  Adjacency a;
  a.first.assign(static_cast<std::size_t>(node_limit) + 2, 0);
  auto distinct = [&](std::int32_t e, int k) {
    const std::int32_t n = conn(k, e);
    if (n < 1 || n > node_limit) return false;
    for (int j = 1; j < k; ++j)
      if (conn(j, e) == n) return false;
    return true;
  };
  for (std::int32_t e = 1; e <= element_count; ++e)
    for (int k = 1; k <= 8; ++k)
      if (distinct(e, k)) ++a.first[static_cast<std::size_t>(conn(k, e)) + 1];
  for (std::size_t i = 1; i < a.first.size(); ++i) a.first[i] += a.first[i - 1];
  a.elements.resize(static_cast<std::size_t>(a.first.back()));
  std::vector<std::int32_t> fill(a.first.begin(), a.first.end() - 1);
  for (std::int32_t e = 1; e <= element_count; ++e)
    for (int k = 1; k <= 8; ++k)
      if (distinct(e, k)) a.elements[static_cast<std::size_t>(fill[static_cast<std::size_t>(conn(k, e))]++)] = e;
  return a;
}

struct FaceKey {
  std::int32_t n[4];
  bool operator==(const FaceKey&) const = default;
};

FaceKey face_key(const OneBased<std::int32_t, 2>& conn, std::int32_t e, int f) {
  FaceKey k{};
  for (int j = 0; j < 4; ++j) k.n[j] = conn(surface_face_nodes[f][j], e);
  std::sort(k.n, k.n + 4);
  return k;
}

std::uint64_t hash_key(const FaceKey& k) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull;
  for (int j = 0; j < 4; ++j) {
    h ^= static_cast<std::uint32_t>(k.n[j]);
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  return h;
}

bool distinct_four(const FaceKey& k) { return k.n[0] != k.n[1] && k.n[1] != k.n[2] && k.n[2] != k.n[3]; }

// Whether element e2 has a face whose node set holds every node of `key`.
bool element_face_contains(const OneBased<std::int32_t, 2>& conn, std::int32_t e2, const FaceKey& key) {
  for (int g = 0; g < 6; ++g) {
    bool all = true;
    for (int j = 0; j < 4 && all; ++j) {
      bool found = false;
      for (int i = 0; i < 4 && !found; ++i) found = conn(surface_face_nodes[g][i], e2) == key.n[j];
      all = found;
    }
    if (all) return true;
  }
  return false;
}

// "Shared" for every face (e - 1) * 6 + f.
std::vector<char> shared_faces(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count) {
  const std::size_t faces = static_cast<std::size_t>(element_count) * 6;
  std::vector<char> shared(faces, 0);
  std::size_t cap = 16;
  while (cap < faces * 2) cap <<= 1;
  std::vector<std::int32_t> table(cap, -1);  // first face of each key
  std::vector<char> several(cap, 0);         // the key occurs in two elements or more
  std::vector<std::int32_t> slot_of(faces, -1);
  bool degenerate = false;
  for (std::int32_t e = 1; e <= element_count; ++e) {
    for (int f = 0; f < 6; ++f) {
      const std::size_t id = static_cast<std::size_t>(e - 1) * 6 + static_cast<std::size_t>(f);
      const FaceKey k = face_key(conn, e, f);
      if (!distinct_four(k)) {
        degenerate = true;
        continue;
      }
      std::size_t s = hash_key(k) & (cap - 1);
      while (true) {
        const std::int32_t other = table[s];
        if (other < 0) {
          table[s] = static_cast<std::int32_t>(id);
          break;
        }
        const std::int32_t oe = other / 6 + 1;
        if (face_key(conn, oe, other % 6) == k) {
          if (oe != e) several[s] = 1;
          break;
        }
        s = (s + 1) & (cap - 1);
      }
      slot_of[id] = static_cast<std::int32_t>(s);
    }
  }
  for (std::size_t id = 0; id < faces; ++id)
    if (slot_of[id] >= 0) shared[id] = several[static_cast<std::size_t>(slot_of[id])];
  if (!degenerate) return shared;
  // Faces with repeated nodes: an element other than e must have a face holding all their nodes;
  // such an element holds the face's first node.
  const std::int32_t limit = largest_node(conn, element_count);
  const Adjacency adj = build_adjacency(conn, element_count, limit);
  for (std::int32_t e = 1; e <= element_count; ++e) {
    for (int f = 0; f < 6; ++f) {
      const FaceKey k = face_key(conn, e, f);
      if (distinct_four(k)) continue;
      const std::int32_t n = k.n[0];
      if (n < 1 || n > limit) continue;
      for (std::int32_t i = adj.first[static_cast<std::size_t>(n)]; i < adj.first[static_cast<std::size_t>(n) + 1];
           ++i) {
        const std::int32_t e2 = adj.elements[static_cast<std::size_t>(i)];
        if (e2 != e && element_face_contains(conn, e2, k)) {
          shared[static_cast<std::size_t>(e - 1) * 6 + static_cast<std::size_t>(f)] = 1;
          break;
        }
      }
    }
  }
  return shared;
}

// Which nodes are in the list: the entries from the first on up to the first 0 or the capacity.
std::vector<char> listed_nodes(const OneBased<std::int32_t, 1>& list, std::int32_t capacity, std::int32_t node_limit,
                               bool absolute) {
  std::vector<char> in(static_cast<std::size_t>(node_limit) + 1, 0);
  const std::int32_t end = std::min(capacity, list.exists() ? list.extent() : 0);
  for (std::int32_t i = 1; i <= end; ++i) {
    std::int32_t n = list(i);
    if (n == 0) break;
    if (absolute) n = n < 0 ? -n : n;
    if (n >= 1 && n <= node_limit) in[static_cast<std::size_t>(n)] = 1;
  }
  return in;
}

struct Plane {
  float n[3] = {0, 0, 0};
  float p = 0.0f;
  bool valid = false;
};

// Unit normal and plane value of four points, trying the three triples in turn.
Plane face_plane(const OneBased<float, 2>& x, const std::int32_t q[4]) {
  auto pt = [&](int i, int c) { return x(c, q[i]); };
  const int triples[3][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}};
  for (const auto& t : triples) {
    float u[3], v[3];
    for (int c = 0; c < 3; ++c) {
      u[c] = pt(t[1], c + 1) - pt(t[0], c + 1);
      v[c] = pt(t[2], c + 1) - pt(t[0], c + 1);
    }
    const float w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (len < 1.0e-10f) continue;
    Plane pl;
    float sum = 0.0f;
    for (int c = 0; c < 3; ++c) {
      pl.n[c] = w[c] / len;
      sum += pl.n[c] * ((pt(t[0], c + 1) + pt(t[1], c + 1) + pt(t[2], c + 1)) / 3.0f);
    }
    pl.p = sum;
    pl.valid = true;
    return pl;
  }
  return Plane{};
}

bool same_plane(const Plane& a, const Plane& b, float tol) {
  const float c[3] = {a.n[1] * b.n[2] - a.n[2] * b.n[1], a.n[2] * b.n[0] - a.n[0] * b.n[2],
                      a.n[0] * b.n[1] - a.n[1] * b.n[0]};
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) < tol && std::fabs(a.p - b.p) < tol;
}

bool find_seed_with(int axis, std::int32_t node_count, std::int32_t element_count,
                    const OneBased<std::int32_t, 2>& conn, const OneBased<float, 2>& x, const Adjacency& adj,
                    std::int32_t seed[4]) {
  const int c = axis, a = axis % 3 + 1, b = (axis + 1) % 3 + 1;
  auto on = [&](std::int32_t n) { return n >= 1 && n <= node_count && std::fabs(x(c, n)) < 1.0e-8f; };
  std::vector<char> element_on(static_cast<std::size_t>(element_count) + 1, 0);
  for (std::int32_t e = 1; e <= element_count; ++e) {
    int k = 0;
    for (int j = 1; j <= 8; ++j) k += on(conn(j, e)) ? 1 : 0;
    element_on[static_cast<std::size_t>(e)] = k >= 4;
  }
  const std::int32_t limit = static_cast<std::int32_t>(adj.first.size()) - 2;
  for (std::int32_t n = 1; n <= std::min(node_count, limit); ++n) {
    if (!(std::fabs(x(c, n)) < 1.0e-8f && std::fabs(x(a, n)) > 1.0e-8f && std::fabs(x(b, n)) > 1.0e-8f)) continue;
    int count = 0;
    for (std::int32_t i = adj.first[static_cast<std::size_t>(n)]; i < adj.first[static_cast<std::size_t>(n) + 1]; ++i) {
      const std::int32_t e = adj.elements[static_cast<std::size_t>(i)];
      if (!element_on[static_cast<std::size_t>(e)]) continue;
      if (++count < 4) continue;
      int taken = 0;
      for (int j = 1; j <= 8 && taken < 4; ++j)
        if (on(conn(j, e))) seed[taken++] = conn(j, e);
      return true;
    }
  }
  return false;
}

// Sends each progress value once, in order.
struct Progress {
  bool shown = false;
  int last = -1;
  void put(int v) {
    if (!shown || v == last) return;
    last = v;
    kit::DialogRef{progress_dialog}.put_progress(progress_bar, v);
  }
};

void progress_callback(int v, void* data) { static_cast<Progress*>(data)->put(v); }

}  // namespace

void merge_code(float& target, float source, std::int32_t& counter) {
  const auto ct = static_cast<std::int32_t>(target);
  const auto cs = static_cast<std::int32_t>(source);
  if (ct == 0) {
    target = source;
    ++counter;
    return;
  }
  if (ct == 10000) return;
  if (cs == 10000 || ct == cs) {
    target = source;
    return;
  }
  auto digits = [](std::int32_t code, std::int32_t d[3]) {
    d[0] = static_cast<std::int32_t>(static_cast<float>(code) / 100.0f);
    const auto tens = static_cast<std::int32_t>(static_cast<float>(code) / 10.0f);
    d[1] = tens - 10 * d[0];
    d[2] = code - 10 * tens;
  };
  std::int32_t a[3], b[3];
  digits(ct, a);
  digits(cs, b);
  target = static_cast<float>(std::max(a[0], b[0]) * 100 + std::max(a[1], b[1]) * 10 + std::max(a[2], b[2]));
}

void collect_surface_nodes(std::int32_t& count, const OneBased<std::int32_t, 2>& conn, OneBased<std::int32_t, 1>& list,
                           std::int32_t element_count, ProgressFn progress, void* progress_data) {
  count = 0;
  if (element_count < 1) return;
  const std::vector<char> shared = shared_faces(conn, element_count);
  const std::int32_t limit = largest_node(conn, element_count);
  std::vector<char> listed(static_cast<std::size_t>(std::max(limit, 0)) + 1, 0);
  const std::int32_t capacity = list.exists() ? list.extent() : 0;
  for (std::int32_t e = 1; e <= element_count; ++e) {
    for (int f = 0; f < 6; ++f) {
      if (shared[static_cast<std::size_t>(e - 1) * 6 + static_cast<std::size_t>(f)]) continue;
      for (int j = 0; j < 4; ++j) {
        const std::int32_t n = conn(surface_face_nodes[f][j], e);
        if (n < 1 || listed[static_cast<std::size_t>(n)] || count >= capacity) continue;
        listed[static_cast<std::size_t>(n)] = 1;
        list(++count) = n;
      }
    }
    if (progress)
      progress(static_cast<int>(static_cast<float>(e) / static_cast<float>(element_count) * 60.0f + 4.0f),
               progress_data);
  }
}

void merge_surface_codes(const OneBased<float, 2>& x, OneBased<float, 1>& codes, const OneBased<std::int32_t, 1>& list,
                         const OneBased<std::int32_t, 2>& conn, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                         std::int32_t s4, std::int32_t& counter, std::int32_t element_count,
                         std::int32_t list_capacity) {
  if (static_cast<std::int32_t>(codes(s1)) == 0) codes(s1) = 10000.0f;
  merge_code(codes(s2), codes(s1), counter);
  merge_code(codes(s3), codes(s1), counter);
  merge_code(codes(s4), codes(s1), counter);
  const std::int32_t seed[4] = {s1, s2, s3, s4};
  const Plane ps = face_plane(x, seed);
  if (!ps.valid) return;  // a seed without a normal codes only its own nodes
  const float tol = static_cast<std::int32_t>(codes(s1)) == 10000 ? 0.001f : 1.0e-10f;
  const std::int32_t limit = std::max(largest_node(conn, element_count), 0);
  const std::vector<char> in = listed_nodes(list, list_capacity, limit, false);
  for (std::int32_t e = 1; e <= element_count; ++e) {
    for (int f = 0; f < 6; ++f) {
      std::int32_t q[4];
      bool all = true;
      for (int j = 0; j < 4; ++j) {
        q[j] = conn(surface_face_nodes[f][j], e);
        all = all && q[j] >= 1 && in[static_cast<std::size_t>(q[j])];
      }
      if (!all) continue;
      const Plane pf = face_plane(x, q);
      if (!pf.valid || !same_plane(ps, pf, tol)) continue;  // faces without a normal are passed over
      for (int j = 0; j < 4; ++j) merge_code(codes(q[j]), codes(s1), counter);
    }
  }
}

void mark_covered_face_nodes(const OneBased<float, 1>& codes, OneBased<std::int32_t, 1>& list,
                             const OneBased<std::int32_t, 2>& conn, std::int32_t& list_count,
                             std::int32_t& surface_count, std::int32_t element_count, std::int32_t list_capacity) {
  const std::int32_t limit = std::max(largest_node(conn, element_count), 0);
  const std::vector<char> in = listed_nodes(list, list_capacity, limit, true);
  std::vector<char> marked(static_cast<std::size_t>(limit) + 1, 0);
  if (list_count > 0) {
    for (std::int32_t e = 1; e <= element_count; ++e) {
      for (int f = 0; f < 6; ++f) {
        std::int32_t q[4];
        bool all = true, uncoded = false;
        for (int j = 0; j < 4; ++j) {
          q[j] = conn(surface_face_nodes[f][j], e);
          all = all && q[j] >= 1 && in[static_cast<std::size_t>(q[j])];
        }
        if (!all) continue;
        for (int j = 0; j < 4; ++j) uncoded = uncoded || static_cast<std::int32_t>(codes(q[j])) == 0;
        if (!uncoded) continue;
        for (int j = 0; j < 4; ++j) marked[static_cast<std::size_t>(q[j])] = 1;
      }
    }
  }
  const std::int32_t old_count = std::min(list_count, list.exists() ? list.extent() : 0);
  std::int32_t kept = 0;
  for (std::int32_t i = 1; i <= old_count; ++i) {
    std::int32_t n = list(i);
    n = n < 0 ? -n : n;
    if (n >= 1 && n <= limit && marked[static_cast<std::size_t>(n)]) list(++kept) = n;
  }
  for (std::int32_t i = kept + 1; i <= old_count; ++i) list(i) = 0;
  list_count = kept;
  surface_count = kept;
}

bool find_seed_face(int axis, std::int32_t node_count, std::int32_t element_count,
                    const OneBased<std::int32_t, 2>& conn, const OneBased<float, 2>& x, std::int32_t seed[4]) {
  const Adjacency adj = build_adjacency(conn, element_count, node_count);
  return find_seed_with(axis, node_count, element_count, conn, x, adj, seed);
}

void compute_surface_codes(std::int32_t element_count, std::int32_t& surface_node_value, std::int32_t node_count,
                           std::int32_t symmetry_xy, std::int32_t symmetry_yz, std::int32_t symmetry_zx,
                           std::int32_t& coded_counter, const OneBased<std::int32_t, 2>& conn,
                           OneBased<std::int32_t, 1>& list, OneBased<float, 1>& codes, OneBased<float, 2>& x) {
  Progress progress;
  const kit::DialogRef dialog{progress_dialog};
  if (node_count >= 1501) {
    dialog.show();
    progress.shown = true;
    progress.put(0);
  }
  std::fill(list.begin(), list.end(), 0);
  std::fill(codes.begin(), codes.end(), 0.0f);
  const std::int32_t nodes = std::min(node_count, x.exists() ? x.extent(2) : 0);
  for (std::int32_t n = 1; n <= nodes; ++n)
    for (int c = 1; c <= 3; ++c)
      if (std::fabs(x(c, n)) < 0.001f) x(c, n) = 0.0f;
  progress.put(4);
  std::int32_t count = 0;
  collect_surface_nodes(count, conn, list, element_count, progress.shown ? progress_callback : nullptr, &progress);
  progress.put(64);

  const Adjacency adj = build_adjacency(conn, element_count, nodes);
  // xy: normal axis z, seed 1; yz: x, 100; zx: y, 10.
  const struct {
    int axis;
    std::int32_t flag;
    float value;
    int bar;
  } planes[3] = {{3, symmetry_xy, 1.0f, 73}, {1, symmetry_yz, 100.0f, 82}, {2, symmetry_zx, 10.0f, 91}};
  for (int p = 0; p < 3; ++p) {
    std::int32_t seed[4];
    const bool found = planes[p].flag == 1 && find_seed_with(planes[p].axis, nodes, element_count, conn, x, adj, seed);
    if (found) {
      codes(seed[0]) = planes[p].value;
      if (p == 0)
        coded_counter = 1;
      else
        ++coded_counter;
      merge_surface_codes(x, codes, list, conn, seed[0], seed[1], seed[2], seed[3], coded_counter, element_count,
                          node_count);
    } else if (p == 0) {
      coded_counter = 0;
    }
    progress.put(planes[p].bar);
  }
  mark_covered_face_nodes(codes, list, conn, count, surface_node_value, element_count, node_count);
  progress.put(100);
  if (progress.shown) dialog.hide();
}

}  // namespace editor
