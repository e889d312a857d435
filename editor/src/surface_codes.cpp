// Symmetry surface codes. The plain definitions compare every face with every other element's faces
// and search the list for every node; here the faces are bucketed by their smallest node (a counting
// sort) so that equal node sets meet in one small bucket, a containment test on the node's elements
// handles faces with repeated nodes, and per-node flags stand in for the list searches. The faces
// whose four nodes are all listed are found once and serve every plane and the reduction. Discovery
// order, codes and counts stay those of the plain definitions.

#include "editor/surface_codes.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "kit/dialog.hpp"
#include "sysio/memory.hpp"

namespace editor {

namespace {

using core::OneBased;

constexpr int progress_dialog = 1657;
constexpr int progress_bar = 6028;

// Work storage kept from one call to the next, advised for huge pages: on large meshes first
// touching fresh pages costs more than the work done in them. Contents are not initialised.
template <class T>
struct Scratch {
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> p;
  std::size_t size = 0;
  T* get(std::size_t n) {
    if (n > size) {
      const std::size_t bytes = std::max<std::size_t>(n * sizeof(T), 1);
      p.reset(static_cast<T*>(std::malloc(bytes)));
      if (p) sysio::prefer_huge_pages(p.get(), bytes);
      if (!p) throw std::bad_alloc();
      size = n;
    }
    return p.get();
  }
};

struct Adjacency {
  std::vector<std::int32_t> first;     // node -> offset into elements (node_count + 2 entries)
  std::vector<std::int32_t> elements;  // ascending, each element once per node
};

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
};

// The four nodes of face f (0..5) of an element row, ascending.
inline FaceKey face_key(const std::int32_t* row, int f) {
  std::int32_t a = row[surface_face_nodes[f][0] - 1], b = row[surface_face_nodes[f][1] - 1],
               c = row[surface_face_nodes[f][2] - 1], d = row[surface_face_nodes[f][3] - 1];
  // Without branches: the comparisons of a sorting network are unpredictable.
  auto order = [](std::int32_t& lo, std::int32_t& hi) {
    const std::int64_t d = std::int64_t{hi} - lo, swap = d & (d >> 63);
    lo = static_cast<std::int32_t>(lo + swap);
    hi = static_cast<std::int32_t>(hi - swap);
  };
  order(a, b);
  order(c, d);
  order(a, c);
  order(b, d);
  order(b, c);
  return FaceKey{{a, b, c, d}};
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

// A face with four distinct nodes, filed under the bucket of its smallest node.
struct FaceRecord {
  std::uint32_t bucket;
  std::int32_t b, c, d;
  std::int32_t face;  // (e - 1) * 6 + f
  bool operator<(const FaceRecord& o) const {
    if (bucket != o.bucket) return bucket < o.bucket;
    if (b != o.b) return b < o.b;
    if (c != o.c) return c < o.c;
    if (d != o.d) return d < o.d;
    return face < o.face;
  }
};

struct Plane {
  float n[3] = {0, 0, 0};
  float p = 0.0f;
  bool valid = false;
};

struct Work {
  Scratch<FaceRecord> records, part;  // all faces by block of buckets; one block by bucket
  std::vector<std::uint32_t> block_end, bucket_end;
  Scratch<std::uint8_t> shared;          // per element (from 0), bit f: face f is shared
  Scratch<std::uint8_t> node_flag;       // per node: listed, on a plane, marked
  Scratch<std::int32_t> incident;        // per node: on-plane elements holding it
  std::vector<std::int32_t> candidates;  // faces (e - 1) * 6 + f whose four nodes are all listed
  std::vector<Plane> candidate_plane;
  std::vector<std::int32_t> on_plane_elements[3];
  std::int32_t smallest = 0, largest = 0;  // over the connectivity
};

Work& work() {
  thread_local Work w;
  return w;
}

constexpr std::uint8_t flag_listed = 1, flag_marked = 2;
constexpr std::uint8_t flag_on(int axis) { return static_cast<std::uint8_t>(4 << (axis - 1)); }

// Marks shared faces among records that may hold equal node sets: a face is shared when a face
// of another element has the same nodes.
void mark_bucket(FaceRecord* r, std::size_t k, std::uint8_t* shared) {
  auto mark = [&](const FaceRecord& x) { shared[x.face / 6] |= static_cast<std::uint8_t>(1u << (x.face % 6)); };
  auto same_nodes = [](const FaceRecord& x, const FaceRecord& y) {
    return (x.bucket == y.bucket) & (x.b == y.b) & (x.c == y.c) & (x.d == y.d);
  };
  if (k == 2) {
    if (same_nodes(r[0], r[1]) && r[0].face / 6 != r[1].face / 6) {
      mark(r[0]);
      mark(r[1]);
    }
    return;
  }
  if (k <= 32) {
    std::uint32_t hit = 0;  // bit i: record i has a match
    for (std::size_t i = 0; i < k; ++i) {
      const FaceRecord ri = r[i];
      const std::int32_t ei = ri.face / 6;
      for (std::size_t j = i + 1; j < k; ++j) {
        const std::uint32_t same = (ri.b == r[j].b) & (ri.c == r[j].c) & (ri.d == r[j].d) & (ei != r[j].face / 6);
        hit |= (same << i) | (same << j);
      }
    }
    for (; hit != 0; hit &= hit - 1) mark(r[std::countr_zero(hit)]);
    return;
  }
  std::sort(r, r + k);
  for (std::size_t i = 0; i < k;) {
    std::size_t j = i + 1;
    bool several = false;
    while (j < k && same_nodes(r[j], r[i])) {
      several = several || r[j].face / 6 != r[i].face / 6;
      ++j;
    }
    if (several)
      for (std::size_t m = i; m < j; ++m) mark(r[m]);
    i = j;
  }
}

// The faces with four distinct nodes sorted by their smallest node (`bucket` maps a node number to
// 0..buckets-1, keeping order) in two counting sorts: first into blocks of neighbouring buckets small
// enough to stay in cache, then each block by bucket; faces with equal node sets then meet in one
// small bucket. Returns whether a face with repeated nodes was met.
template <class Bucket>
bool pair_faces(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count, std::size_t buckets, Bucket bucket,
                Work& w) {
  int shift = 0;
  while ((buckets >> shift) > 1024) ++shift;
  const std::size_t blocks = (buckets >> shift) + 1;
  std::vector<std::uint32_t>& end = w.block_end;
  end.assign(blocks + 1, 0);
  bool degenerate = false;
  for (std::int32_t e = 1; e <= element_count; ++e) {
    const std::int32_t* row = conn.entry(e);
    for (int f = 0; f < 6; ++f) {
      const std::int32_t a = row[surface_face_nodes[f][0] - 1], b = row[surface_face_nodes[f][1] - 1],
                         c = row[surface_face_nodes[f][2] - 1], d = row[surface_face_nodes[f][3] - 1];
      if (a == b || a == c || a == d || b == c || b == d || c == d) {
        degenerate = true;
        continue;
      }
      ++end[(bucket(std::min(std::min(a, b), std::min(c, d))) >> shift) + 1];
    }
  }
  for (std::size_t i = 1; i <= blocks; ++i) end[i] += end[i - 1];
  const std::size_t faces = end[blocks];
  std::size_t largest_block = 0;
  for (std::size_t i = 0; i < blocks; ++i) largest_block = std::max<std::size_t>(largest_block, end[i + 1] - end[i]);
  FaceRecord* rec = w.records.get(std::max<std::size_t>(faces, 1));
  for (std::int32_t e = 1; e <= element_count; ++e) {
    const std::int32_t* row = conn.entry(e);
    for (int f = 0; f < 6; ++f) {
      const FaceKey k = face_key(row, f);
      if (!distinct_four(k)) continue;
      const auto i = static_cast<std::uint32_t>(bucket(k.n[0]));
      rec[end[i >> shift]++] = FaceRecord{i, k.n[1], k.n[2], k.n[3], (e - 1) * 6 + f};
    }
  }
  // end[i] is now where block i ends.
  std::uint8_t* shared = w.shared.get(static_cast<std::size_t>(element_count));
  std::fill(shared, shared + element_count, std::uint8_t{0});
  FaceRecord* part = w.part.get(std::max<std::size_t>(largest_block, 1));
  std::vector<std::uint32_t>& bucket_end = w.bucket_end;
  // Within a block, a hash of the whole node set spreads the faces over about as many slots as
  // there are faces, so that equal node sets meet in one slot with few others.
  std::size_t begin = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t stop = end[b], n = stop - begin;
    if (n > 1) {
      int bits = 1;
      while ((std::size_t{1} << bits) < n) ++bits;
      const std::size_t width = std::size_t{1} << bits;
      auto slot = [bits](const FaceRecord& r) {
        const std::uint64_t h = (std::uint64_t{r.bucket} * 0x9E3779B1u) ^ (std::uint64_t(std::uint32_t(r.b)) << 32) ^
                                (std::uint64_t(std::uint32_t(r.c)) * 0x85EBCA77u) ^
                                (std::uint64_t(std::uint32_t(r.d)) << 16);
        return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - bits));
      };
      bucket_end.assign(width + 1, 0);
      for (std::size_t r = begin; r < stop; ++r) ++bucket_end[slot(rec[r]) + 1];
      for (std::size_t i = 1; i <= width; ++i) bucket_end[i] += bucket_end[i - 1];
      for (std::size_t r = begin; r < stop; ++r) part[bucket_end[slot(rec[r])]++] = rec[r];
      std::size_t from = 0;
      for (std::size_t i = 0; i < width; ++i) {
        const std::size_t to = bucket_end[i];
        if (to - from > 1) mark_bucket(part + from, to - from, shared);
        from = to;
      }
    }
    begin = stop;
  }
  return degenerate;
}

