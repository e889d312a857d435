/*
 * Tests extract_boundary_faces and flag_boundary_faces against hand-checked small meshes and
 * against literal_boundary_faces, a plain restatement of the same rules. run copies a flat
 * connectivity of 8 nodes per element into OneBased arrays. It calls the per-object routine when
 * an object list is given and the plain one otherwise, then reads faces and owners back into a
 * FaceList that expect_same compares entry by entry. Small cases fix face order, rotation,
 * pairing, node 0 and owners; generated, damaged and renumbered meshes then compare both paths at
 * scale.
 */
#include "core/boundary_faces.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/hexahedron.hpp"
#include "mesh_fixtures.hpp"

using namespace core;

namespace {

using Face = std::array<std::int32_t, 4>;

// Faces in output order with their 1-based owning element, entry j of owners belonging to face j;
// literal_boundary_faces writes 0 when no owner is found.
struct FaceList {
  std::vector<Face> faces;
  std::vector<std::int32_t> owners;
};

// The algorithm written out step by step: all faces, rotation, pairing by a forward search, removal,
// and the owner search over all elements.
FaceList literal_boundary_faces(const std::vector<std::int32_t>& conn, const std::vector<std::int32_t>* objects) {
  const std::size_t elements = conn.size() / 8;
  std::vector<Face> all;
  std::vector<std::int32_t> object;
  for (std::size_t e = 0; e < elements; ++e)
    for (int f = 1; f <= 6; ++f) {
      Face n;
      for (int k = 1; k <= 4; ++k)
        n[static_cast<std::size_t>(k - 1)] = conn[8 * e + static_cast<std::size_t>(hex_face_node(f, k) - 1)];
      // Strict < keeps the first occurrence when the smallest node repeats, which the
      // repeated-node test relies on.
      int p = 0;
      for (int k = 1; k < 4; ++k)
        if (n[static_cast<std::size_t>(k)] < n[static_cast<std::size_t>(p)]) p = k;
      Face r;
      for (int k = 0; k < 4; ++k) r[static_cast<std::size_t>(k)] = n[static_cast<std::size_t>((p + k) % 4)];
      all.push_back(r);
      object.push_back(objects ? (*objects)[e] : 0);
    }
  for (std::size_t i = 0; i < all.size(); ++i) {
    // A face already paired, or one whose rotated first node is 0, is skipped. A face starting at
    // 0 is also never matched as k, because its first node differs from any nonzero first node of
    // i.
    if (all[i][0] == 0) continue;
    for (std::size_t k = i + 1; k < all.size(); ++k) {
      if (objects && object[k] != object[i]) continue;
      // Two faces match when their first and third nodes agree, i.e. the same diagonal after
      // rotation. Only the first later match is taken, so in a triple the third face stays.
      if (all[k][0] == all[i][0] && all[k][2] == all[i][2]) {
        all[i][0] = 0;
        all[k][0] = 0;
        break;
      }
    }
  }
  FaceList out;
  std::vector<std::int32_t> kept_object;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i][0] != 0) {
      out.faces.push_back(all[i]);
      kept_object.push_back(object[i]);
    }
  // Owner search: the lowest element (of the face's object, when objects are given) with any of
  // the 12 hex_diagonal_end pairs equal to face nodes 1 and 3 in either order. The element that
  // produced the face need not win.
  for (std::size_t j = 0; j < out.faces.size(); ++j) {
    std::int32_t owner = 0;
    for (std::size_t e = 0; e < elements && owner == 0; ++e) {
      if (objects && (*objects)[e] != kept_object[j]) continue;
      for (int d = 1; d <= 12; ++d) {
        const std::int32_t a = conn[8 * e + static_cast<std::size_t>(hex_diagonal_end(d, 1) - 1)];
        const std::int32_t b = conn[8 * e + static_cast<std::size_t>(hex_diagonal_end(d, 2) - 1)];
        if ((a == out.faces[j][0] && b == out.faces[j][2]) || (b == out.faces[j][0] && a == out.faces[j][2])) {
          owner = static_cast<std::int32_t>(e + 1);
          break;
        }
      }
    }
    out.owners.push_back(owner);
  }
  return out;
}

