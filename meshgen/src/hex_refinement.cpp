// Refinement of selected hexahedra with transition elements: classification, orientation, subdivision.
#include <algorithm>
#include <vector>

#include "meshgen/hex_refinement.hpp"

namespace meshgen {

namespace {

// Local coordinates of the eight corners on the reference cube -1..1, in element corner order. The
// trilinear shape functions below use them.
constexpr float corner_local[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// The six faces as four one-based corner numbers each.
constexpr std::int32_t face_corners[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                             {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};

// One-based accessors over raw storage, with connectivity at 8 nodes per element. The pointers go
// stale when an array is resized, so a View must be rebuilt after any grow.
struct View {
  std::int32_t* codes;
  std::int32_t* marks;
  const std::int32_t* conn;
  std::int32_t& code(std::int32_t e) const { return codes[e - 1]; }
  std::int32_t& mark(std::int32_t n) const { return marks[n - 1]; }
  std::int32_t node(std::int32_t e, int corner) const { return conn[8 * (e - 1) + corner - 1]; }
};

// What the classification changed, to give it back when the refinement is refused.
struct Change {
  // When true, index is a node and old is its previous mark; otherwise index is an element and old
  // is its previous code.
  bool node;  // a node mark, else an element code
  std::int32_t index, old;
};

// The three classification passes over elements 1..count.
void classify(const View& v, std::int32_t count, std::vector<Change>& log) {
  // Every code change is logged before it is made, so undo can restore the code.
  auto set_code = [&](std::int32_t e, std::int32_t c) {
    log.push_back({false, e, v.code(e)});
    v.code(e) = c;
  };
  // First pass: a refine_face element with exactly two corners marked 2 becomes refine_edge, and
  // one with exactly one such corner becomes refine_corner. Other counts keep refine_face.
  for (std::int32_t e = 1; e <= count; ++e) {
    if (v.code(e) != refine_face) continue;
    int refined = 0;
    for (int c = 1; c <= 8; ++c) refined += v.mark(v.node(e, c)) == 2;
    if (refined == 2)
      set_code(e, refine_edge);
    else if (refined == 1)
      set_code(e, refine_corner);
  }
  // Second pass: this runs after the first, so only elements still coded refine_face mark their
  // corners. Every corner not already 2 or 3 becomes 3, and each change is logged.
  for (std::int32_t e = 1; e <= count; ++e) {
    if (v.code(e) != refine_face) continue;
    for (int c = 1; c <= 8; ++c) {
      const std::int32_t k = v.node(e, c);
      if (v.mark(k) == 2 || v.mark(k) == 3) continue;
      log.push_back({true, k, v.mark(k)});
      v.mark(k) = 3;
    }
  }
  // Third pass: this relies on the marks of the second pass. A refine_corner element left with
  // exactly two corners marked neither 2 nor 3 becomes refine_edge.
  for (std::int32_t e = 1; e <= count; ++e) {
    if (v.code(e) != refine_corner) continue;
    int free = 0;
    for (int c = 1; c <= 8; ++c) {
      const std::int32_t m = v.mark(v.node(e, c));
      free += m != 2 && m != 3;
    }
    if (free == 2) set_code(e, refine_edge);
  }
}

// Replaying in reverse means an entry changed twice ends at the value it had before
// classification.
void undo(const View& v, const std::vector<Change>& log) {
  for (auto it = log.rbegin(); it != log.rend(); ++it) (it->node ? v.mark(it->index) : v.code(it->index)) = it->old;
}

// The orientation of a classified element; false when its corners give no template.
bool orientation_of(const View& v, std::int32_t e, TemplateOrientation& r) {
  const std::int32_t code = v.code(e);
  // Full refinement needs no turning, so the identity order is used.
  if (code == refine_full) {
    r = {1, 2, 3, 4, 5, 6, 7, 8};
    return true;
  }
  // Up to four corner positions (1..8) whose node mark is 2, kept in increasing order. Unused
  // slots stay 0.
  std::array<std::int32_t, 4> refined{0, 0, 0, 0};
  int count = 0;
  for (int c = 1; c <= 8 && count < 4; ++c)
    if (v.mark(v.node(e, c)) == 2) refined[static_cast<std::size_t>(count++)] = c;
  if (code == refine_corner) {
    if (count < 1) return false;
    orient_corner_transition(refined[0], r);
    return true;
  }
  if (code == refine_edge) {
    std::int32_t a = refined[0], b = refined[1];
    // With fewer than two marked corners, the edge is found from the first two corners marked
    // neither 2 nor 3, reflected through the centre.
    if (count < 2) {
      std::array<std::int32_t, 2> free{0, 0};
      int k = 0;
      for (int c = 1; c <= 8 && k < 2; ++c) {
        const std::int32_t m = v.mark(v.node(e, c));
        if (m != 2 && m != 3) free[static_cast<std::size_t>(k++)] = c;
      }
      if (k < 2) return false;
      a = free[0];
      b = free[1];
      reflect_edge_through_centre(a, b);
    }
    std::int32_t edge = 0;
    number_hex_edge(edge, a, b);
    // number_hex_edge leaves 0 when the two corners do not share an edge.
    if (edge == 0) return false;
    orient_edge_transition(edge, r);
    return true;
  }
  if (code == refine_face) {
    std::int32_t face = 0;
    // find_refined_face reads the zero-padded list of marked corners and leaves 0 when no face
    // fits.
    find_refined_face(face, refined);
    if (face == 0) return false;
    // Every corner the rule took must lie on the face, or the template would not meet the refined side.
    for (int i = 0; i < count; ++i) {
      bool on = false;
      for (int j = 0; j < 4; ++j) on = on || face_corners[face - 1][j] == refined[static_cast<std::size_t>(i)];
      if (!on) return false;
    }
    orient_face_transition(face, r);
    return true;
  }
  // Any other code has no template.
  return false;
}

// The array only grows: it is resized, with value as the fill, only when it is missing or shorter
// than count.
void grow(core::OneBased<std::int32_t, 1>& a, std::int32_t count, std::int32_t value) {
  if (!a.exists() || a.count() < count) a.resize({count}, value);
}

template <typename T>
void grow(core::OneBased<T, 2>& a, int rows, std::int32_t count) {
  if (!a.exists() || a.count() < count) a.resize({rows, count}, T{});
}

// Subdivision of elements 1..count in order, each with a valid orientation.
void subdivide(std::int32_t count, std::int32_t& element_count, std::int32_t& node_count,
               core::OneBased<std::int32_t, 1>& codes, core::OneBased<std::int32_t, 1>& node_marks,
               core::OneBased<std::int32_t, 2>& connectivity, core::OneBased<float, 2>& coordinates) {
  // Room for the result, counted beforehand; an element without a template stays as it is.
  std::int64_t m = element_count, n = node_count;
  {
    // Counting pass: only elements that will find a template add rows and nodes. For example, an
    // element whose code gives 4 sub-elements adds 3 rows. The totals use 64-bit integers.
    const View v{codes.data(), node_marks.data(), connectivity.data()};
    TemplateOrientation r{};
    for (std::int32_t e = 1; e <= count; ++e) {
      const std::int32_t c = v.code(e);
      // The same range test and orientation as the second loop, so the room made here matches what
      // that loop writes.
      if (c < refine_full || c > refine_corner || !orientation_of(v, e, r)) continue;
      m += sub_element_count(c) - 1;
      n += new_node_count(c);
    }
  }
  grow(connectivity, 8, static_cast<std::int32_t>(m));
  grow(coordinates, 3, static_cast<std::int32_t>(n));
  grow(codes, static_cast<std::int32_t>(m), 1);
  // Marks are sized only to the nodes before subdivision. The orientations below read marks of
  // those nodes alone.
  grow(node_marks, node_count, 1);

  // The pointers are taken after growing because resizing may move the storage.
  std::int32_t* conn = connectivity.data();
  float* xyz = coordinates.data();
  std::int32_t* code = codes.data();
  const View v{code, node_marks.data(), conn};
  for (std::int32_t e = 1; e <= count; ++e) {
    const std::int32_t c = code[e - 1];
    if (c < refine_full || c > refine_corner) continue;
    // The element's row still holds its own corners here; it is overwritten below.
    TemplateOrientation r{};
    // Marks are never written and row e is still unchanged here, so this gives the same result as
    // the counting pass.
    if (!orientation_of(v, e, r)) continue;
    const RefinementTemplate tpl = *refinement_template(c);
    std::array<std::int32_t, 8> corner{};
    float cx[8][3];
    for (int a = 0; a < 8; ++a) {
      // corner[a] is the node at oriented position r[a] of the element, and cx holds its
      // coordinates.
      corner[static_cast<std::size_t>(a)] = conn[8 * (e - 1) + r[static_cast<std::size_t>(a)] - 1];
      for (int d = 0; d < 3; ++d) cx[a][d] = xyz[3 * (corner[static_cast<std::size_t>(a)] - 1) + d];
    }
    // This element's new nodes become n0+1 .. n0+new_nodes. Slot 3*(n0+l) holds node n0+l+1.
    const std::int32_t n0 = node_count;
    for (int l = 0; l < tpl.new_nodes; ++l) {
      const float xi = tpl.node_local[l][0], eta = tpl.node_local[l][1], zeta = tpl.node_local[l][2];
      float out[3] = {0.0f, 0.0f, 0.0f};
      for (int a = 0; a < 8; ++a) {
        // Trilinear shape function of corner a. At local point (0,0,0) each corner weighs 1/8,
        // which gives the centroid. At a corner's own local point its weight is (2·2·2)/8 = 1.
        const float shape = (1.0f + xi * corner_local[a][0]) * (1.0f + eta * corner_local[a][1]) *
                            (1.0f + zeta * corner_local[a][2]) / 8.0f;
        for (int d = 0; d < 3; ++d) out[d] += shape * cx[a][d];
      }
      for (int d = 0; d < 3; ++d) xyz[3 * (n0 + l) + d] = out[d];
    }
    node_count += tpl.new_nodes;
    const std::int32_t m0 = element_count;
    for (int s = 0; s < tpl.sub_elements; ++s) {
      // Sub-element 0 reuses the element's own row. The rest are appended after the current last
      // element, so each changed element's extra rows are contiguous.
      const std::int32_t row = s == 0 ? e : m0 + s;
      for (int a = 0; a < 8; ++a) {
        const std::int32_t l = tpl.sub_element_nodes[s][a];
        // Template nodes 1..8 are the oriented corners; higher numbers are this element's new
        // nodes. For example, l = 9 gives n0 + 1.
        conn[8 * (row - 1) + a] = l <= 8 ? corner[static_cast<std::size_t>(l - 1)] : n0 + (l - 8);
      }
      // Appended rows inherit the element's code. The loop stops at count, so they are never
      // subdivided again.
      if (s > 0) code[row - 1] = c;
    }
    element_count += tpl.sub_elements - 1;
  }
}

bool refine(bool refuse_untemplated, std::int32_t& element_count, std::int32_t& node_count,
            core::OneBased<std::int32_t, 1>& codes, core::OneBased<std::int32_t, 1>& node_marks,
            core::OneBased<std::int32_t, 2>& connectivity, core::OneBased<float, 2>& coordinates) {
  // The count is taken before subdivision, so appended elements are not classified or refined.
  const std::int32_t count = element_count;
  // Elements and nodes without an entry get code and mark 1.
  grow(codes, count, 1);
  grow(node_marks, node_count, 1);
  const View v{codes.data(), node_marks.data(), connectivity.data()};
  std::vector<Change> log;
  classify(v, count, log);
  // In checked mode, one element with a refinement code but no template undoes the whole
  // classification and returns false. Connectivity and coordinates are then unchanged.
  if (refuse_untemplated) {
    // Every changed element needs its template before anything else changes.
    TemplateOrientation r{};
    for (std::int32_t e = 1; e <= count; ++e) {
      const std::int32_t c = v.code(e);
      if (c < refine_full || c > refine_corner || orientation_of(v, e, r)) continue;
      undo(v, log);
      return false;
    }
  }
  subdivide(count, element_count, node_count, codes, node_marks, connectivity, coordinates);
  return true;
}

}  // namespace

// The same trilinear map as in subdivision. corners lists the hexahedron's nodes in corner order,
// and the result is the point at (xi, eta, zeta).
void map_local_point_to_hex(float xi, float eta, float zeta, float& x, float& y, float& z,
                            const core::OneBased<float, 2>& coordinates, const std::array<std::int32_t, 8>& corners) {
  x = y = z = 0.0f;
  for (int a = 0; a < 8; ++a) {
    const float shape = (1.0f + xi * corner_local[a][0]) * (1.0f + eta * corner_local[a][1]) *
                        (1.0f + zeta * corner_local[a][2]) / 8.0f;
    const std::int32_t k = corners[static_cast<std::size_t>(a)];
    x += shape * coordinates(1, k);
    y += shape * coordinates(2, k);
    z += shape * coordinates(3, k);
  }
}

// Ignoring the result is possible because unchecked mode always returns true.
void refine_selected_elements(std::int32_t& element_count, std::int32_t& node_count,
                              core::OneBased<std::int32_t, 1>& codes, core::OneBased<std::int32_t, 1>& node_marks,
                              core::OneBased<std::int32_t, 2>& connectivity, core::OneBased<float, 2>& coordinates) {
  // An element whose corners give no template stays as it is.
  refine(false, element_count, node_count, codes, node_marks, connectivity, coordinates);
}

// Returns false, with codes and marks restored to their earlier values, when any classified
// element has no template.
bool refine_selected_elements_checked(std::int32_t& element_count, std::int32_t& node_count,
                                      core::OneBased<std::int32_t, 1>& codes,
                                      core::OneBased<std::int32_t, 1>& node_marks,
                                      core::OneBased<std::int32_t, 2>& connectivity,
                                      core::OneBased<float, 2>& coordinates) {
  return refine(true, element_count, node_count, codes, node_marks, connectivity, coordinates);
}

}  // namespace meshgen