// "Shared" for every face, as bits in w.shared; also sets w.smallest and w.largest.
void find_shared_faces(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count, Work& w) {
  std::int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (std::int32_t e = 1; e <= element_count; ++e) {
    const std::int32_t* row = conn.entry(e);
    for (int k = 0; k < 8; ++k) {
      lo = std::min(lo, row[k]);
      hi = std::max(hi, row[k]);
    }
  }
  w.smallest = lo;
  w.largest = hi;
  const long long range = static_cast<long long>(hi) - lo + 1;
  bool degenerate = false;
  if (range <= 8LL * element_count + 1024) {
    degenerate = pair_faces(
        conn, element_count, static_cast<std::size_t>(range),
        [lo](std::int32_t n) { return static_cast<std::size_t>(std::int64_t{n} - lo); }, w);
  } else {
    // Numbers far apart: buckets by rank among the numbers in use.
    std::vector<std::int32_t> used;
    used.reserve(static_cast<std::size_t>(element_count) * 8);
    for (std::int32_t e = 1; e <= element_count; ++e) used.insert(used.end(), conn.entry(e), conn.entry(e) + 8);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    degenerate = pair_faces(
        conn, element_count, used.size(),
        [&used](std::int32_t n) {
          return static_cast<std::size_t>(std::lower_bound(used.begin(), used.end(), n) - used.begin());
        },
        w);
  }
  if (!degenerate) return;
  // Faces with repeated nodes: an element other than e must have a face holding all their nodes;
  // such an element holds the face's first node.
  const std::int32_t limit = std::max(hi, 0);
  const Adjacency adj = build_adjacency(conn, element_count, limit);
  std::uint8_t* shared = w.shared.p.get();
  for (std::int32_t e = 1; e <= element_count; ++e) {
    for (int f = 0; f < 6; ++f) {
      const FaceKey k = face_key(conn.entry(e), f);
      if (distinct_four(k)) continue;
      const std::int32_t n = k.n[0];
      if (n < 1 || n > limit) continue;
      for (std::int32_t i = adj.first[static_cast<std::size_t>(n)]; i < adj.first[static_cast<std::size_t>(n) + 1];
           ++i) {
        const std::int32_t e2 = adj.elements[static_cast<std::size_t>(i)];
        if (e2 != e && element_face_contains(conn, e2, k)) {
          shared[e - 1] |= static_cast<std::uint8_t>(1u << f);
          break;
        }
      }
    }
  }
}

