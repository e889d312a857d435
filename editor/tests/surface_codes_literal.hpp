/*
 * Plain reference for symmetry surface codes. compute clears the list and codes, snaps near-zero
 * coordinates and collects the nodes of unshared faces into the list. For each ticked plane (xy,
 * then yz, then zx) it looks for seed nodes and spreads that plane's code over listed faces in the
 * seed's plane. mark then reduces the list to nodes on faces that still have an uncoded node. The
 * list, codes and counter are shared state, and collect must run before merge and merge before
 * mark.
 */
#pragma once
// The surface-code routines written the plain way (every face against every other element's faces,
// linear list searches, a walk over all elements per seed candidate), as the reference the fast
// routines must match exactly.

#include <cmath>
#include <cstdint>

#include "core/one_based.hpp"
#include "editor/surface_codes.hpp"

namespace literal {

using core::OneBased;
using editor::surface_face_nodes;

// Scans from the front and stops at the first zero, which marks the list's end; with absolute set,
// entries negated by mark still match.
inline bool in_list(const OneBased<std::int32_t, 1>& list, std::int32_t capacity, std::int32_t n, bool absolute) {
  for (std::int32_t i = 1; i <= capacity && i <= list.extent(); ++i) {
    std::int32_t v = list(i);
    if (v == 0) return false;
    if (absolute && v < 0) v = -v;
    if (v == n) return true;
  }
  return false;
}

// A face of e counts as shared when each of its four nodes appears among the four nodes of some
// face of another element, so a face with repeated nodes can match a larger face. Only unshared
// faces add nodes, each node once, in discovery order. Two cubes side by side give 12 nodes.
inline void collect(std::int32_t& count, const OneBased<std::int32_t, 2>& conn, OneBased<std::int32_t, 1>& list,
                    std::int32_t elements) {
  count = 0;
  for (std::int32_t e = 1; e <= elements; ++e) {
    for (int f = 0; f < 6; ++f) {
      bool shared = false;
      for (std::int32_t e2 = 1; e2 <= elements && !shared; ++e2) {
        // Skipping e itself means a flat element's opposite faces never match each other, while an
        // element listed twice matches its copy.
        if (e2 == e) continue;
        for (int g = 0; g < 6 && !shared; ++g) {
          bool all = true;
          for (int j = 0; j < 4 && all; ++j) {
            bool found = false;
            for (int i = 0; i < 4; ++i)
              found = found || conn(surface_face_nodes[g][i], e2) == conn(surface_face_nodes[f][j], e);
            all = found;
          }
          shared = all;
        }
      }
      if (shared) continue;
      for (int j = 0; j < 4; ++j) {
        const std::int32_t n = conn(surface_face_nodes[f][j], e);
        bool present = false;
        for (std::int32_t i = 1; i <= count; ++i) present = present || list(i) == n;
        if (!present) list(++count) = n;
      }
    }
  }
}

// n is the unit normal and p the normal's dot product with a triangle centroid; valid stays false
// when no corner triple spans any area.
struct Plane {
  float n[3] = {0, 0, 0};
  float p = 0;
  bool valid = false;
};

// Tries the corner triples in turn, so a face with one collapsed corner still gets a plane from
// the other corners.
inline Plane plane(const OneBased<float, 2>& x, const std::int32_t q[4]) {
  const int triples[3][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}};
  for (const auto& t : triples) {
    float u[3], v[3];
    for (int c = 0; c < 3; ++c) {
      u[c] = x(c + 1, q[t[1]]) - x(c + 1, q[t[0]]);
      v[c] = x(c + 1, q[t[2]]) - x(c + 1, q[t[0]]);
    }
    const float w[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    if (len < 1.0e-10f) continue;
    Plane r;
    float s = 0;
    for (int c = 0; c < 3; ++c) {
      r.n[c] = w[c] / len;
      s += r.n[c] * ((x(c + 1, q[t[0]]) + x(c + 1, q[t[1]]) + x(c + 1, q[t[2]])) / 3.0f);
    }
    r.p = s;
    r.valid = true;
    return r;
  }
  return {};
}

// Merges s1's code into the other seed nodes, then into every face whose four nodes are all listed
// and whose plane matches the seed's. Seed corners that coincide give no plane and stop after the
// seed merges.
inline void merge(const OneBased<float, 2>& x, OneBased<float, 1>& codes, const OneBased<std::int32_t, 1>& list,
                  const OneBased<std::int32_t, 2>& conn, std::int32_t s1, std::int32_t s2, std::int32_t s3,
                  std::int32_t s4, std::int32_t& counter, std::int32_t elements, std::int32_t capacity) {
  if (static_cast<std::int32_t>(codes(s1)) == 0) codes(s1) = 10000.0f;
  editor::merge_code(codes(s2), codes(s1), counter);
  editor::merge_code(codes(s3), codes(s1), counter);
  editor::merge_code(codes(s4), codes(s1), counter);
  const std::int32_t seed[4] = {s1, s2, s3, s4};
  const Plane ps = plane(x, seed);
  if (!ps.valid) return;
  // A code that reads as 10000 at this point widens the match tolerance to 0.001.
  const float tol = static_cast<std::int32_t>(codes(s1)) == 10000 ? 0.001f : 1.0e-10f;
  for (std::int32_t e = 1; e <= elements; ++e)
    for (int f = 0; f < 6; ++f) {
      std::int32_t q[4];
      bool all = true;
      for (int j = 0; j < 4; ++j) {
        q[j] = conn(surface_face_nodes[f][j], e);
        all = all && in_list(list, capacity, q[j], false);
      }
      if (!all) continue;
      const Plane pf = plane(x, q);
      if (!pf.valid) continue;
      const float c[3] = {ps.n[1] * pf.n[2] - ps.n[2] * pf.n[1], ps.n[2] * pf.n[0] - ps.n[0] * pf.n[2],
                          ps.n[0] * pf.n[1] - ps.n[1] * pf.n[0]};
      // Normals are compared by the length of their cross product, so opposite windings match. On
      // z = 0 both planes have p = 0, which is why the bottom of a separate block is coded too.
      if (!(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) < tol && std::fabs(ps.p - pf.p) < tol)) continue;
      for (int j = 0; j < 4; ++j) editor::merge_code(codes(q[j]), codes(s1), counter);
    }
}