FaceList run(const std::vector<std::int32_t>& conn, const std::vector<std::int32_t>* objects) {
  const std::int32_t elements = static_cast<std::int32_t>(conn.size() / 8);
  // At least one column, so a mesh with no elements still gives valid arrays; the element count
  // passed on stays 0.
  OneBased<std::int32_t, 2> c(8, std::max(elements, 1));
  std::copy(conn.begin(), conn.end(), c.data());
  BoundaryFaceList list;
  if (objects) {
    OneBased<std::int32_t, 1> o(std::max(elements, 1));
    std::copy(objects->begin(), objects->end(), o.data());
    flag_boundary_faces(o, c, list, elements);
  } else {
    extract_boundary_faces(c, list, elements);
  }
  FaceList out;
  for (int j = 1; j <= list.face_count; ++j) {
    out.faces.push_back({list.faces(1, j), list.faces(2, j), list.faces(3, j), list.faces(4, j)});
    out.owners.push_back(list.owners(j));
  }
  return out;
}

// ASSERT stops at the first difference; messages name the case and the 1-based face number.
void expect_same(const FaceList& want, const FaceList& got, const char* what) {
  ASSERT_EQ(want.faces.size(), got.faces.size()) << what;
  for (std::size_t j = 0; j < want.faces.size(); ++j) {
    ASSERT_EQ(want.faces[j], got.faces[j]) << what << ", face " << j + 1;
    ASSERT_EQ(want.owners[j], got.owners[j]) << what << ", owner of face " << j + 1;
  }
}

const std::vector<std::int32_t> one_element = {1, 2, 3, 4, 5, 6, 7, 8};
// A second element on top of the first, sharing nodes 5..8.
const std::vector<std::int32_t> two_stacked = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

TEST(BoundaryFaces, OneElementGivesItsSixFacesRotatedToTheSmallestNode) {
  const FaceList got = run(one_element, nullptr);
  const std::vector<Face> want = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {1, 5, 8, 4}};
  EXPECT_EQ(got.faces, want);
  EXPECT_EQ(got.owners, std::vector<std::int32_t>(6, 1));
}