// The discovery pass over the shared bits; `listed` (largest node + 1 entries, all 0) gets
// flag_listed on every listed node.
void list_unshared_nodes(std::int32_t& count, const OneBased<std::int32_t, 2>& conn, OneBased<std::int32_t, 1>& list,
                         std::int32_t element_count, const std::uint8_t* shared, std::uint8_t* listed,
                         ProgressFn progress, void* progress_data) {
  const std::int32_t capacity = list.exists() ? list.extent() : 0;
  for (std::int32_t e = 1; e <= element_count; ++e) {
    const std::uint8_t s = shared[e - 1];
    if (s != 0x3f) {
      const std::int32_t* row = conn.entry(e);
      for (int f = 0; f < 6; ++f) {
        if (s & (1u << f)) continue;
        for (int j = 0; j < 4; ++j) {
          const std::int32_t n = row[surface_face_nodes[f][j] - 1];
          if (n < 1 || listed[n] || count >= capacity) continue;
          listed[n] = flag_listed;
          list(++count) = n;
        }
      }
    }
    if (progress)
      progress(static_cast<int>(static_cast<float>(e) / static_cast<float>(element_count) * 60.0f + 4.0f),
               progress_data);
  }
}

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

// Node flags for the listed nodes, from the list entries up to the first 0 or the capacity
// (`absolute`: entries taken without their sign). `flags` has node_limit + 1 entries.
void flag_listed_nodes(const OneBased<std::int32_t, 1>& list, std::int32_t capacity, std::int32_t node_limit,
                       bool absolute, std::uint8_t* flags) {
  const std::int32_t end = std::min(capacity, list.exists() ? list.extent() : 0);
  for (std::int32_t i = 1; i <= end; ++i) {
    std::int32_t n = list(i);
    if (n == 0) break;
    if (absolute) n = n < 0 ? -n : n;
    if (n >= 1 && n <= node_limit) flags[n] |= flag_listed;
  }
}