// A face whose four nodes are all listed and has at least one node with code zero flags its nodes
// by negating them. Flagged entries are then packed to the front in order, and the rest are
// zeroed.
inline void mark(const OneBased<float, 1>& codes, OneBased<std::int32_t, 1>& list,
                 const OneBased<std::int32_t, 2>& conn, std::int32_t& count, std::int32_t& surface,
                 std::int32_t elements, std::int32_t capacity) {
  for (std::int32_t e = 1; e <= elements; ++e)
    for (int f = 0; f < 6; ++f) {
      std::int32_t q[4];
      int found = 0;
      bool uncoded = false;
      for (int j = 0; j < 4; ++j) {
        q[j] = conn(surface_face_nodes[f][j], e);
        found += in_list(list, capacity, q[j], true) ? 1 : 0;
        uncoded = uncoded || static_cast<std::int32_t>(codes(q[j])) == 0;
      }
      if (found < 4 || !uncoded || count <= 0) continue;
      for (std::int32_t i = 1; i <= count; ++i)
        for (int j = 0; j < 4; ++j)
          if (list(i) == q[j]) list(i) = -list(i);
    }
  std::int32_t kept = 0;
  for (std::int32_t i = 1; i <= count; ++i)
    if (list(i) < 0) list(++kept) = -list(i);
  for (std::int32_t i = kept + 1; i <= count; ++i) list(i) = 0;
  count = kept;
  surface = kept;
}

inline bool seed(int axis, std::int32_t nodes, std::int32_t elements, const OneBased<std::int32_t, 2>& conn,
                 const OneBased<float, 2>& x, std::int32_t s[4]) {
  // c is the axis that must be zero, and a, b are the other two: axis 3 gives a = 1, b = 2; axis 1
  // gives a = 2, b = 3.
  const int c = axis, a = axis % 3 + 1, b = (axis + 1) % 3 + 1;
  for (std::int32_t n = 1; n <= nodes; ++n) {
    if (!(std::fabs(x(c, n)) < 1.0e-8f && std::fabs(x(a, n)) > 1.0e-8f && std::fabs(x(b, n)) > 1.0e-8f)) continue;
    int count = 0;
    for (std::int32_t e = 1; e <= elements; ++e) {
      int on = 0;
      bool has = false;
      for (int j = 1; j <= 8; ++j) {
        on += std::fabs(x(c, conn(j, e))) < 1.0e-8f ? 1 : 0;
        has = has || conn(j, e) == n;
      }
      if (on < 4 || !has) continue;
      // The fourth element with the candidate node and four nodes on the plane supplies the seed.
      // A node in a strip one element wide, or on a line contact, never gets that far.
      if (++count < 4) continue;
      int taken = 0;
      for (int j = 1; j <= 8 && taken < 4; ++j)
        if (std::fabs(x(c, conn(j, e))) < 1.0e-8f) s[taken++] = conn(j, e);
      return true;
    }
  }
  return false;
}

inline void compute(std::int32_t elements, std::int32_t& surface_value, std::int32_t nodes, std::int32_t xy,
                    std::int32_t yz, std::int32_t zx, std::int32_t& counter, const OneBased<std::int32_t, 2>& conn,
                    OneBased<std::int32_t, 1>& list, OneBased<float, 1>& codes, OneBased<float, 2>& x) {
  // Zeroing the whole list keeps the zero terminator that in_list relies on.
  for (auto& v : list) v = 0;
  for (auto& v : codes) v = 0;
  // Only magnitudes strictly below 0.001 are snapped, so 0.001 stays.
  for (std::int32_t n = 1; n <= nodes; ++n)
    for (int c = 1; c <= 3; ++c)
      if (std::fabs(x(c, n)) < 0.001f) x(c, n) = 0.0f;
  std::int32_t count = 0;
  collect(count, conn, list, elements);
  const struct {
    int axis;
    std::int32_t flag;
    float value;
  } planes[3] = {{3, xy, 1.0f}, {1, yz, 100.0f}, {2, zx, 10.0f}};
  for (int p = 0; p < 3; ++p) {
    std::int32_t s[4];
    if (planes[p].flag == 1 && seed(planes[p].axis, nodes, elements, conn, x, s)) {
      codes(s[0]) = planes[p].value;
      if (p == 0)
        counter = 1;
      else
        ++counter;
      merge(x, codes, list, conn, s[0], s[1], s[2], s[3], counter, elements, nodes);
    } else if (p == 0) {
      counter = 0;
    }
  }
  mark(codes, list, conn, count, surface_value, elements, nodes);
}

}  // namespace literal