TEST(BoundaryFaces, FaceSharedByTwoElementsIsNoBoundaryFace) {
  const FaceList got = run(two_stacked, nullptr);
  // 12 faces less the pair sharing diagonal 5-7: element 1's top (5, 6, 7, 8) and element 2's
  // bottom, rotated to (5, 8, 7, 6).
  ASSERT_EQ(got.faces.size(), 10u);
  for (const Face& f : got.faces) EXPECT_NE(f, (Face{5, 6, 7, 8})) << "shared face kept";
  for (const Face& f : got.faces) EXPECT_NE(f, (Face{5, 8, 7, 6})) << "shared face kept";
  // Faces of element 1 first, then element 2, each owned by its element.
  EXPECT_EQ(got.owners, (std::vector<std::int32_t>{1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
}

TEST(BoundaryFaces, PerObjectListKeepsTheContactFaceOnceForEachObject) {
  const std::vector<std::int32_t> different = {1, 2};
  const FaceList got = run(two_stacked, &different);
  // Objects 1 and 2 pair only within an object, so both contact faces stay: index 1 is element 1's
  // top, and index 6, the first of element 2's faces, is its bottom.
  ASSERT_EQ(got.faces.size(), 12u);
  EXPECT_EQ(got.faces[1], (Face{5, 6, 7, 8}));
  EXPECT_EQ(got.owners[1], 1);
  EXPECT_EQ(got.faces[6], (Face{5, 8, 7, 6}));
  EXPECT_EQ(got.owners[6], 2);
  const std::vector<std::int32_t> same = {3, 3};
  // Both elements in object 3 behave as in the plain call, dropping the shared pair.
  EXPECT_EQ(run(two_stacked, &same).faces.size(), 10u);
}

TEST(BoundaryFaces, ThirdFaceOfANonManifoldTripleRemainsOwnedByTheLowestElement) {
  // Elements 2 and 3 both stand on the top face of element 1.
  std::vector<std::int32_t> conn = two_stacked;
  const std::int32_t third[8] = {5, 6, 7, 8, 13, 14, 15, 16};
  conn.insert(conn.end(), third, third + 8);
  const FaceList got = run(conn, nullptr);
  // Element 1's top pairs with element 2's bottom, the first later match, so element 3 keeps all
  // six of its faces.
  ASSERT_EQ(got.faces.size(), 5u + 5u + 6u);
  // Element 3's bottom face (5, 8, 7, 6) is the first of its faces and survives; the lowest
  // element with the diagonal 5-7 is element 1, not element 3 that produced the face.
  EXPECT_EQ(got.faces[10], (Face{5, 8, 7, 6}));
  EXPECT_EQ(got.owners[10], 1);
  expect_same(literal_boundary_faces(conn, nullptr), got, "triple");
}

TEST(BoundaryFaces, NoElementsGiveNoFaces) {
  OneBased<std::int32_t, 2> c(8, 1);
  BoundaryFaceList list;
  // A stale count must be reset to 0 by both routines.
  list.face_count = 99;
  extract_boundary_faces(c, list, 0);
  EXPECT_EQ(list.face_count, 0);
  OneBased<std::int32_t, 1> o(1);
  flag_boundary_faces(o, c, list, 0);
  EXPECT_EQ(list.face_count, 0);
}

TEST(BoundaryFaces, RepeatedSmallestNodeStartsAtItsFirstOccurrence) {
  // Node 1 at positions 1 and 2 of the element: face 1 is (1, 4, 3, 1) in table order.
  const std::vector<std::int32_t> conn = {1, 1, 3, 4, 5, 6, 7, 8};
  const FaceList got = run(conn, nullptr);
  ASSERT_GE(got.faces.size(), 1u);
  EXPECT_EQ(got.faces[0], (Face{1, 4, 3, 1}));
  // Face 3 (1, 1, 6, 5) starts at position 1, face 6 (4, 1, 5, 8) at position 2.
  expect_same(literal_boundary_faces(conn, nullptr), got, "repeated node");
}

TEST(BoundaryFaces, FaceStartingAtNodeZeroNeitherPairsNorRemains) {
  // Element 1 holds an unset node 0 in its bottom face; element 2 has the same bottom face.
  const std::vector<std::int32_t> conn = {0, 2, 3, 4, 5, 6, 7, 8, 0, 2, 3, 4, 9, 10, 11, 12};
  const FaceList got = run(conn, nullptr);
  for (const Face& f : got.faces) EXPECT_NE(f[0], 0);
  expect_same(literal_boundary_faces(conn, nullptr), got, "node 0");
}

TEST(BoundaryFaces, CallerArraysAreGrownWhenTooSmall) {
  OneBased<std::int32_t, 2> c(8, 2);
  std::copy(two_stacked.begin(), two_stacked.end(), c.data());
  BoundaryFaceList list;
  // Both arrays start with room for one face; only a lower bound is checked, since growth may go
  // beyond 10.
  list.faces.create(4, 1, 0);
  list.owners.create(1, 0);
  extract_boundary_faces(c, list, 2);
  EXPECT_EQ(list.face_count, 10);
  EXPECT_GE(list.faces.extent(2), 10);
  EXPECT_GE(list.owners.extent(1), 10);
}

// The fast routine against the step-by-step one on generated meshes.
TEST(BoundaryFaces, MatchesTheLiteralAlgorithmOnGeneratedMeshes) {
  struct Case {
    const char* name;
    fixtures::BlockOptions options;
  };
  // Each case is compared on both the plain and the per-object path.
  const Case cases[] = {
      {"block 6x5x4", {6, 5, 4, 1, false, false, 1.0f, 1}},
      {"block 20x20x20 shuffled", {20, 20, 20, 1, false, true, 1.0f, 2}},
      {"three objects sharing nodes", {8, 8, 9, 3, false, false, 1.0f, 3}},
      {"three objects, own interface nodes, shuffled", {8, 7, 9, 3, true, true, 1.0f, 4}},
      {"thin plate", {40, 30, 2, 2, false, true, 0.5f, 5}},
  };
  for (const Case& c : cases) {
    const fixtures::Mesh m = fixtures::block(c.options);
    expect_same(literal_boundary_faces(m.conn, nullptr), run(m.conn, nullptr), c.name);
    expect_same(literal_boundary_faces(m.conn, &m.object), run(m.conn, &m.object), c.name);
  }
}

TEST(BoundaryFaces, MatchesTheLiteralAlgorithmOnDamagedMeshes) {
  std::mt19937 rng(11);
  for (int round = 0; round < 6; ++round) {
    fixtures::Mesh m = fixtures::block({7, 6, 5, 2, round % 2 == 1, true, 1.0f, static_cast<unsigned>(20 + round)});
    const std::size_t elements = static_cast<std::size_t>(m.elements());
    // pick ranges over the elements from fixtures::block only; appended elements are never picked
    // for later damage.
    std::uniform_int_distribution<std::size_t> pick(0, elements - 1);
    // Copies of elements (three or four faces per key), node 0 entries, repeated nodes and
    // collapsed elements.
    for (int k = 0; k < 15; ++k) {
      const std::size_t e = pick(rng);
      m.conn.insert(m.conn.end(), m.conn.begin() + static_cast<std::ptrdiff_t>(8 * e),
                    m.conn.begin() + static_cast<std::ptrdiff_t>(8 * e + 8));
      // The copy stays in its element's object, so per-object pairing still sees the duplicate
      // keys.
      m.object.push_back(m.object[e]);
    }
    for (int k = 0; k < 10; ++k) m.conn[8 * pick(rng) + rng() % 8] = 0;
    for (int k = 0; k < 10; ++k) {
      const std::size_t e = pick(rng);
      // Copies one node of the element over another, possibly itself, which gives repeated nodes.
      m.conn[8 * e + rng() % 8] = m.conn[8 * e + rng() % 8];
    }
    for (int k = 0; k < 3; ++k) {
      const std::size_t e = pick(rng);
      std::fill(m.conn.begin() + static_cast<std::ptrdiff_t>(8 * e),
                m.conn.begin() + static_cast<std::ptrdiff_t>(8 * e + 8), m.conn[8 * e]);
    }
    // A crowd of collapsed elements on one node: one bucket far larger than usual.
    const std::int32_t hub = m.conn[8 * pick(rng)];
    for (int k = 0; k < round + 3; ++k) {
      // Each of the round + 3 hub elements has all eight nodes equal; their objects alternate 1
      // and 2.
      m.conn.insert(m.conn.end(), 8, hub);
      m.object.push_back(1 + k % 2);
    }
    std::shuffle(m.object.begin(), m.object.end(), rng);  // objects no longer in slabs
    expect_same(literal_boundary_faces(m.conn, nullptr), run(m.conn, nullptr), "damaged");
    expect_same(literal_boundary_faces(m.conn, &m.object), run(m.conn, &m.object), "damaged, per object");
  }
}

TEST(BoundaryFaces, SparseAndNegativeNodeNumbersTakeTheSortingPath) {
  fixtures::Mesh m = fixtures::block({6, 6, 6, 2, true, true, 1.0f, 9});
  // Maps node v to 100003·v − 50000000; no integer v lands on 0, so no face is dropped as a node-0
  // face.
  for (auto& v : m.conn) v = v * 100003 - 50000000;  // far wider than the face count; some negative
  expect_same(literal_boundary_faces(m.conn, nullptr), run(m.conn, nullptr), "sparse");
  expect_same(literal_boundary_faces(m.conn, &m.object), run(m.conn, &m.object), "sparse, per object");
}