// One pass over the elements: the faces whose four nodes are all listed, in element and face
// order, and for every axis with `want_on` the elements with four or more positions on that plane
// (flag_on set on the node), ascending.
void scan_elements(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count, const std::uint8_t* flags,
                   std::int32_t node_limit, bool want_candidates, const bool want_on[3], Work& w) {
  w.candidates.clear();
  for (auto& v : w.on_plane_elements) v.clear();
  std::uint8_t on_mask = 0;
  for (int axis = 1; axis <= 3; ++axis)
    if (want_on[axis - 1]) on_mask |= flag_on(axis);
  for (std::int32_t e = 1; e <= element_count; ++e) {
    const std::int32_t* row = conn.entry(e);
    std::uint8_t fl[8];
    std::uint8_t any = 0;
    int listed = 0;
    for (int k = 0; k < 8; ++k) {
      const std::int32_t n = row[k];
      fl[k] = n >= 1 && n <= node_limit ? flags[n] : 0;
      any |= fl[k];
      listed += fl[k] & flag_listed;
    }
    if (want_candidates && listed >= 4)
      for (int f = 0; f < 6; ++f)
        if (fl[surface_face_nodes[f][0] - 1] & fl[surface_face_nodes[f][1] - 1] & fl[surface_face_nodes[f][2] - 1] &
            fl[surface_face_nodes[f][3] - 1] & flag_listed)
          w.candidates.push_back((e - 1) * 6 + f);
    if (!(any & on_mask)) continue;
    for (int axis = 1; axis <= 3; ++axis) {
      if (!(on_mask & flag_on(axis))) continue;
      int k = 0;
      for (int j = 0; j < 8; ++j) k += (fl[j] & flag_on(axis)) ? 1 : 0;
      if (k >= 4) w.on_plane_elements[axis - 1].push_back(e);
    }
  }
}

// The seed of a plane from its elements with four or more positions on it: the first node in number
// order lying on this plane only that has four such elements; the fourth of them (ascending) gives
// the first four on-plane nodes in positions 1..8.
bool seed_from_elements(int axis, std::int32_t node_count, const OneBased<std::int32_t, 2>& conn,
                        const OneBased<float, 2>& x, const std::vector<std::int32_t>& elements, std::int32_t node_limit,
                        Work& w, std::int32_t seed[4]) {
  const int c = axis, a = axis % 3 + 1, b = (axis + 1) % 3 + 1;
  auto on = [&](std::int32_t n) { return n >= 1 && n <= node_count && std::fabs(x(c, n)) < 1.0e-8f; };
  std::int32_t* incident = w.incident.get(static_cast<std::size_t>(std::max(node_limit, 0)) + 1);
  // Each element counts once for each distinct node number 1..node_count it holds.
  auto each_node = [&](std::int32_t e, auto&& fn) {
    const std::int32_t* row = conn.entry(e);
    for (int k = 0; k < 8; ++k) {
      const std::int32_t n = row[k];
      if (n < 1 || n > node_count || n > node_limit) continue;
      bool seen = false;
      for (int j = 0; j < k; ++j) seen = seen || row[j] == n;
      if (!seen) fn(n);
    }
  };
  for (std::int32_t e : elements) each_node(e, [&](std::int32_t n) { incident[n] = 0; });
  for (std::int32_t e : elements) each_node(e, [&](std::int32_t n) { ++incident[n]; });
  std::int32_t first = INT32_MAX;
  for (std::int32_t e : elements)
    each_node(e, [&](std::int32_t n) {
      if (n < first && incident[n] >= 4 && std::fabs(x(c, n)) < 1.0e-8f && std::fabs(x(a, n)) > 1.0e-8f &&
          std::fabs(x(b, n)) > 1.0e-8f)
        first = n;
    });
  if (first == INT32_MAX) return false;
  int count = 0;
  for (std::int32_t e : elements) {
    const std::int32_t* row = conn.entry(e);
    if (std::find(row, row + 8, first) == row + 8 || ++count < 4) continue;
    int taken = 0;
    for (int j = 0; j < 8 && taken < 4; ++j)
      if (on(row[j])) seed[taken++] = row[j];
    return true;
  }
  return false;
}

// Node flags for the plane of `axis`: nodes 1..min(node_count, node_limit) with |c| < 1e-8.
void flag_on_plane(int axis, std::int32_t node_count, std::int32_t node_limit, const OneBased<float, 2>& x,
                   std::uint8_t* flags) {
  const std::int32_t last = std::min(node_count, node_limit);
  if (last < 1) return;
  for (std::int32_t n = 1; n <= last; ++n)
    if (std::fabs(x(axis, n)) < 1.0e-8f) flags[n] |= flag_on(axis);
}

// The planes of the candidate faces, worked out once and kept for every seed.
void candidate_planes(const OneBased<float, 2>& x, const OneBased<std::int32_t, 2>& conn, Work& w) {
  if (w.candidate_plane.size() == w.candidates.size()) return;
  w.candidate_plane.resize(w.candidates.size());
  for (std::size_t i = 0; i < w.candidates.size(); ++i) {
    const std::int32_t face = w.candidates[i];
    const std::int32_t* row = conn.entry(face / 6 + 1);
    std::int32_t q[4];
    for (int j = 0; j < 4; ++j) q[j] = row[surface_face_nodes[face % 6][j] - 1];
    w.candidate_plane[i] = face_plane(x, q);
  }
}

// The merge over the candidate faces (those with four listed nodes), in their order.
void merge_on_candidates(const OneBased<float, 2>& x, OneBased<float, 1>& codes, const OneBased<std::int32_t, 2>& conn,
                         std::int32_t s1, std::int32_t s2, std::int32_t s3, std::int32_t s4, std::int32_t& counter,
                         Work& w) {
  if (static_cast<std::int32_t>(codes(s1)) == 0) codes(s1) = 10000.0f;
  merge_code(codes(s2), codes(s1), counter);
  merge_code(codes(s3), codes(s1), counter);
  merge_code(codes(s4), codes(s1), counter);
  const std::int32_t seed[4] = {s1, s2, s3, s4};
  const Plane ps = face_plane(x, seed);
  if (!ps.valid) return;  // a seed without a normal codes only its own nodes
  const float tol = static_cast<std::int32_t>(codes(s1)) == 10000 ? 0.001f : 1.0e-10f;
  candidate_planes(x, conn, w);
  for (std::size_t i = 0; i < w.candidates.size(); ++i) {
    const Plane& pf = w.candidate_plane[i];
    if (!pf.valid || !same_plane(ps, pf, tol)) continue;  // faces without a normal are passed over
    const std::int32_t face = w.candidates[i];
    const std::int32_t* row = conn.entry(face / 6 + 1);
    for (int j = 0; j < 4; ++j) merge_code(codes(row[surface_face_nodes[face % 6][j] - 1]), codes(s1), counter);
  }
}

// The reduction over the candidate faces: nodes of candidates with an uncoded node get
// flag_marked, then the list keeps its marked entries in order.
void mark_on_candidates(const OneBased<float, 1>& codes, OneBased<std::int32_t, 1>& list,
                        const OneBased<std::int32_t, 2>& conn, std::int32_t& list_count, std::int32_t& surface_count,
                        std::int32_t node_limit, std::uint8_t* flags, const Work& w) {
  if (list_count > 0) {
    for (const std::int32_t face : w.candidates) {
      const std::int32_t* row = conn.entry(face / 6 + 1);
      std::int32_t q[4];
      bool uncoded = false;
      for (int j = 0; j < 4; ++j) {
        q[j] = row[surface_face_nodes[face % 6][j] - 1];
        uncoded = uncoded || static_cast<std::int32_t>(codes(q[j])) == 0;
      }
      if (!uncoded) continue;
      for (int j = 0; j < 4; ++j) flags[q[j]] |= flag_marked;
    }
  }
  const std::int32_t old_count = std::min(list_count, list.exists() ? list.extent() : 0);
  std::int32_t kept = 0;
  for (std::int32_t i = 1; i <= old_count; ++i) {
    std::int32_t n = list(i);
    n = n < 0 ? -n : n;
    if (n >= 1 && n <= node_limit && (flags[n] & flag_marked)) list(++kept) = n;
  }
  for (std::int32_t i = kept + 1; i <= old_count; ++i) list(i) = 0;
  list_count = kept;
  surface_count = kept;
}

std::int32_t largest_node(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count) {
  std::int32_t m = 0;
  for (std::int32_t e = 1; e <= element_count; ++e) {
    const std::int32_t* row = conn.entry(e);
    for (int k = 0; k < 8; ++k) m = std::max(m, row[k]);
  }
  return m;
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
  Work& w = work();
  find_shared_faces(conn, element_count, w);
  const std::size_t nodes = static_cast<std::size_t>(std::max(w.largest, 0)) + 1;
  std::uint8_t* listed = w.node_flag.get(nodes);
  std::fill(listed, listed + nodes, std::uint8_t{0});
  list_unshared_nodes(count, conn, list, element_count, w.shared.p.get(), listed, progress, progress_data);
}

void merge_surface_codes(const OneBased<float, 2>& x, OneBased<float, 1>& codes, const OneBased<std::int32_t, 1>& list,
                         const OneBased<std::int32_t, 2>& conn, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                         std::int32_t s4, std::int32_t& counter, std::int32_t element_count,
                         std::int32_t list_capacity) {
  Work& w = work();
  const std::int32_t limit = largest_node(conn, element_count);
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(limit) + 1, 0);
  flag_listed_nodes(list, list_capacity, limit, false, flags.data());
  const bool no_planes[3] = {false, false, false};
  scan_elements(conn, element_count, flags.data(), limit, true, no_planes, w);
  w.candidate_plane.clear();
  merge_on_candidates(x, codes, conn, s1, s2, s3, s4, counter, w);
}

void mark_covered_face_nodes(const OneBased<float, 1>& codes, OneBased<std::int32_t, 1>& list,
                             const OneBased<std::int32_t, 2>& conn, std::int32_t& list_count,
                             std::int32_t& surface_count, std::int32_t element_count, std::int32_t list_capacity) {
  Work& w = work();
  const std::int32_t limit = largest_node(conn, element_count);
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(limit) + 1, 0);
  flag_listed_nodes(list, list_capacity, limit, true, flags.data());
  const bool no_planes[3] = {false, false, false};
  scan_elements(conn, element_count, flags.data(), limit, list_count > 0, no_planes, w);
  mark_on_candidates(codes, list, conn, list_count, surface_count, limit, flags.data(), w);
}

bool find_seed_face(int axis, std::int32_t node_count, std::int32_t element_count,
                    const OneBased<std::int32_t, 2>& conn, const OneBased<float, 2>& x, std::int32_t seed[4]) {
  Work& w = work();
  const std::int32_t limit = largest_node(conn, element_count);
  std::vector<std::uint8_t> flags(static_cast<std::size_t>(limit) + 1, 0);
  flag_on_plane(axis, node_count, limit, x, flags.data());
  bool want[3] = {false, false, false};
  want[axis - 1] = true;
  scan_elements(conn, element_count, flags.data(), limit, false, want, w);
  return seed_from_elements(axis, node_count, conn, x, w.on_plane_elements[axis - 1], limit, w, seed);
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

  Work& w = work();
  std::int32_t count = 0, limit = 0;
  std::uint8_t* flags = nullptr;
  if (element_count >= 1) {
    find_shared_faces(conn, element_count, w);
    limit = std::max(w.largest, 0);
  }
  flags = w.node_flag.get(static_cast<std::size_t>(limit) + 1);
  std::fill(flags, flags + limit + 1, std::uint8_t{0});
  if (element_count >= 1)
    list_unshared_nodes(count, conn, list, element_count, w.shared.p.get(), flags,
                        progress.shown ? progress_callback : nullptr, &progress);
  progress.put(64);

  // xy: normal axis z, seed 1; yz: x, 100; zx: y, 10.
  const struct {
    int axis;
    std::int32_t flag;
    float value;
    int bar;
  } planes[3] = {{3, symmetry_xy, 1.0f, 73}, {1, symmetry_yz, 100.0f, 82}, {2, symmetry_zx, 10.0f, 91}};
  // The listed flags as the merges and the reduction read the list (up to node_count entries).
  std::fill(flags, flags + limit + 1, std::uint8_t{0});
  flag_listed_nodes(list, node_count, limit, false, flags);
  bool want[3] = {false, false, false};
  for (const auto& p : planes)
    if (p.flag == 1) {
      want[p.axis - 1] = true;
      flag_on_plane(p.axis, nodes, limit, x, flags);
    }
  scan_elements(conn, element_count, flags, limit, true, want, w);
  w.candidate_plane.clear();
  for (int p = 0; p < 3; ++p) {
    std::int32_t seed[4];
    const bool found =
        planes[p].flag == 1 &&
        seed_from_elements(planes[p].axis, nodes, conn, x, w.on_plane_elements[planes[p].axis - 1], limit, w, seed);
    if (found) {
      codes(seed[0]) = planes[p].value;
      if (p == 0)
        coded_counter = 1;
      else
        ++coded_counter;
      merge_on_candidates(x, codes, conn, seed[0], seed[1], seed[2], seed[3], coded_counter, w);
    } else if (p == 0) {
      coded_counter = 0;
    }
    progress.put(planes[p].bar);
  }
  mark_on_candidates(codes, list, conn, count, surface_node_value, limit, flags, w);
  progress.put(100);
  if (progress.shown) dialog.hide();
}

}  // namespace editor
